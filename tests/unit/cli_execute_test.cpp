/*
 * Runs whole command lines through `Execute` on a small command tree and checks the error message,
 * both output streams and the order in which hook and handlers ran. `Program` builds the tree; its
 * start-up hook and most of its handlers append to one shared event log, which `Run` clears before
 * each line and copies into the `Outcome` it returns. One `Program` can therefore run several
 * lines in a row without their events mixing. The completion and edit-distance tests at the end
 * call the library directly instead of going through `Execute`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "cli/command.h"
#include "cli/completion.h"
#include "cli/framework.h"
#include "cli/help.h"
#include "cli/suggestions.h"

namespace {

using cli::Command;

// A small program: root "tool" with a start-up hook that records when it runs.
class Program {
 public:
  Program() {
    root_ = std::make_unique<Command>("tool [command]", "A tool");
    root_->Version("3.1");
    // The hook and the handlers capture `this`, so a `Program` has to stay at the address where it
    // was built for as long as its commands can run.
    root_->PersistentPreRun(
        [this](const cli::Invocation& run) { events_.push_back("hook:" + run.command().Name()); });
    // Each handler copies the pointer `name`, not the text. That holds after the loop because the
    // names are string literals, which live as long as the process.
    for (const char* name : {"config", "create", "delete", "get", "info", "set", "update"}) {
      Command* group = root_->AddAndGet(std::make_unique<Command>(name, std::string(name) + "!"));
      group->Run(
          [this, name](const cli::Invocation&) { events_.push_back(std::string("run:") + name); });
    }
    // A hidden command with a working handler: the name exists in the tree, so the tests can show
    // that neither suggestions nor completion reveal it.
    root_->AddAndGet(std::make_unique<Command>("secret", "Hidden"))
        ->Hidden()
        .Run([](const cli::Invocation&) {});

    auto deployment = std::make_unique<Command>("deployment", "Manage deployments");
    deployment->Aliases({"deployments"});
    cli::FlagSet& flags = deployment->PersistentFlags();
    flags.String("id", '\0', "", "the id");
    flags.Bool("rollback", '\0', false, "rollback");
    flags.String("history-id", '\0', "", "the history id");
    flags.Bool("restore", '\0', false, "restore");
    flags.String("environment", 'e', "test", "the environment");
    // Taken together, the six groups leave two valid combinations: `id` with `rollback`, or
    // `history-id` with `restore`. Anything else breaks at least one group, which lets the tests
    // provoke several violations at once and see which one is reported.
    deployment->MarkFlagsRequiredTogether({"id", "rollback"});
    deployment->MarkFlagsRequiredTogether({"history-id", "restore"});
    deployment->MarkFlagsMutuallyExclusive({"rollback", "restore"});
    deployment->MarkFlagsMutuallyExclusive({"id", "history-id"});
    deployment->MarkFlagsOneRequired({"id", "history-id"});
    deployment->MarkFlagsOneRequired({"rollback", "restore"});
    deployment->Run([this](const cli::Invocation& run) {
      events_.push_back("run:deployment:" + run.GetString("environment"));
    });
    // `Find` already works here because the loop above has attached `set`. The command becomes the
    // first child of `set`, and the tests reach it as `children()[0]`, so adding another child
    // before it would break them.
    Find("set")->Add(std::move(deployment));

    // The required flags are marked out of alphabetical order, so the sorted list in the error
    // message can't come from the order of marking. `to` has a non-empty default so that a test
    // can tell a default from a value given on the line.
    auto import = std::make_unique<Command>("import", "Import");
    import->Flags().String("file", 'f', "", "file");
    import->Flags().String("secret-key", 's', "", "secret");
    import->Flags().String("auth-key", 'k', "", "auth");
    import->Flags().String("to", '\0', "now", "end");
    import->Flags().String("relative-date", '\0', "", "relative");
    import->MarkFlagRequired("file");
    import->MarkFlagRequired("auth-key");
    import->MarkFlagRequired("secret-key");
    import->MarkFlagsMutuallyExclusive({"to", "relative-date"});
    import->RunE([this](const cli::Invocation& run) -> lumetra::MaybeError {
      // Logged before the value is checked, so a run that fails in the handler still leaves its
      // event.
      events_.push_back("run:import");
    if (run.GetString("file") == "bad") return lumetra::Error("the file is bad");
    return std::nullopt;
  });
  Find("config")->Add(std::move(import));
}

// Returns null if there is no such child. The callers use the result unchecked and pass only names
// that the constructor has added.
Command*
Find(const std::string& name) {
  for (const auto& child : root_->children()) {
    if (child.Name() == name) return child.get();
  }
  return nullptr;
}

// What one command line produced. `failed` is kept apart from the texts because a line can write
// to `err` and still succeed, as an unknown help topic does.
struct Outcome {
  bool failed;
  std::string message, out, err;
  std::vector<std::string> events;
};
Outcome Run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  events_.clear();
  lumetra::MaybeError error = root_->Execute(args, out, err);
  // The values fill `Outcome` by position. `message`, `out` and `err` are all strings, so a
  // swapped pair would still compile. The events are copied, so a later `Run` doesn't change an
  // earlier outcome.
  return {error.has_value(), error ? error->message() : "", out.str(), err.str(), events_};
}

Command& root() {
  return *root_;
}

private:
std::unique_ptr<Command> root_;
// What has run since the latest `Run` began, oldest first; the hook's entry comes before the
// handler's.
std::vector<std::string> events_;
};  // namespace

TEST(CliExecute, FlagGroupsInKindThenTextOrder) {
  // An empty line breaks both one-required groups, and `id history-id` is reported because it
  // sorts before `rollback restore`. `--id 1` breaks a required-together group and a one-required
  // group, and the required-together one wins. In the exclusive message the group keeps its
  // declared order, while the list of flags that were set is sorted: `[history-id id]`.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "at least one of the flags in the group [id history-id] is required"},
      {{"--id", "1"},
       "if any flags in the group [id rollback] are set they must all be set; missing [rollback]"},
      {{"--restore"},
       "if any flags in the group [history-id restore] are set they must all be set; missing "
       "[history-id]"},
      // Both required-together groups are broken: the group text "history-id restore" sorts first.
      {{"--id", "1", "--restore"},
       "if any flags in the group [history-id restore] are set they must all be set; missing "
       "[history-id]"},
      {{"--id", "1", "--rollback", "--history-id", "2", "--restore"},
       "if any flags in the group [id history-id] are set none of the others can be; [history-id "
       "id] were all set"},
      {{"--rollback=false", "--id="}, ""},  // named is set, whatever the value
      {{"--history-id", "2", "--restore", "-e", "prod"}, ""},
  };
  for (const auto& [flags, message] : cases) {
    Program program;
    std::vector<std::string> args{"set", "deployment"};
    args.insert(args.end(), flags.begin(), flags.end());
    Program::Outcome outcome = program.Run(args);
    EXPECT_EQ(outcome.message, message) << ::testing::PrintToString(flags);
    if (message.empty()) {
      // The hook's entry and the handler's. Only the prefix of the second is compared, since the
      // environment after it is `test` in one valid case and `prod` in the other.
      ASSERT_EQ(outcome.events.size(), 2u);
      EXPECT_EQ(outcome.events[1].rfind("run:deployment:", 0), 0u);
    } else {
      // The hook has run but the handler has not: groups are checked between the two.
      EXPECT_EQ(outcome.events, std::vector<std::string>{"hook:deployment"});
      EXPECT_EQ(outcome.err, "Error: " + message + "\n" +
                                 cli::UsageText(*program.Find("set")->children()[0]) + "\n");
    }
  }
}

TEST(CliExecute, RequiredFlagsAfterTheHookSortedByName) {
  Program program;
  Program::Outcome outcome = program.Run({"config", "import", "--to", "x", "--relative-date", "y"});
  // Required flags are checked before the groups, after the hook.
  EXPECT_EQ(outcome.message, "required flag(s) \"auth-key\", \"file\", \"secret-key\" not set");
  EXPECT_EQ(outcome.events, std::vector<std::string>{"hook:import"});

  // With the required flags present, the same exclusive pair that went unreported above now
  // decides the result.
  outcome = program.Run(
      {"config", "import", "-f", "a", "-k", "b", "-s", "c", "--to", "x", "--relative-date", "y"});
  EXPECT_EQ(outcome.message,
            "if any flags in the group [to relative-date] are set none of the others can be; "
            "[relative-date to] were all set");

  // A default value never counts as given.
  outcome =
      program.Run({"config", "import", "-f", "a", "-k", "b", "-s", "c", "--relative-date", "y"});
  EXPECT_FALSE(outcome.failed) << outcome.message;
}

TEST(CliExecute, ErrorReturningHandlerTakesTheErrorPath) {
  Program program;
  // An error returned by the handler is printed like one found by `Execute` itself: the message,
  // then the usage of the command that failed, with nothing on `out`.
  Program::Outcome outcome = program.Run({"config", "import", "-f", "bad", "-k", "b", "-s", "c"});
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.message, "the file is bad");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err.rfind("Error: the file is bad\nUsage:\n  tool config import [flags]\n", 0),
            0u);
}

TEST(CliExecute, HelpVersionAndBareRootSkipTheHook) {
  Program program;
  // `--id` without `--rollback` would break a group, yet the line succeeds: help is answered
  // before the group checks as well as before the hook.
  Program::Outcome outcome = program.Run({"set", "deployment", "--help", "--id", "1"});
  EXPECT_FALSE(outcome.failed);
  EXPECT_TRUE(outcome.events.empty());
  EXPECT_EQ(outcome.out.rfind("Manage deployments\n\nUsage:\n  tool set deployment [flags]", 0),
            0u);

  // No `-v` flag is declared in `Program`; it comes with the version set on the root.
  outcome = program.Run({"-v"});
  EXPECT_EQ(outcome.out, "tool version 3.1\n");
  EXPECT_TRUE(outcome.events.empty());

  outcome = program.Run({});
  EXPECT_EQ(outcome.out, cli::HelpText(program.root()));
  EXPECT_TRUE(outcome.events.empty());

  // A parse error comes before --help.
  outcome = program.Run({"get", "--nope", "--help"});
  EXPECT_EQ(outcome.message, "unknown flag: --nope");

  // --version belongs to the root only.
  outcome = program.Run({"get", "--version"});
  EXPECT_EQ(outcome.message, "unknown flag: --version");
}

TEST(CliExecute, GroupIgnoresExtraWordsAndRunsTheHookFirst) {
  Program program;
  Program::Outcome outcome = program.Run({"get", "foo", "bar"});
  EXPECT_FALSE(outcome.failed);
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(outcome.events, (std::vector<std::string>{"hook:get", "run:get"}));
}

TEST(CliExecute, UnknownCommandWithSuggestions) {
  // A name is suggested if it is within two edits, ignoring case, or starts with the word: `sett`
  // is one edit from `set` and two from `get`, while `foo` is three from both. `c` is far from
  // `config` but is its prefix. The block isn't ordered by closeness, as `get` comes before `set`
  // for `sett`. `completion` appears though `Program` never adds it, because `Execute` supplies
  // the default commands.
  const std::pair<std::string, std::string> cases[] = {
      {"foo", ""},
      {"confg", "\tconfig\n"},
      {"CONFIG", "\tconfig\n"},
      {"c", "\tconfig\n\tcreate\n\tcompletion\n"},
      {"sett", "\tget\n\tset\n"},
      {"secre", ""},  // hidden
      {"helpp", ""},  // help is never suggested
      {"ge", "\tget\n\tset\n"},
  };
  for (const auto& [word, block] : cases) {
    Program program;
    // The second word shows that the message names only the word that failed to match.
    Program::Outcome outcome = program.Run({word, "x"});
    std::string message = "unknown command \"" + word + "\" for \"tool\"";
    if (!block.empty()) message += "\n\nDid you mean this?\n" + block;
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.message, message) << word;
    // An unknown command gets a one-line hint in place of the full usage text that other errors
    // print.
    EXPECT_EQ(outcome.err, "Error: " + message + "\nRun 'tool --help' for usage.\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.events.empty());
  }
}

TEST(CliExecute, HelpCommandTopics) {
  Program program;
  // The topic is found through the alias `deployments`. Unlike `--help`, the `help` command is an
  // ordinary command, so the hook runs for it.
  Program::Outcome outcome = program.Run({"help", "set", "deployments"});
  EXPECT_EQ(outcome.out, cli::HelpText(*program.Find("set")->children()[0]));
  EXPECT_EQ(outcome.events, std::vector<std::string>{"hook:help"});

  // `get` exists but `foo` matches nothing below it, so the whole topic is unknown. The text goes
  // to `err` with the root's usage, yet the line doesn't count as failed.
  outcome = program.Run({"help", "get", "foo"});
  EXPECT_FALSE(outcome.failed);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "Unknown help topic `get foo`\n" + cli::UsageText(program.root()));

  // A topic that itself holds a backquote can't be put between backquotes, so the message changes
  // to double quotes.
  outcome = program.Run({"help", "a`b"});
  EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "Unknown help topic \"a`b\"");

  outcome = program.Run({"help"});
  EXPECT_EQ(outcome.out, cli::HelpText(program.root()));
}

TEST(CliExecute, CompletionEntryPointIsNeverAttached) {
  Program program;
  // Each candidate is printed with its description after a tab, and the directive follows on a
  // last line of its own. The hidden `secret` also starts with `se` but is left out.
  Program::Outcome outcome = program.Run({"__complete", "se"});
  EXPECT_TRUE(outcome.events.empty());
  EXPECT_EQ(outcome.out, "set\tset!\n:4\n");
  for (const auto& child : program.root().children()) EXPECT_NE(child.Name(), "__complete");
  EXPECT_EQ(cli::SuggestionsFor(program.root(), "__complete"), std::vector<std::string>{});
}

TEST(CliExecute, DynamicCompletion) {
  Program program;
  // `Complete` is called directly below, so the default commands that `Execute` would add have to
  // be attached first; the cases expect `completion` and `help`.
  cli::AddDefaultCommands(program.root());
  Command* deployment = program.Find("set")->children()[0].get();
  ASSERT_TRUE(deployment->RegisterFlagCompletion("environment", [] {
    return std::vector<std::string>{"test", "prod"};
  }));
  // Registering for a flag the command doesn't have is reported by the return value.
  EXPECT_FALSE(
      deployment->RegisterFlagCompletion("nope", [] { return std::vector<std::string>{}; }));

  // `words` are the finished words of the line and `current` is the one still being typed,
  // possibly empty. Flags already given are left out, so `--id 1` removes `--id` from the list. A
  // value typed after `=` comes back with its flag, as in `--environment=test`. Registered values
  // keep the order of the callback, `test` before `prod`, where names are sorted.
  struct Case {
    std::vector<std::string> words;
    std::string current;
    std::vector<std::string> values;
    int directive;
  } cases[] = {
      {{}, "c", {"completion", "config", "create"}, 4},
      {{"set"}, "", {"deployment"}, 4},  // aliases only when no real name matches
      {{"set"}, "deployments", {"deployments"}, 4},
      {{"set", "deployment"}, "--e", {"--environment"}, 4},
      {{"set", "deployment", "--id", "1"},
       "--",
       {"--environment", "--help", "--history-id", "--restore", "--rollback"},
       4},
      {{"set", "deployment"},
       "-",
       {"--environment", "--help", "--history-id", "--id", "--restore", "--rollback", "-e", "-h"},
       4},
      {{"set", "deployments", "-e"}, "", {"test", "prod"}, 4},
      {{"set", "deployment", "--environment"}, "p", {"prod"}, 4},
      {{"set", "deployment"}, "--environment=t", {"--environment=test"}, 4},
      {{"set", "deployment", "--id"}, "", {}, 4},  // an ID, not a file: no file names
      {{"help", "set"}, "d", {"deployment"}, 4},
      {{}, "sec", {}, 4},  // hidden
  };
  for (const Case& c : cases) {
    cli::Completions completions = cli::Complete(program.root(), c.words, c.current);
    std::vector<std::string> values;
    for (const cli::Candidate& candidate : completions.candidates)
      values.push_back(candidate.value);
    EXPECT_EQ(values, c.values) << ::testing::PrintToString(c.words) << " " << c.current;
    EXPECT_EQ(completions.directive, c.directive) << ::testing::PrintToString(c.words);
  }
}

TEST(CliSuggestions, EditDistance) {
  // One insertion turns `confg` into `config`, and case costs nothing. Against an empty word the
  // distance is the other word's length. `kitten` needs two replacements and one added letter.
  EXPECT_EQ(cli::EditDistance("confg", "config"), 1u);
  EXPECT_EQ(cli::EditDistance("GET", "get"), 0u);
  EXPECT_EQ(cli::EditDistance("", "abc"), 3u);
  EXPECT_EQ(cli::EditDistance("kitten", "sitting"), 3u);
}

}  // namespace
