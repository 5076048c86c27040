#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace lumetra::output {

// A screen writer for output that redraws itself: control sequences are queued in an output
// buffer or a screen buffer and reach the stream only when Flush() runs on a terminal. On
// anything else (a pipe, a file) nothing is ever written, so redirected output stays free of
// escape sequences.
class TerminalWriter {
 public:
  TerminalWriter(std::ostream& out, bool is_terminal) : out_(out), is_terminal_(is_terminal) {}

  // Queues the clear-screen sequence in the output buffer.
  void Clear();
  // Queues the cursor-position sequence for `row` and `column` (1-based) in the screen buffer.
  void MoveCursor(int row, int column);

  void QueueOutput(std::string_view text) { output_buffer_.append(text); }
  void QueueScreen(std::string_view text) { screen_buffer_.append(text); }

  // On a terminal: moves the screen buffer to the output buffer, writes the output buffer and
  // empties both. Elsewhere: does nothing.
  void Flush();

  const std::string& output_buffer() const { return output_buffer_; }
  const std::string& screen_buffer() const { return screen_buffer_; }

 private:
  std::ostream& out_;
  bool is_terminal_;
  std::string output_buffer_;
  std::string screen_buffer_;
};

}  // namespace lumetra::output
