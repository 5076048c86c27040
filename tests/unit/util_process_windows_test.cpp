// Processes on Windows: the command line split back by Windows itself, PATHEXT, CreateProcess.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>
#include <shellapi.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "util/process.h"
#include "util/strings.h"
#include "util/win32.h"

namespace lumetra::util {
namespace {

std::vector<std::string> SplitByWindows(const std::string& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(win32::Widen(line).c_str(), &count);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(win32::Narrow(words[i]));
  LocalFree(words);
  return args;
}

TEST(WindowsCommandLine, WindowsSplitsItBackIntoTheSameWords) {
  const std::vector<std::vector<std::string>> cases = {
      {"prog", "plain"},
      {"prog", ""},
      {"prog", "", ""},
      {"prog", "with space", "two  spaces"},
      {"prog", "\"quoted\""},
      {"prog", "back\\slash", "end\\", "end with space\\ ", "\\\\server\\share"},
      {"prog", "x\\\"y", "x\\\\\"y", "\\\"", "\\"},
      {"prog", "tab\tin", "line\nbreak"},
      {"prog", "日本", "ü \"ü\""},
  };
  for (const std::vector<std::string>& args : cases) {
    const std::string line = WindowsCommandLine(args);
    EXPECT_EQ(SplitByWindows(line), args) << line;
  }
}

class PathSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"tool.exe", "tool.bat", "script.cmd", "plain", "runner.cmd"}) {
      testsupport::WriteFile(first_.File(name), "x");
    }
    testsupport::WriteFile(second_.File("tool.com"), "x");
    testsupport::WriteFile(second_.File("only.exe"), "x");
    testsupport::WriteFile(second_.File("runner.exe"), "x");
    std::filesystem::create_directories(second_.File("dir.exe"));
  }
  std::string Path(const std::string& more = "") const {
    return "relative;" + first_.path() + ";;" + second_.path() + more;
  }
  testsupport::TempDir first_;
  testsupport::TempDir second_;
};

TEST_F(PathSearch, ExtensionsAreTriedInTheirOrderInEachDirectory) {
  // Names differing only in case are one file on Windows: compared in lower case.
  auto found = [&](const std::string& program, const std::string& extensions) {
    std::optional<std::string> path = FindOnPath(program, Path(), extensions);
    return path ? ToLower(*path) : std::string("(none)");
  };
  const std::string first = ToLower(first_.path());
  const std::string second = ToLower(second_.path());
  EXPECT_EQ(found("tool", ".COM;.EXE;.BAT;.CMD"), first + "\\tool.exe");
  // Batch files are passed over: CreateProcess would hand them to cmd.exe, which splits the
  // command line by other rules than the C runtime (a quoted argument could run commands).
  EXPECT_EQ(found("tool", ".BAT;.EXE"), first + "\\tool.exe");
  EXPECT_EQ(found("runner", ".CMD;.EXE"), second + "\\runner.exe");
  EXPECT_EQ(found("script", ".EXE;.CMD"), "(none)");
  EXPECT_EQ(found("tool.bat", ".BAT;.EXE"), "(none)");
  EXPECT_EQ(found("script.cmd", ""), "(none)");
  EXPECT_EQ(found("only", ".BAT;.CMD"), "(none)");
  EXPECT_EQ(found("tool", ".COM"), second + "\\tool.com");
  EXPECT_EQ(found("tool", ""), first + "\\tool.exe");  // the default list
  EXPECT_EQ(found("TOOL", ".exe"), first + "\\tool.exe");
  EXPECT_EQ(found("tool.exe", ".COM;.EXE"), first + "\\tool.exe");
  EXPECT_EQ(found("only", ".EXE"), second + "\\only.exe");
  EXPECT_EQ(found("plain", ".EXE"), "(none)");  // no extension of the list
  EXPECT_EQ(found("dir", ".EXE"), "(none)");    // a directory is no program
  EXPECT_EQ(found("missing", ".EXE"), "(none)");
  EXPECT_EQ(found("..\\tool", ".EXE"), "(none)");  // names only, never paths
  EXPECT_FALSE(FindOnPath("tool", "relative;.", ".EXE").has_value());
}

std::string SystemDirectory() {
  wchar_t buffer[MAX_PATH] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return win32::Narrow(buffer);
}

TEST(RunProgramWindows, ReportsExitCodesAndCapturesOutput) {
  const std::string path = SystemDirectory();
  Result<ChildExit> three = RunProgram("cmd", {"/c", "exit 3"}, ChildOutput::kDiscard, path);
  ASSERT_TRUE(three.ok()) << three.error().message();
  EXPECT_EQ(three->code, 3);
  EXPECT_EQ(three->Describe(), "exit status 3");

  Result<ChildExit> echoed =
      RunProgram("cmd", {"/c", "echo one two"}, ChildOutput::kCaptureOutput, path);
  ASSERT_TRUE(echoed.ok()) << echoed.error().message();
  EXPECT_TRUE(echoed->success());
  EXPECT_EQ(echoed->output, "one two\r\n");

  Result<ChildExit> missing = RunProgram("no-such-program", {}, ChildOutput::kDiscard, path);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(),
            "exec: \"no-such-program\": executable file not found in $PATH");

  ChildExit interrupted;
  interrupted.code = static_cast<int>(0xC000013Au);
  EXPECT_EQ(interrupted.Describe(), "exit status 0xc000013a");
}

// A batch file on the search path is never started: cmd.exe would read the quotes of this
// argument as its own and run the command after them.
TEST(RunProgramWindows, BatchFileOnThePathIsNotRun) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("tool.bat"), "@echo batch ran\r\n");
  const std::string marker = dir.File("injected");
  Result<ChildExit> run = RunProgram("tool", {"\" & echo injected > \"" + marker + "\" & \""},
                                     ChildOutput::kCaptureOutput, dir.path(), ".BAT;.EXE");
  EXPECT_FALSE(run.ok()) << "started, output: " << run->output;
  if (!run.ok()) {
    EXPECT_EQ(run.error().message(), "exec: \"tool\": executable file not found in $PATH");
  }
  EXPECT_FALSE(testsupport::FileExists(marker));
}

}  // namespace
}  // namespace lumetra::util
