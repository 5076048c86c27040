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

  // `words` are the words as bash splits them: "--flag=v" is "--flag", "=", "v" and "a:b" is
  // "a", ":", "b" (":" and "=" are in COMP_WORDBREAKS); the command line has no blank around
  // those two.
  std::vector<std::string> Complete(const std::vector<std::string>& words) {
    std::string comp_line = LUMETRACTL_BIN;
    std::string script =
        "source " + ShellQuote(script_path_) + "\nCOMP_WORDS=(" + ShellQuote(LUMETRACTL_BIN);
    for (std::size_t i = 0; i < words.size(); ++i) {
      bool glued = words[i] == "=" || words[i] == ":" ||
                   (i > 0 && (words[i - 1] == "=" || words[i - 1] == ":"));
      comp_line += (glued ? "" : " ") + words[i];
      script += " " + ShellQuote(words[i]);
    }
    script += ")\nCOMP_CWORD=" + std::to_string(words.size()) +
              "\nCOMP_LINE=" + ShellQuote(comp_line) + "\nCOMP_POINT=${#COMP_LINE}" +
              // Records whether the script asks bash to fall back to file names.
              "\ncompopt() { printf '%s\\n' \"@compopt $*\"; }" +
              "\n_lumetractl_completions\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    RunResult result =
        testsupport::RunProgram("/bin/bash", {"--norc", "-c", script}, home_.Options());
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> values;
    file_fallback_ = false;
    std::size_t start = 0;
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string value = result.out.substr(start, end - start);
      if (value == "@compopt -o default") {
        file_fallback_ = true;
      } else if (!value.empty()) {
        values.push_back(value);
      }
    }
    return values;
  }

  // Whether bash would offer file names for the words (nothing else matches).
  bool OffersFiles(const std::vector<std::string>& words) {
    EXPECT_EQ(Complete(words), std::vector<std::string>{});
    return file_fallback_;
  }

  bool Declares(const std::vector<std::string>& path, const std::string& flag) {
    std::vector<std::string> args = path;
    args.push_back("--help");
    return home_.Run(args).out.find(flag) != std::string::npos;
  }

  ConfigHome home_;
  testsupport::TempDir scripts_;
  std::string script_path_;
  bool file_fallback_ = false;
};

using Values = std::vector<std::string>;

// The names `help` lists under "Available Commands:" for the command at `path`.
Values ListedInHelp(const ConfigHome& home, const std::vector<std::string>& path) {
  std::vector<std::string> args = path;
  args.push_back("--help");
  std::string help = home.Run(args).out;
  Values names;
  std::size_t at = help.find("Available Commands:\n");
  if (at == std::string::npos) return names;
  for (std::size_t line = at + 20; help.compare(line, 2, "  ") == 0;
       line = help.find('\n', line) + 1) {
    names.push_back(help.substr(line + 2, help.find(' ', line + 2) - line - 2));
  }
  return names;
}

TEST_F(BashCompletion, CommandNamesAndAliasesAtAnyDepth) {
  EXPECT_EQ(Complete({"co"}), (Values{"completion", "config"}));
  EXPECT_EQ(Complete({"get", "dep"}), (Values{"deployment", "deployment-history"}));
  EXPECT_EQ(Complete({"create", "am"}), Values{"amc"});
  EXPECT_EQ(Complete({"completion", "p"}), Values{"powershell"});
  EXPECT_EQ(Complete({"help", "get", "license"}), Values{"license"});
  EXPECT_EQ(Complete({"get", "rea"}), Values{});  // hidden
  EXPECT_EQ(Complete({"__"}), Values{});          // the entry point is no command
}

TEST_F(BashCompletion, AliasesOnlyWhenNoRealNameMatches) {
  // Each command once, as help lists them.
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"get"}, {"create"}, {"config"}, {}}) {
    std::vector<std::string> words = path;
    words.push_back("");
    Values listed = ListedInHelp(home_, path);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(Complete(words), listed);
  }
  EXPECT_EQ(Complete({"get", ""}).size(), 11u);
  EXPECT_EQ(Complete({"get", "deploymenth"}), Values{"deploymenthistory"});
  EXPECT_EQ(Complete({"get", "deployments"}), Values{"deployments"});
  EXPECT_EQ(Complete({"set", "deployments"}), Values{"deployments"});
  EXPECT_EQ(Complete({"get", "am"}), (Values{"amc", "amu"}));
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

TEST_F(BashCompletion, FileNamesOnlyForAFlagThatNamesAFile) {
  testsupport::WriteFile(home_.home() + "/notes.txt", "x");
  EXPECT_TRUE(OffersFiles({"config", "set", "--file", ""}));
  EXPECT_TRUE(OffersFiles({"config", "set", "-f", "no"}));
  EXPECT_TRUE(OffersFiles({"config", "set", "--file", "=", ""}));
  const std::vector<std::vector<std::string>> no_files = {
      {"get", "deployment", "--name", ""},
      {"get", "deployment", "-n", "x"},
      {"get", "metrics", "--from", ""},
      {"get", "metrics", "--to", "="},
      {"get", "pipeline", "--pipeline-id", ""},
      {"create", "deployment", "--pipeline-id", "a"},
      {"set", "deployment", "--history-id", ""},
      {"config", "set", "--auth-key", ""},
      {"get", "deployment", "--environment", "x"},  // known values, none matching
      {"version", "extra"},
  };
  for (const auto& words : no_files) {
    SCOPED_TRACE(words[words.size() - 2] + " " + words.back());
    EXPECT_FALSE(OffersFiles(words));
  }
}

