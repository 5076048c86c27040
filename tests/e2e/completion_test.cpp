#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::RunResult;

constexpr const char* kAccounts = R"([
 {
  "jwt": "j1",
  "apikey": "k1",
  "email": "a@example.com",
  "timestamp": 1,
  "endpoint": "https://127.0.0.1:1",
  "active": false,
  "authId": "account-0",
  "availableRealms": ["alpha"],
  "currentRealm": "alpha"
 },
 {
  "jwt": "j2",
  "apikey": "k2",
  "email": "b@example.com",
  "timestamp": 2,
  "endpoint": "https://127.0.0.1:1",
  "active": true,
  "authId": "work",
  "availableRealms": ["realm-a", "realm-b"],
  "currentRealm": "realm-a"
 }
])";

// Sources the generated bash script in a real bash, then asks it to complete the words as if
// typed after the program (the last word is the one being completed).
class BashCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult script = home_.Run({"completion", "bash"});
    ASSERT_EQ(script.status, 0);
    script_path_ = scripts_.File("lumetractl.bash");
    testsupport::WriteFile(script_path_, script.out);
  }

  static std::string ShellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }

  std::vector<std::string> Complete(const std::vector<std::string>& words) {
    std::string line =
        "source " + ShellQuote(script_path_) + "\nCOMP_WORDS=(" + ShellQuote(LUMETRACTL_BIN);
    for (const std::string& word : words) line += " " + ShellQuote(word);
    line += ")\nCOMP_CWORD=" + std::to_string(words.size()) +
            "\n_lumetractl_completions\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    RunResult result =
        testsupport::RunProgram("/bin/bash", {"--norc", "-c", line}, home_.Options());
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> values;
    std::size_t start = 0;
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      if (end > start) values.push_back(result.out.substr(start, end - start));
    }
    return values;
  }

  bool Declares(const std::vector<std::string>& path, const std::string& flag) {
    std::vector<std::string> args = path;
    args.push_back("--help");
    return home_.Run(args).out.find(flag) != std::string::npos;
  }

  ConfigHome home_;
  testsupport::TempDir scripts_;
  std::string script_path_;
};

using Values = std::vector<std::string>;

TEST_F(BashCompletion, CommandNamesAndAliasesAtAnyDepth) {
  EXPECT_EQ(Complete({"co"}), (Values{"completion", "config"}));
  EXPECT_EQ(Complete({"get", "dep"}),
            (Values{"deployment", "deployments", "deployment-history", "deploymenthistory"}));
  EXPECT_EQ(Complete({"create", "am"}), Values{"amc"});
  EXPECT_EQ(Complete({"completion", "p"}), Values{"powershell"});
  EXPECT_EQ(Complete({"help", "get", "license"}), (Values{"license", "licenses"}));
  EXPECT_EQ(Complete({"get", "rea"}), Values{});  // hidden
  EXPECT_EQ(Complete({"__"}), Values{});          // the entry point is no command
}

TEST_F(BashCompletion, FlagNamesAtAnyDepth) {
  EXPECT_EQ(Complete({"--"}), (Values{"--help", "--version"}));
  EXPECT_EQ(Complete({"get", "deployment", "--env"}), Values{"--environment"});
  EXPECT_EQ(Complete({"set", "deployments", "--r"}), (Values{"--restore", "--rollback"}));
  EXPECT_EQ(Complete({"get", "deployment", "-n", "x", "--n"}), Values{});  // already given
}

TEST_F(BashCompletion, FlagValuesTheProgramKnows) {
  EXPECT_EQ(Complete({"get", "deployment", "--environment", ""}), (Values{"test", "prod"}));
  EXPECT_EQ(Complete({"get", "deployment", "-e", "p"}), Values{"prod"});
  // bash splits "--environment=p" into "--environment", "=", "p".
  EXPECT_EQ(Complete({"get", "deployment", "--environment", "=", "p"}), Values{"prod"});
  EXPECT_EQ(Complete({"get", "deployment", "--environment", "="}), (Values{"test", "prod"}));
  EXPECT_EQ(Complete({"get", "deployment", "--status", "De"}),
            (Values{"Deployed", "Deleting", "Degraded"}));
  if (Declares({"create", "deployment"}, "--environment")) {
    EXPECT_EQ(Complete({"create", "deployment", "--environment", "t"}), Values{"test"});
  }
}

TEST_F(BashCompletion, AccountValuesFromTheAccountFileWithoutWritingIt) {
  home_.WriteAccounts(kAccounts);
  std::filesystem::remove(home_.config_dir() + ".config_version");
  if (!Declares({"config", "use"}, "--auth-id") || !Declares({"config", "use"}, "--realm")) {
    GTEST_SKIP() << "config use does not declare its flags yet";
  }
  EXPECT_EQ(Complete({"config", "use", "--auth-id", ""}), (Values{"account-0", "work"}));
  EXPECT_EQ(Complete({"config", "use", "-a", "w"}), Values{"work"});
  EXPECT_EQ(Complete({"config", "use", "--realm", ""}), (Values{"realm-a", "realm-b"}));
  if (Declares({"config", "get"}, "--auth-id")) {
    EXPECT_EQ(Complete({"config", "get", "--auth-id", "acc"}), Values{"account-0"});
  }
  if (Declares({"config", "delete"}, "--auth-id")) {
    EXPECT_EQ(Complete({"config", "delete", "--auth-id", ""}), (Values{"account-0", "work"}));
  }
  // The start-up hook never ran: it would have written the layout version file.
  EXPECT_FALSE(testsupport::FileExists(home_.config_dir() + ".config_version"));
  EXPECT_EQ(testsupport::ReadFile(home_.account_file()), kAccounts);
}

TEST_F(BashCompletion, EntryPointLetsTheShellOfferFilesOnlyForUnknownTextValues) {
  // No configuration directory: the entry point runs no hook, so it neither warns nor writes.
  RunResult file = home_.Run({"__complete", "config", "set", "--file", ""});
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out, ":0\n");  // no candidates, file names allowed
  EXPECT_EQ(file.err, "");
  RunResult environment = home_.Run({"__complete", "get", "deployment", "--environment", ""});
  EXPECT_EQ(environment.out, "test\nprod\n:4\n");
  RunResult command = home_.Run({"__complete", "ver"});
  EXPECT_EQ(command.out, "version\tShow the current version of lumetractl\n:4\n");
  EXPECT_FALSE(testsupport::FileExists(home_.config_dir()));
}

}  // namespace
