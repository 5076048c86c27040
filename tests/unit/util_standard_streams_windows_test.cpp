// The standard streams over Windows pipes: the same buffering and the same end-of-run report as
// on POSIX systems, and the bytes unchanged (no "\r" added to a line).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "util/standard_streams.h"

namespace {

using lumetra::util::StandardStreams;

// A pipe as two C runtime descriptors; the read end is drained without blocking.
class Pipe {
 public:
  Pipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 1 << 20));
    read_fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(read), _O_RDONLY | _O_BINARY);
    write_fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY);
  }
  ~Pipe() {
    CloseReadEnd();
    CloseWriteEnd();
  }
  int read_end() const { return read_fd_; }
  int write_end() const { return write_fd_; }
  void CloseReadEnd() {
    if (read_fd_ >= 0) _close(read_fd_);
    read_fd_ = -1;
  }
  void CloseWriteEnd() {
    if (write_fd_ >= 0) _close(write_fd_);
    write_fd_ = -1;
  }
  std::string Drain() {
    std::string text;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(read_fd_));
    DWORD available = 0;
    while (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      std::string chunk(available, '\0');
      DWORD got = 0;
      if (!ReadFile(handle, chunk.data(), available, &got, nullptr)) break;
      text.append(chunk, 0, got);
    }
    return text;
  }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

TEST(WindowsStandardStreams, OutputIsHeldAndInputAndErrorsFlushItFirst) {
  Pipe input, output;
  const std::string typed = "yes\nno\n";
  ASSERT_EQ(_write(input.write_end(), typed.data(), static_cast<unsigned>(typed.size())),
            static_cast<int>(typed.size()));
  input.CloseWriteEnd();
  StandardStreams streams(input.read_end(), output.write_end(), output.write_end());

  streams.out() << "prompt: ";
  EXPECT_EQ(output.Drain(), "");  // a pipe is no console: held in blocks
  std::string line;
  ASSERT_TRUE(std::getline(streams.in(), line));
  EXPECT_EQ(line, "yes");
  EXPECT_EQ(output.Drain(), "prompt: ");

  streams.out() << "held\n日本 ü\n";
  streams.err() << "Error: x\n";
  EXPECT_EQ(output.Drain(), "held\n日本 ü\nError: x\n");

  ASSERT_TRUE(std::getline(streams.in(), line));
  EXPECT_EQ(line, "no");
  EXPECT_FALSE(std::getline(streams.in(), line));
}

TEST(WindowsStandardStreams, FinishReportsAFailedWriteButNotAGoneReader) {
  struct Case {
    const char* what;
    bool closed_descriptor;
    int status;
    int finished;
    std::string err;
  } cases[] = {
      {"closed descriptor", true, 0, 1, "error writing output: Bad file descriptor\n"},
      {"closed descriptor after a failed run", true, 3, 3,
       "error writing output: Bad file descriptor\n"},
      {"pipe whose reader went away", false, 0, 0, ""},
      {"pipe whose reader went away after a failed run", false, 2, 2, ""},
  };
  for (const Case& c : cases) {
    Pipe input, no_reader, errors;
    no_reader.CloseReadEnd();
    StandardStreams streams(input.read_end(), c.closed_descriptor ? -1 : no_reader.write_end(),
                            errors.write_end());
    streams.out() << std::string(10000, 'x') << "\n";
    streams.out() << "more\n";
    EXPECT_EQ(streams.Finish(c.status), c.finished) << c.what;
    EXPECT_EQ(errors.Drain(), c.err) << c.what;
  }
}

}  // namespace
