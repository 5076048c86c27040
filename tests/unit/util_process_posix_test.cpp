/*
 * Looks programs up on a search path and runs real ones, checking how they end, what arguments and
 * input they get and where their output goes. The children are mostly small sh scripts with a
 * known effect, found through a fixed search path handed in by the test. The working directory and
 * the standard descriptors belong to the whole process, so code that changes them puts them back
 * before the next test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "util/process.h"

namespace lumetra::util {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Where the tests find sh, head and tr.
const std::string kSystemPath = "/usr/bin:/bin";

// The mode is set by chmod after the write, so the umask has no say in it.
void WriteProgram(const std::string& path, const std::string& text, mode_t mode) {
  WriteFile(path, text);
  chmod(path.c_str(), mode);
}

TEST(FindOnPathTest, TakesTheFirstExecutableInAnAbsoluteDirectory) {
  TempDir first, second;
  WriteProgram(first.File("tool"), "#!/bin/sh\n", 0644);  // not executable
  WriteProgram(second.File("tool"), "#!/bin/sh\n", 0755);
  // Directories normally carry execute bits, so a check of permission alone would take this one
  // for a program.
  std::filesystem::create_directory(first.File("dir-tool"));
  const std::string path = first.path() + ":" + second.path();
  EXPECT_EQ(FindOnPath("tool", path), second.File("tool"));
  EXPECT_EQ(FindOnPath("dir-tool", path), std::nullopt);
  EXPECT_EQ(FindOnPath("absent", path), std::nullopt);
  EXPECT_EQ(FindOnPath("", path), std::nullopt);
  EXPECT_EQ(FindOnPath(second.File("tool"), path), std::nullopt) << "names only, never paths";
  EXPECT_EQ(FindOnPath("tool", ""), std::nullopt) << "an empty search path finds nothing";
}

TEST(FindOnPathTest, SkipsRelativeAndEmptyEntries) {
  TempDir dir;
  WriteProgram(dir.File("tool"), "#!/bin/sh\n", 0755);
  char* cwd = getcwd(nullptr, 0);
  // The tool now lies in the current directory, so each entry of ":.:./" (empty, "." and "./")
  // would find it if it were used. An empty entry traditionally means the current directory.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(FindOnPath("tool", ":.:./"), std::nullopt);
  // Has to happen before `dir` is removed, or later tests would run in a directory that is gone.
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
}

TEST(RunProgramTest, ReportsHowTheChildEnded) {
  Result<ChildExit> ok = RunProgram("sh", {"-c", "exit 0"}, ChildOutput::kDiscard, kSystemPath);
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(ok->success());

  Result<ChildExit> three = RunProgram("sh", {"-c", "exit 3"}, ChildOutput::kDiscard, kSystemPath);
  ASSERT_TRUE(three.ok());
  EXPECT_FALSE(three->success());
  EXPECT_EQ(three->Describe(), "exit status 3");

  // $$ is the shell's own process, so the shell itself dies by the signal; had only a child of it
  // died, the shell would report an ordinary exit status.
  Result<ChildExit> killed =
      RunProgram("sh", {"-c", "kill -KILL $$"}, ChildOutput::kDiscard, kSystemPath);
  ASSERT_TRUE(killed.ok());
  EXPECT_FALSE(killed->success());
  EXPECT_EQ(killed->Describe(), "signal: killed");

  // A program that cannot be found is an error in the Result, while a failing exit or a signal
  // above is a good Result with a ChildExit in it.
  Result<ChildExit> missing =
      RunProgram("no-such-program-here", {}, ChildOutput::kDiscard, kSystemPath);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(),
            "exec: \"no-such-program-here\": executable file not found in $PATH");
}

TEST(RunProgramTest, ArgumentsArePassedAsTheyAreWithoutAShell) {
  TempDir dir;
  std::string out = dir.File("args");
  // After -c and the script, sh takes the next argument as $0, here the output file, and the rest
  // as "$@". printf repeats its format for each, so four arguments give four parts ending in "|".
  // One more pass through a shell would expand $HOME and *, and split at the semicolon.
  Result<ChildExit> run =
      RunProgram("sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$HOME", "*", ";echo"},
                 ChildOutput::kDiscard, kSystemPath);
  ASSERT_TRUE(run.ok() && run->success());
  EXPECT_EQ(ReadFile(out), "a b|$HOME|*|;echo|");
}

TEST(RunProgramTest, StandardInputIsEmpty) {
  // read fails at the end of input, so exit 0 means that there was nothing to read.
  Result<ChildExit> run = RunProgram("sh", {"-c", "if read -r line; then exit 1; else exit 0; fi"},
                                     ChildOutput::kDiscard, kSystemPath);
  ASSERT_TRUE(run.ok());
  EXPECT_TRUE(run->success());
}

// Runs `body` with this process's standard output and error sent to a file; returns its text.
template <class Body>
std::string Captured(Body body) {
  TempDir dir;
  std::string file = dir.File("captured");
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Works on descriptors because a child inherits those; redirecting this process's C++ streams
  // would not reach it.
  int saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
  dup2(fd, STDOUT_FILENO);
  // Both descriptors share one open file and its offset, so error text lands after the output and
  // does not overwrite it.
  dup2(fd, STDERR_FILENO);
  close(fd);
  body();
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);
  return ReadFile(file);
}

TEST(RunProgramTest, OutputIsPassedThroughDiscardedOrCaptured) {
  const std::vector<std::string> args = {"-c", "echo to-out; echo to-err >&2; exit 4"};
  EXPECT_EQ(Captured([&] { (void)RunProgram("sh", args, ChildOutput::kPassThrough, kSystemPath); }),
            "to-out\nto-err\n");
  EXPECT_EQ(Captured([&] { (void)RunProgram("sh", args, ChildOutput::kDiscard, kSystemPath); }),
            "");

  // Starts as an error, so the check below fails unless the lambda has really assigned a result.
  Result<ChildExit> run = Error("not run");
  EXPECT_EQ(
      Captured([&] { run = RunProgram("sh", args, ChildOutput::kCaptureOutput, kSystemPath); }),
      "");
  ASSERT_TRUE(run.ok()) << run.error().message();
  // Only standard output is kept; "to-err" shows up neither here nor in this process's own output.
  EXPECT_EQ(run->output, "to-out\n");
  EXPECT_EQ(run->code, 4);
}

// A child that writes without end is read to its end; only the first part is kept.
TEST(RunProgramTest, CapturedOutputIsBounded) {
  Result<ChildExit> run = RunProgram("sh", {"-c", "head -c 1000000 /dev/zero | tr '\\0' x"},
                                     ChildOutput::kCaptureOutput, kSystemPath);
  ASSERT_TRUE(run.ok()) << run.error().message();
  // The pipe must be drained past the limit: closing it early could end tr by SIGPIPE, and leaving
  // it full would block the child for good.
  EXPECT_TRUE(run->success());
  EXPECT_EQ(run->output, std::string(kMaxCapturedOutput, 'x'));
}

}  // namespace
}  // namespace lumetra::util