TEST_F(BashCompletion, ValuesHoldingAColon) {
  home_.WriteAccounts(R"([
 {"jwt": "j", "apikey": "k", "email": "a@example.com", "timestamp": 1,
  "endpoint": "https://127.0.0.1:1", "active": true, "authId": "team:ops",
  "availableRealms": ["eu:west", "eu:north", "us"], "currentRealm": "us"},
 {"jwt": "j", "apikey": "k", "email": "b@example.com", "timestamp": 2,
  "endpoint": "https://127.0.0.1:1", "active": false, "authId": "team:dev:2",
  "availableRealms": [], "currentRealm": ""}
])");
  // bash replaces only what follows the last ":" of the word, so that is what it is offered.
  EXPECT_EQ(Complete({"config", "use", "--auth-id", "te"}), (Values{"team:ops", "team:dev:2"}));
  EXPECT_EQ(Complete({"config", "use", "--auth-id", "team", ":"}), (Values{"ops", "dev:2"}));
  EXPECT_EQ(Complete({"config", "use", "--auth-id", "team", ":", "o"}), Values{"ops"});
  EXPECT_EQ(Complete({"config", "use", "--auth-id", "team", ":", "dev", ":"}), Values{"2"});
  EXPECT_EQ(Complete({"config", "use", "--auth-id", "=", "team", ":", "d"}), Values{"dev:2"});
  EXPECT_EQ(Complete({"config", "use", "-r", "eu", ":", "n"}), Values{"north"});
  // A value with a colon earlier on the line does not shift the words that follow it.
  EXPECT_EQ(Complete({"config", "use", "-a", "team", ":", "ops", "--realm", "u"}), Values{"us"});
  EXPECT_EQ(Complete({"config", "use", "-a", "team", ":", "ops", "--re"}), Values{"--realm"});
}

// Realm names come from the platform: each is offered as one word that the shell reads back as
// it is, quoted for where the word stands (no quote yet, or after the quote the user opened).
// A name the shell could not read back (control characters) is not offered at all.
TEST_F(BashCompletion, ValuesAreQuotedForTheShellThatReadsThemBack) {
  home_.WriteAccounts(R"json([
 {"jwt": "j", "apikey": "k", "email": "a@example.com", "timestamp": 1,
  "endpoint": "https://127.0.0.1:1", "active": true, "authId": "it's me",
  "availableRealms": ["x$(id>/tmp/pwned)", "a b", "it's", "hi!`x`", "esc\u001b[31m",
                      "c1\u009bm", "two\nlines", "plain"],
  "currentRealm": "plain"}
])json");
  const std::vector<std::pair<std::string, Values>> cases = {
      {"x", {"x\\$\\(id\\>/tmp/pwned\\)"}},
      {"", {"x\\$\\(id\\>/tmp/pwned\\)", "a\\ b", "it\\'s", "hi\\!\\`x\\`", "plain"}},
      {"e", {}},
      {"c", {}},
      {"t", {}},
      // What was typed with backslashes is read as the shell reads it.
      {"x\\$\\(", {"x\\$\\(id\\>/tmp/pwned\\)"}},
      {"a\\ ", {"a\\ b"}},
      // After an opening quote (the shell closes it when one value is left).
      {"'x", {"'x$(id>/tmp/pwned)"}},
      {"'it", {"'it'\\''s"}},
      {"\"x", {"\"x\\$(id>/tmp/pwned)"}},
      {"\"h", {"\"hi\"'!'\"\\`x\\`"}},
      {"\"a b", {"\"a b"}},
  };
  for (const auto& [typed, values] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(Complete({"config", "use", "-r", typed}), values);
  }
  EXPECT_EQ(Complete({"config", "use", "-a", "i"}), Values{"it\\'s\\ me"});
}

TEST_F(BashCompletion, EntryPointLetsTheShellOfferFilesOnlyForUnknownTextValues) {
  // No configuration directory: the entry point runs no hook, so it neither warns nor writes.
  RunResult file = home_.Run({"__complete", "config", "set", "--file", ""});
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out, ":0\n");  // no candidates, file names allowed
  EXPECT_EQ(file.err, "");
  RunResult name = home_.Run({"__complete", "get", "deployment", "--name", ""});
  EXPECT_EQ(name.out, ":4\n");  // a name: no file names
  RunResult environment = home_.Run({"__complete", "get", "deployment", "--environment", ""});
  EXPECT_EQ(environment.out, "test\nprod\n:4\n");
  RunResult command = home_.Run({"__complete", "ver"});
  EXPECT_EQ(command.out, "version\tShow the current version of lumetractl\n:4\n");
  EXPECT_FALSE(testsupport::FileExists(home_.config_dir()));
}

}  // namespace
