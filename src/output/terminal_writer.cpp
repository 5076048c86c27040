/*
 * Gathers terminal control sequences in two strings and sends them to the stream in one write per
 * flush.
 */
#include "output/terminal_writer.h"

#include <ostream>

namespace lumetra::output {

void TerminalWriter::Clear() {
  output_buffer_.append("\33[2J");
}

void TerminalWriter::MoveCursor(int row, int column) {
  screen_buffer_.append("\33[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void TerminalWriter::Flush() {
  if (!is_terminal_) return;
  // Screen text follows all queued output, whatever the call order: Clear() after MoveCursor(2, 5)
  // still sends "\33[2J" before "\33[2;5H".
  output_buffer_.append(screen_buffer_);
  screen_buffer_.clear();
  out_ << output_buffer_;
  out_.flush();
  output_buffer_.clear();
}

}  // namespace lumetra::output
