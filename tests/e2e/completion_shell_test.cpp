// The installed completion scripts in real interactive shells (bash, and zsh and fish where they
// are installed), driven through tmux: a realm name holding shell syntax completes to one quoted
// word, and running the completed line runs nothing but the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::RunResult;

// The program `name` on the search path, or "".
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// How to start one shell without the user's settings, with "$ " as its prompt, and how to load
// the completion script the build made for it.
struct Shell {
  std::string name;
  std::vector<std::string> args;
  std::string script;  // the file under <build>/completions/
  std::string load;    // the command that loads it, followed by the script's path
};

const Shell kShells[] = {
    {"bash", {"--norc", "--noprofile", "-i"}, "lumetractl", "source "},
    {"zsh", {"-f", "-i"}, "_lumetractl", "autoload -U compinit && compinit -D && source "},
    {"fish",
     {"--no-config", "-i", "-C",
      "function fish_prompt; printf '$ '; end; set -g fish_autosuggestion_enabled 0"},
     "lumetractl.fish",
     "source "},
};

void PrintTo(const Shell& shell, std::ostream* out) {
  *out << shell.name;
}

// An interactive shell in a detached session of a tmux server of its own.
class InteractiveShell {
 public:
  InteractiveShell(std::string tmux, const std::string& dir, const ConfigHome& home,
                   const std::string& program, const std::vector<std::string>& args)
      : tmux_(std::move(tmux)), socket_(dir + "/tmux.sock") {
    const std::string program_dir = std::filesystem::path(LUMETRACTL_BIN).parent_path().string();
    options_ = home.Options({{"PATH", program_dir + ":/usr/bin:/bin"},
                             {"PS1", "$ "},
                             {"HISTFILE", "/dev/null"},
                             {"TERM", "screen"}});
    std::vector<std::string> start = {"new-session", "-d", "-s", "shell", "-x",
                                      "250",         "-y", "50", "--",    program};
    start.insert(start.end(), args.begin(), args.end());
    Tmux(start);
  }
  ~InteractiveShell() { Tmux({"kill-server"}); }
  InteractiveShell(const InteractiveShell&) = delete;
  InteractiveShell& operator=(const InteractiveShell&) = delete;

  void Type(const std::string& text) { Tmux({"send-keys", "-t", "shell", "-l", text}); }
  void Press(const std::string& key) { Tmux({"send-keys", "-t", "shell", key}); }

  // The screen's lines, without the blank ones.
  std::vector<std::string> Screen() {
    std::vector<std::string> lines;
    std::istringstream screen(Tmux({"capture-pane", "-p", "-J", "-t", "shell"}).out);
    for (std::string line; std::getline(screen, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  std::string LastLine() {
    std::vector<std::string> lines = Screen();
    return lines.empty() ? "" : lines.back();
  }

  // Looks at the screen until its last line satisfies `done`; false if it still does not after
  // 20 seconds (a shell answers a key in far less, even on a busy machine).
  bool WaitFor(const std::function<bool(const std::string&)>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done(LastLine())) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Types a command, waits for it to show, runs it and waits for the next prompt.
  bool Run(const std::string& command) {
    Type(command);
    if (!WaitFor([&](const std::string& last) { return last == "$ " + command; })) return false;
    Press("Enter");
    return WaitFor([](const std::string& last) { return last == "$"; });
  }

 private:
  RunResult Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
    RunResult result = testsupport::RunProgram(tmux_, args, options_);
    EXPECT_EQ(result.status, 0) << args[4] << ": " << result.err;
    return result;
  }

  std::string tmux_;
  std::string socket_;
  testsupport::RunOptions options_;
};

class InteractiveCompletion : public ::testing::TestWithParam<Shell> {};

TEST_P(InteractiveCompletion, RealmHoldingShellSyntaxCompletesToOneQuotedWord) {
  if (testsupport::ProgramIsWindows()) {
    GTEST_SKIP()
        << "Linux only: the shells complete through the built Linux binary and its scripts";
  }
  const Shell& shell_kind = GetParam();
  const std::string tmux = FindProgram("tmux");
  const std::string program = FindProgram(shell_kind.name);
  if (tmux.empty() || program.empty()) GTEST_SKIP() << "needs tmux and " << shell_kind.name;
  const std::string script = std::filesystem::path(LUMETRACTL_BIN).parent_path().string() +
                             "/completions/" + shell_kind.script;
  ASSERT_TRUE(testsupport::FileExists(script)) << script << " is made by the build";

  testsupport::TempDir scratch;
  const std::string marker = scratch.File("pwned");
  ASSERT_EQ(marker.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_."),
            std::string::npos)
      << "the expected lines below write the path as it is";
  const std::string realm = "x$(id>" + marker + ")";
  ConfigHome home;
  home.WriteAccounts(R"([{"jwt": "j", "apikey": "k", "email": "a@example.com", "timestamp": 1,
    "endpoint": "https://127.0.0.1:1", "active": true, "authId": "account-0",
    "availableRealms": ["plain", ")" +
                     realm + R"("], "currentRealm": "plain"}])");

  InteractiveShell shell(tmux, scratch.path(), home, program, shell_kind.args);
  ASSERT_TRUE(shell.WaitFor([](const std::string& last) { return last == "$"; }))
      << ::testing::PrintToString(shell.Screen());
  ASSERT_TRUE(shell.Run(shell_kind.load + script)) << ::testing::PrintToString(shell.Screen());

  struct Case {
    std::string typed;      // the start of the value, as typed before Tab
    std::string completed;  // the value as the completion leaves it on the line
  };
  const Case cases[] = {
      {"x", "x\\$\\(id\\>" + marker + "\\)"},
      {"'x", "'" + realm + "'"},
      {"\"x", "\"x\\$(id>" + marker + ")\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(shell.Run("clear"));
    const std::string typed_line = "$ lumetractl config use -r " + c.typed;
    shell.Type(typed_line.substr(2));
    ASSERT_TRUE(shell.WaitFor([&](const std::string& last) { return last == typed_line; }));
    shell.Press("Tab");
    EXPECT_TRUE(shell.WaitFor([&](const std::string& last) { return last != typed_line; }))
        << "Tab completed nothing";
    EXPECT_EQ(shell.LastLine(), "$ lumetractl config use -r " + c.completed);

    shell.Press("Enter");
    ASSERT_TRUE(shell.WaitFor([](const std::string& last) { return last == "$"; }))
        << ::testing::PrintToString(shell.Screen());
    std::vector<std::string> screen = shell.Screen();
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(screen[screen.size() - 2], "Active configuration switched to realm '" + realm + "'");
    EXPECT_FALSE(testsupport::FileExists(marker)) << "the completed line ran a command";
    std::filesystem::remove(marker);
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, InteractiveCompletion, ::testing::ValuesIn(kShells),
                         [](const ::testing::TestParamInfo<Shell>& info) {
                           return info.param.name;
                         });

}  // namespace
