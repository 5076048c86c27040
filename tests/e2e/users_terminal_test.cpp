/*
 * Shows how the pages of `get users` look on a real screen, which captured output alone cannot
 * tell. The test starts the program in a detached tmux session against a fake server with two
 * pages of one user each, sends keys as a user would and reads the visible screen back. Since the
 * program draws in its own time, each step waits for a text to appear before the screen is judged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;

// Drives `get users` in a real terminal (tmux) to see the screen cleared and redrawn.
class TerminalSession {
 public:
  // The socket name selects a tmux server of its own, so the sessions of the person running the
  // tests are not touched.
  explicit TerminalSession(std::string socket) : socket_(std::move(socket)) {}
  // Killing the server also ends the program and the sleep in the pane, even when a failed ASSERT
  // leaves the test early.
  ~TerminalSession() { Tmux({"kill-server"}); }

  testsupport::RunResult Tmux(const std::vector<std::string>& args) const {
    // /dev/null as configuration keeps personal tmux settings from changing the screen.
    std::vector<std::string> full = {"-L", socket_, "-f", "/dev/null"};
    full.insert(full.end(), args.begin(), args.end());
    testsupport::RunOptions options;
    options.env["TERM"] = "xterm";
    return testsupport::RunProgram(tmux_, full, options);
  }

  std::string Screen() const { return Tmux({"capture-pane", "-p", "-t", "s"}).out; }

  // Polls the screen until `text` shows `times` times (or about ten seconds pass).
  bool WaitFor(const std::string& text, int times = 1) const {
    for (int i = 0; i < 200; ++i) {
      std::string screen = Screen();
      int found = 0;
      for (auto at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) {
        ++found;
      }
      if (found >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  bool Available() const { return access(tmux_.c_str(), X_OK) == 0; }

 private:
  std::string socket_;
  std::string tmux_ = "/usr/bin/tmux";
};

// The index counts from 0 and the total is fixed at 2, so only 0 and 1 make sense: Page(0) is
// first and not last, Page(1) the reverse.
std::string Page(int index) {
  return R"({"content":[{"email":"user)" + std::to_string(index) +
         R"(@example.com","status":"ok","fullName":"User )" + std::to_string(index) +
         R"("}],"totalPages":2,"first":)" + (index == 0 ? "true" : "false") + R"(,"last":)" +
         (index == 1 ? "true" : "false") + "}";
}

TEST(UsersTerminal, NextPageClearsTheScreenAndRedraws) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: the built Linux binary in a terminal of tmux";
  // The process id keeps test runs at the same time on separate servers.
  TerminalSession session("lumetractl-test-" + std::to_string(getpid()));
  if (!session.Available()) GTEST_SKIP() << "tmux is not installed";
  ConfigHome home;
  FakePlatform platform;
  home.WriteDefaultAccount(platform.url());
  platform.On("GET", "/design/realms/realm-a/users/search", [](const RecordedRequest& r) {
    return FakeResponse{200, Page(r.query.find("&page=1&") != std::string::npos ? 1 : 0)};
  });
  platform.On("GET",
              "/design/realms/realm-a/realmParameters/platformParameters/"
              "hasCustomerIdentityProvider",
              FakeResponse{200, R"({"value":false})"});

  // The sleep holds the pane open once the program ends; otherwise tmux would close it and an
  // early failure would leave no screen to print.
  const std::string command = "env LUMETRACTL_PATH=" + home.config_dir() + " HOME=" + home.home() +
                              " LUMETRACTL_API_HOST=" + platform.url() + " " + LUMETRACTL_BIN +
                              " get users; sleep 30";
  // Only visible rows are captured, so the 30 rows must hold the two copies of the page expected
  // near the end.
  ASSERT_EQ(session.Tmux({"new-session", "-d", "-s", "s", "-x", "120", "-y", "30", command}).status,
            0);
  ASSERT_TRUE(session.WaitFor("Press 'a' for previous page")) << session.Screen();
  EXPECT_NE(session.Screen().find("User 0"), std::string::npos);
  EXPECT_NE(session.Screen().find("1/2"), std::string::npos);

  // The first "s" names the target session, the second is the key.
  session.Tmux({"send-keys", "-t", "s", "s", "Enter"});
  ASSERT_TRUE(session.WaitFor("2/2")) << session.Screen();
  std::string screen = session.Screen();
  EXPECT_NE(screen.find("User 1"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("User 0"), std::string::npos) << "the first page was not cleared:\n"
                                                      << screen;
  // The redrawn page starts at the top of the screen.
  EXPECT_EQ(screen.rfind("NAME", 0), 0u) << screen;

  session.Tmux({"send-keys", "-t", "s", "x", "Enter"});
  // An invalid key prints the same page again below, without clearing.
  ASSERT_TRUE(session.WaitFor("2/2", 2)) << session.Screen();
  screen = session.Screen();
  EXPECT_NE(screen.find("Invalid option"), std::string::npos) << screen;
  // The first and last hit differ only if the user is on the screen at least twice.
  EXPECT_NE(screen.find("User 1"), screen.rfind("User 1")) << screen;
  session.Tmux({"send-keys", "-t", "s", "q", "Enter"});
}

}  // namespace
