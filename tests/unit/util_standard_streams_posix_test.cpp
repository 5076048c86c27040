#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "util/standard_streams.h"

namespace {

using lumetra::util::FdOutputBuffer;
using lumetra::util::StandardStreams;

// A pipe whose read end is drained without blocking: what has been written so far.
class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  int write_end() const { return fds_[1]; }
  int read_end() const { return fds_[0]; }
  void CloseWriteEnd() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  void CloseReadEnd() {
    close(fds_[0]);
    fds_[0] = -1;
  }
  std::string Drain() {
    std::string text;
    char chunk[65536];
    ssize_t got;
    while ((got = read(fds_[0], chunk, sizeof chunk)) > 0) text.append(chunk, got);
    return text;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(StandardStreams, OutputIsHeldAsStdioHoldsIt) {
  struct Case {
    FdOutputBuffer::Buffering buffering;
    std::string before_flush;  // what the descriptor has after "one\ntwo" and before a flush
  };
  const Case cases[] = {
      {FdOutputBuffer::Buffering::kNone, "one\ntwo"},
      {FdOutputBuffer::Buffering::kLine, "one\n"},
      {FdOutputBuffer::Buffering::kFull, ""},
  };
  for (const Case& c : cases) {
    Pipe pipe;
    FdOutputBuffer buffer(pipe.write_end(), c.buffering);
    std::ostream out(&buffer);
    out << "one\n"
        << "tw";
    out.put('o');
    EXPECT_EQ(pipe.Drain(), c.before_flush);
    out.flush();
    EXPECT_EQ(c.before_flush + pipe.Drain(), "one\ntwo");
  }
}

TEST(StandardStreams, LongOutputArrivesWholeAndInOrder) {
  char path[] = "/tmp/standard-streams-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  std::string expected;
  {
    FdOutputBuffer buffer(fd, FdOutputBuffer::Buffering::kFull);
    std::ostream out(&buffer);
    // Pieces smaller and larger than the buffer, crossing its end at every offset.
    for (int i = 0; i < 3000; ++i) {
      std::string piece = std::to_string(i) + (i % 7 == 0 ? std::string(5000, 'x') : ",");
      out << piece;
      expected += piece;
    }
  }  // the buffer writes what it still holds when it goes
  std::string received(expected.size() + 1, '\0');
  ASSERT_EQ(pread(fd, received.data(), received.size(), 0), static_cast<ssize_t>(expected.size()));
  received.resize(expected.size());
  EXPECT_EQ(received, expected);
  close(fd);
}

// Writing an error or reading input first flushes the output held so far, so prompts and
// messages keep their order when both streams go to one place.
TEST(StandardStreams, ErrorsAndInputFlushTheOutputFirst) {
  Pipe input, output;
  ASSERT_EQ(write(input.write_end(), "yes\nno\n", 7), 7);
  input.CloseWriteEnd();
  StandardStreams streams(input.read_end(), output.write_end(), output.write_end());

  streams.out() << "prompt: ";
  EXPECT_EQ(output.Drain(), "");
  std::string line;
  ASSERT_TRUE(std::getline(streams.in(), line));
  EXPECT_EQ(line, "yes");
  EXPECT_EQ(output.Drain(), "prompt: ");

  streams.out() << "held ";
  streams.err() << "Error: x\n";
  EXPECT_EQ(output.Drain(), "held Error: x\n");

  ASSERT_TRUE(std::getline(streams.in(), line));
  EXPECT_EQ(line, "no");
  EXPECT_FALSE(std::getline(streams.in(), line));
}

// The end of the run reports a failed write to standard output, the first one's cause, once.
TEST(StandardStreams, FinishReportsAFailedWrite) {
  signal(SIGPIPE, SIG_IGN);  // as the process's own streams catch it
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  Pipe no_reader;
  no_reader.CloseReadEnd();
  struct Case {
    const char* what;
    int out_fd;
    int status;
    int finished;
    std::string err;
  } cases[] = {
      {"full device", full, 0, 1, "error writing output: No space left on device\n"},
      {"closed descriptor", -1, 0, 1, "error writing output: Bad file descriptor\n"},
      {"full device after a failed run", full, 3, 3,
       "error writing output: No space left on device\n"},
      {"pipe whose reader went away", no_reader.write_end(), 0, 0, ""},
      {"pipe whose reader went away after a failed run", no_reader.write_end(), 2, 2, ""},
  };
  for (const Case& c : cases) {
    Pipe input, errors;
    StandardStreams streams(input.read_end(), c.out_fd, errors.write_end());
    streams.out() << std::string(10000, 'x') << "\n";
    streams.out() << "more\n";
    EXPECT_EQ(streams.Finish(c.status), c.finished) << c.what;
    EXPECT_EQ(errors.Drain(), c.err) << c.what;
  }
  close(full);
}

}  // namespace
