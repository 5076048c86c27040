/*
 * Runs lumetractl command lines and pins down what a user sees: the exit status, standard output
 * and standard error. Each test owns a ConfigHome, may prepare its directory, and then compares
 * the RunResult of one or more runs with literal text. Whether the configuration directory exists
 * is part of the setup, because a start-up hook reacts to a missing one with a warning that would
 * upset an exact comparison. Runs inside a test share that directory, so their order can matter.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "util/version.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FileExists;
using testsupport::RunResult;

// Compared byte for byte in two places: on standard output when no arguments are given, and on
// standard error after an unknown help topic. A new root command or a reworded description must be
// changed here as well as in the `info` listing below.
constexpr const char* kRootUsage =
    "Usage:\n"
    "  lumetractl [command]\n"
    "\n"
    "Available Commands:\n"
    "  completion Generate the autocompletion script for the specified shell\n"
    "  config     Configure lumetractl\n"
    "  create     Command to create resources\n"
    "  delete     Command to delete resources\n"
    "  get        Get all or a specific resource\n"
    "  help       Help about any command\n"
    "  info       Show all commands available\n"
    "  set        Set a specific resource\n"
    "  update     Update lumetractl to latest version\n"
    "  version    Show the current version of lumetractl\n"
    "\n"
    "Flags:\n"
    "  -h, --help      help for lumetractl\n"
    "  -v, --version   version for lumetractl\n"
    "\n"
    "Use \"lumetractl [command] --help\" for more information about a command.\n";

// The final newline belongs to the constant because the whole of standard output is compared with
// it.
constexpr const char* kResourceNotSpecified =
    "Resource not specified, see 'lumetractl [command] [resource] -h' for help and examples\n";

// Only the fixed start of the warning. The rest of its line is not pinned, so tests match this
// prefix and then cut the output at the first newline.
constexpr const char* kMissingDirectoryWarning =
    "Warning: Failed to update config structure: Failed to create version file: ";

// With a start position of 0, rfind can match only at index 0, so it never searches the rest of a
// long text. An empty prefix matches everything.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Without a newline, find returns npos and substr yields the whole text. This keeps a failure
// message to one line instead of dumping a complete completion script.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The directory is deliberately left missing. If the hook ran, its warning would show up in the
// output or the directory might appear, and the checks on the first line and on config_dir() would
// notice.
TEST(Frontend, NoArgumentsPrintsTheBannerHelpAndTouchesNothing) {
  ConfigHome home;
  RunResult result = home.Run({});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // An empty first line, six banner lines, the web address line, an empty line, the usage.
  std::vector<std::string> lines;
  std::size_t start = 0;
  // `end` is assigned in the condition before anything reads it. Only text closed by a newline
  // becomes a line: "a\nb\n" gives "a" and "b", while "a\nb" gives just "a".
  for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(result.out.substr(start, end - start));
  }
  // This has to be an ASSERT, since indexes up to 8 are read below and a shorter vector would be
  // read out of bounds. More than nine lines means the banner block, indexes 0 to 8, plus at least
  // one line of usage.
  ASSERT_GT(lines.size(), 9u);
  EXPECT_EQ(lines[0], "");
  for (int i = 1; i <= 6; ++i) {
    // Either glyph is enough, so a row drawn only with corner pieces also counts as a banner row.
    EXPECT_TRUE(lines[i].find("█") != std::string::npos || lines[i].find("╚") != std::string::npos)
        << lines[i];
  }
  EXPECT_TRUE(StartsWith(lines[7], "Find more information at: https://")) << lines[7];
  EXPECT_EQ(lines[8], "");
  // Takes everything from the first "Usage:" to the end, so text printed after the usage would
  // fail the comparison too.
  EXPECT_EQ(result.out.substr(result.out.find("Usage:")), kRootUsage);
  EXPECT_FALSE(FileExists(home.config_dir()));
}

// The directory is created empty rather than with Prepare(), which makes the version file a marker
// for whether the hook ran. The flag must be tried first, because the command leaves that file
// behind and the check for its absence would then fail.
TEST(Frontend, VersionFlagSkipsTheHookVersionCommandRunsIt) {
  ConfigHome home;
  std::filesystem::create_directories(home.config_dir());

  RunResult flag = home.Run({"--version"});
  EXPECT_EQ(flag.status, 0);
  // The flag prints the word "version" between the name and the number; the command below prints
  // only the name and the number.
  EXPECT_EQ(flag.out, std::string("lumetractl version ") + lumetra::kProgramVersion + "\n");
  EXPECT_EQ(flag.err, "");
  // The file name is appended directly, so this relies on config_dir() ending with a separator.
  // The matching positive check at the end of the test would fail if it did not.
  EXPECT_FALSE(FileExists(home.config_dir() + ".config_version"));

  // Surplus words after `version` are ignored and do not cause an error.
  RunResult command = home.Run({"version", "extra", "words"});
  EXPECT_EQ(command.status, 0);
  EXPECT_EQ(command.out, std::string("lumetractl ") + lumetra::kProgramVersion + "\n");
  EXPECT_EQ(command.err, "");
  // The start-up hook brought the empty directory to the current layout.
  EXPECT_TRUE(FileExists(home.config_dir() + ".config_version"));
}

// A failed update of the directory is not fatal: the command still does its work and returns 0,
// with the warning line ahead of its normal output. The hook does not create the missing directory
// either.
TEST(Frontend, HookWarnsOnStandardOutputWhileTheDirectoryIsMissing) {
  ConfigHome home;
  RunResult result = home.Run({"version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(StartsWith(result.out, kMissingDirectoryWarning)) << result.out;
  // Skips the warning line by starting one past the first newline. Without any newline, npos + 1
  // wraps to 0 and the whole output is compared.
  EXPECT_EQ(result.out.substr(result.out.find('\n') + 1),
            std::string("lumetractl ") + lumetra::kProgramVersion + "\n");
  EXPECT_FALSE(FileExists(home.config_dir()));
}

// Command names are padded to 17 characters; subcommands are indented by 4 and padded to 13, so
// the descriptions line up. A longer name is neither cut nor given a space: "update-context" has
// 14 characters and runs straight into "Update", while "api-mgmt-url" has 12 and keeps one space.
// The joined words are therefore expected output and must not be tidied up here.
TEST(Frontend, InfoListsEveryCommandWithFixedColumns) {
  ConfigHome home;
  home.Prepare();
  RunResult result = home.Run({"info"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "All commands available:\n"
            "\n"
            "completion       Generate the autocompletion script for the specified shell\n"
            "    bash         Generate the autocompletion script for bash\n"
            "    fish         Generate the autocompletion script for fish\n"
            "    powershell   Generate the autocompletion script for powershell\n"
            "    zsh          Generate the autocompletion script for zsh\n"
            "\n"
            "config           Configure lumetractl\n"
            "    delete       Delete a configuration.\n"
            "    get          Show lumetractl specific realm configuration, default is current\n"
            "    set          Set configuration to access a realm\n"
            "    update-contextUpdate available realms for the active configuration\n"
            "    use          Set configurations\n"
            "    view         Show all lumetractl configurated accounts\n"
            "\n"
            "create           Command to create resources\n"
            "    api-mgmt-credentialsCreate api credentials\n"
            "    deployment   Create deployments\n"
            "    pipeline     Create pipeline\n"
            "    project      Create project\n"
            "\n"
            "delete           Command to delete resources\n"
            "    api-mgmt-credentialsDelete credentials\n"
            "    deployment   Delete deployments\n"
            "\n"
            "get              Get all or a specific resource\n"
            "    api-mgmt-credentialsGet api credentials\n"
            "    api-mgmt-url Get api url\n"
            "    config       Get current lumetractl configuration\n"
            "    deployment   Get details of a deployment\n"
            "    deployment-historyGet all deployment history\n"
            "    license      Get realm licenses\n"
            "    metrics      Get metrics from pipeline\n"
            "    pipeline     Get available pipelines\n"
            "    project      Get available projects\n"
            "    realm        Get contents from realm\n"
            "    user-permissionsGet user's permissions\n"
            "    users        Get realm users\n"
            "\n"
            "help             Help about any command\n"
            "\n"
            "info             Show all commands available\n"
            "\n"
            "set              Set a specific resource\n"
            "    deployment   Manage deployment operations\n"
            "\n"
            "update           Update lumetractl to latest version\n"
            "\n"
            "version          Show the current version of lumetractl\n"
            "\n");
}

// A group called without a resource and one called with an unknown resource get the same hint on
// standard output and status 0. This differs from an unknown word at the root, which is an error
// with status 1.
TEST(Frontend, GroupWithoutResourcePrintsTheHint) {
  ConfigHome home;
  home.Prepare();
  // The outer temporary vector is the range itself, so it lives until the loop ends and binding
  // each element by reference is valid.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"get"}, {"get", "foo"}, {"config"}, {"create", "x", "y"}, {"delete"}, {"set"}}) {
    RunResult result = home.Run(args);
    EXPECT_EQ(result.status, 0) << args[0];
    EXPECT_EQ(result.out, kResourceNotSpecified) << args[0];
    EXPECT_EQ(result.err, "") << args[0];
  }
}

// The message is reported twice: bare on standard output, and on standard error with an "Error: "
// prefix and a pointer to the help.
TEST(Frontend, UnknownCommandWithAndWithoutSuggestions) {
  ConfigHome home;
  home.Prepare();
  RunResult foo = home.Run({"foo"});
  EXPECT_EQ(foo.status, 1);
  EXPECT_EQ(foo.err,
            "Error: unknown command \"foo\" for \"lumetractl\"\n"
            "Run 'lumetractl --help' for usage.\n");
  EXPECT_EQ(foo.out, "unknown command \"foo\" for \"lumetractl\"\n");

  RunResult confg = home.Run({"confg"});
  // "confg" is one missing letter away from "config", which is close enough for a suggestion,
  // while "foo" above gets none. With suggestions the message ends in its own newline, so the
  // newline added by each stream leaves an empty line after it.
  const std::string message =
      "unknown command \"confg\" for \"lumetractl\"\n\nDid you mean this?\n\tconfig\n";
  EXPECT_EQ(confg.status, 1);
  EXPECT_EQ(confg.err, "Error: " + message + "\nRun 'lumetractl --help' for usage.\n");
  EXPECT_EQ(confg.out, message + "\n");

  // Prefix matches in the order the commands were attached, `completion` last, never `help`.
  RunResult c = home.Run({"c"});
  EXPECT_EQ(c.out,
            "unknown command \"c\" for \"lumetractl\"\n\nDid you mean this?\n\tconfig\n\tcreate\n"
            "\tcompletion\n\n");
}

TEST(Frontend, HelpCommandAndTopics) {
  ConfigHome home;
  home.Prepare();
  // An unknown topic is not treated as a failure: the status is 0, but the text and the root usage
  // go to standard error. The topic words are joined with a space.
  RunResult unknown = home.Run({"help", "get", "foo"});
  EXPECT_EQ(unknown.status, 0);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, std::string("Unknown help topic `get foo`\n") + kRootUsage);

  // The topic uses the alias "deployments" and the flag run uses the real name. Equal output shows
  // that both ways lead to the same help text, which is headed by the real name.
  RunResult topic = home.Run({"help", "get", "deployments"});
  RunResult flag = home.Run({"get", "deployment", "--help"});
  EXPECT_EQ(topic.status, 0);
  EXPECT_EQ(topic.out, flag.out);
  // Stops at the "Flags:" heading, so the flag list itself is left open here.
  EXPECT_TRUE(StartsWith(flag.out,
                         "Get details of a deployment\n\nUsage:\n"
                         "  lumetractl get deployment [flags]\n\nAliases:\n"
                         "  deployment, deployments\n\nFlags:\n"))
      << flag.out;
}

// `realm` is missing from this list although `info` prints it. No directory is prepared, so the
// exact match also shows that asking for help gives no hook warning. Unlike in `info`, the column
// here leaves room for the longest name: "api-mgmt-credentials" has 20 characters and descriptions
// start after 21.
TEST(Frontend, GetHelpHidesRealmButInfoShowsIt) {
  ConfigHome home;
  RunResult result = home.Run({"get", "--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Get all or a specific resource\n"
            "\n"
            "Usage:\n"
            "  lumetractl get [flags]\n"
            "  lumetractl get [command]\n"
            "\n"
            "Available Commands:\n"
            "  api-mgmt-credentials Get api credentials\n"
            "  api-mgmt-url         Get api url\n"
            "  config               Get current lumetractl configuration\n"
            "  deployment           Get details of a deployment\n"
            "  deployment-history   Get all deployment history\n"
            "  license              Get realm licenses\n"
            "  metrics              Get metrics from pipeline\n"
            "  pipeline             Get available pipelines\n"
            "  project              Get available projects\n"
            "  user-permissions     Get user's permissions\n"
            "  users                Get realm users\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for get\n"
            "\n"
            "Use \"lumetractl get [command] --help\" for more information about a command.\n");
  // Hidden, yet it answers.
  RunResult realm = home.Run({"get", "realms", "--help"});
  // The alias "realms" was typed, but the usage line names the command "realm".
  EXPECT_EQ(realm.status, 0);
  EXPECT_TRUE(StartsWith(realm.out, "Get contents from realm\n\nUsage:\n  lumetractl get realm"))
      << realm.out;
}

// Walks the command tree, hidden `realm` included, with one home that is never prepared. A command
// added to the program needs a row here to be covered.
TEST(Frontend, EveryCommandPathAnswersHelp) {
  ConfigHome home;
  const std::vector<std::vector<std::string>> paths = {{"config"},
                                                       {"config", "delete"},
                                                       {"config", "get"},
                                                       {"config", "set"},
                                                       {"config", "update-context"},
                                                       {"config", "use"},
                                                       {"config", "view"},
                                                       {"create"},
                                                       {"create", "api-mgmt-credentials"},
                                                       {"create", "deployment"},
                                                       {"create", "pipeline"},
                                                       {"create", "project"},
                                                       {"delete"},
                                                       {"delete", "api-mgmt-credentials"},
                                                       {"delete", "deployment"},
                                                       {"get"},
                                                       {"get", "api-mgmt-credentials"},
                                                       {"get", "api-mgmt-url"},
                                                       {"get", "config"},
                                                       {"get", "deployment"},
                                                       {"get", "deployment-history"},
                                                       {"get", "license"},
                                                       {"get", "metrics"},
                                                       {"get", "pipeline"},
                                                       {"get", "project"},
                                                       {"get", "realm"},
                                                       {"get", "user-permissions"},
                                                       {"get", "users"},
                                                       {"info"},
                                                       {"set"},
                                                       {"set", "deployment"},
                                                       {"update"},
                                                       {"version"},
                                                       {"completion"},
                                                       {"completion", "bash"},
                                                       {"completion", "zsh"},
                                                       {"completion", "fish"},
                                                       {"completion", "powershell"},
                                                       {"help"}};
  // Copied by value because "-h" is appended below. The path is built before that, so it reads
  // "lumetractl get users" without the flag.
  for (std::vector<std::string> args : paths) {
    std::string path = "lumetractl";
    for (const std::string& word : args) path += " " + word;
    args.push_back("-h");
    RunResult result = home.Run(args);
    EXPECT_EQ(result.status, 0) << path;
    EXPECT_EQ(result.err, "") << path;
    // The leading empty line means that a description must come before the usage; a help text that
    // starts with "Usage:" would fail.
    EXPECT_NE(result.out.find("\n\nUsage:\n  " + path), std::string::npos) << path;
    // "-h" is now the last element, so size() - 2 picks the command's own name: {"get", "users",
    // "-h"} gives "help for users". The flag and its text are searched for separately because the
    // padding between them depends on the other flags of the command.
    std::string help_line = "help for " + args[args.size() - 2] + "\n";
    EXPECT_NE(result.out.find("  -h, --help "), std::string::npos) << path;
    EXPECT_NE(result.out.find(help_line), std::string::npos) << path;
  }
  // One check after the loop covers all the runs above: no help request may have created the
  // directory.
  EXPECT_FALSE(FileExists(home.config_dir()));

  RunResult users = home.Run({"get", "users", "--help"});
  // The alias line starts with the command's own name. Here the declared alias is the same word,
  // so the doubled "users, users" is expected.
  EXPECT_NE(users.out.find("Aliases:\n  users, users\n"), std::string::npos) << users.out;
  RunResult metrics = home.Run({"get", "metrics", "--help"});
  EXPECT_NE(metrics.out.find("Aliases:\n  metrics, metrics\n"), std::string::npos) << metrics.out;
}

// A bad flag gives status 1, the plain message on standard output, and the message with the usage
// of the command concerned on standard error.
TEST(Frontend, FlagErrorsTakeTheErrorPath) {
  ConfigHome home;
  home.Prepare();
  // In "-oz" the `o` is accepted without a value and parsing goes on with `z`, so the message
  // names "-z" and not "-oz". The output flag takes a value only after "=", and that value must
  // parse, hence the "maybe" case. "1e3" is refused because the size must be written as a plain
  // integer.
  struct Case {
    std::vector<std::string> args;
    std::string message;
    // Command path expected in the usage line. Empty stands for the root, whose line ends in
    // "[command]" where the others end in "[flags]".
    std::string usage_of;
  } cases[] = {
      {{"get", "deployment", "--nope"}, "unknown flag: --nope", "get deployment"},
      {{"get", "deployment", "-x"}, "unknown shorthand flag: 'x' in -x", "get deployment"},
      {{"get", "deployment", "-oz"}, "unknown shorthand flag: 'z' in -z", "get deployment"},
      {{"get", "deployment", "--name"}, "flag needs an argument: --name", "get deployment"},
      {{"get", "deployment", "-n"}, "flag needs an argument: 'n' in -n", "get deployment"},
      {{"get", "deployment-history", "--page", "abc"},
       "invalid argument \"abc\" for \"-p, --page\" flag: parsing \"abc\": invalid syntax",
       "get deployment-history"},
      {{"get", "users", "--size=1e3"},
       "invalid argument \"1e3\" for \"--size\" flag: parsing \"1e3\": invalid syntax",
       "get users"},
      {{"get", "deployment", "--output=maybe"},
       "invalid argument \"maybe\" for \"-o, --output\" flag: parsing \"maybe\": invalid syntax",
       "get deployment"},
      {{"--nope"}, "unknown flag: --nope", ""},
  };
  for (const Case& c : cases) {
    RunResult result = home.Run(c.args);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_EQ(result.out, c.message + "\n");
    std::string usage = c.usage_of.empty() ? "Usage:\n  lumetractl [command]\n"
                                           : "Usage:\n  lumetractl " + c.usage_of + " [flags]\n";
    EXPECT_TRUE(StartsWith(result.err, "Error: " + c.message + "\n" + usage)) << result.err;
    // The usage is followed by one empty line. The subtraction needs at least two characters in
    // `err`, because size() is unsigned.
    EXPECT_EQ(result.err.substr(result.err.size() - 2), "\n\n") << c.message;
  }
}

TEST(Frontend, RequiredFlagsAfterTheHook) {
  ConfigHome home;
  RunResult probe = home.Run({"config", "set", "--help"});
  // Looks in the help text for the flag before relying on it. GTEST_SKIP returns from the test, so
  // nothing below runs and the result is reported as skipped.
  if (probe.out.find("--secret-key") == std::string::npos) {
    GTEST_SKIP() << "config set does not declare its flags yet";
  }
  // The missing flags are listed together, quoted and in alphabetical order, rather than one per
  // run.
  const std::string message = "required flag(s) \"auth-key\", \"file\", \"secret-key\" not set";
  // No configuration directory yet: the hook's warning comes first.
  RunResult result = home.Run({"config", "set"});
  EXPECT_EQ(result.status, 1);
  // The warning coming before the message proves the order: the hook runs first, and required
  // flags are checked afterwards.
  EXPECT_TRUE(StartsWith(result.out, kMissingDirectoryWarning)) << result.out;
  EXPECT_EQ(result.out.substr(result.out.find('\n') + 1), message + "\n");
  EXPECT_TRUE(
      StartsWith(result.err, "Error: " + message + "\nUsage:\n  lumetractl config set [flags]\n"))
      << result.err;
}

// Covers three kinds of group: at least one of, all together, and mutually exclusive. In the third
// case `--id` with `--rollback` completes the first pair, so the complaint moves on to `--restore`
// without `history-id`. The last message shows the group in one order and the flags that were set
// in alphabetical order.
TEST(Frontend, FlagGroupMessages) {
  ConfigHome home;
  home.Prepare();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"set", "deployment"}, "at least one of the flags in the group [id history-id] is required"},
      {{"set", "deployment", "--id", "d1"},
       "if any flags in the group [id rollback] are set they must all be set; missing [rollback]"},
      {{"set", "deployment", "--id", "d1", "--rollback", "--restore"},
       "if any flags in the group [history-id restore] are set they must all be set; missing "
       "[history-id]"},
      {{"get", "license", "--by-project", "--by-pipeline"},
       "if any flags in the group [by-project by-pipeline] are set none of the others can be; "
       "[by-pipeline by-project] were all set"},
  };
  for (const Case& c : cases) {
    RunResult result = home.Run(c.args);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_EQ(result.out, c.message + "\n");
    EXPECT_TRUE(StartsWith(result.err, "Error: " + c.message + "\nUsage:\n")) << result.err;
  }
}

// The script on standard output is meant to be loaded by a shell, where a warning line would
// become part of the script. For these commands the warning therefore moves to standard error,
// unlike for `version`.
TEST(Frontend, CompletionScriptIsNeverCorruptedByTheHookWarning) {
  ConfigHome home;  // no configuration directory: the hook warns
  for (const char* shell : {"bash", "zsh", "fish", "powershell"}) {
    RunResult result = home.Run({"completion", shell});
    EXPECT_EQ(result.status, 0) << shell;
    // Checks for presence and position at once: a missing text gives npos, the largest value,
    // which is not below 100.
    EXPECT_LT(result.out.find(std::string(shell) + " completion for lumetractl"), 100u)
        << shell << ": " << FirstLine(result.out);
    EXPECT_EQ(result.out.find("Warning"), std::string::npos) << shell;
    EXPECT_TRUE(StartsWith(result.err, kMissingDirectoryWarning)) << shell << ": " << result.err;
  }
  // Without a shell name only help is printed, and the missing directory brings no warning on
  // standard error.
  RunResult bare = home.Run({"completion"});
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.err, "");
  EXPECT_NE(bare.out.find("Available Commands:\n  bash       Generate the autocompletion script "
                          "for bash\n"),
            std::string::npos)
      << bare.out;
}

}  // namespace
