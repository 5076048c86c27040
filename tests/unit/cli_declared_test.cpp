/*
 * Checks that a command tree whose children are declared by entry and built on demand behaves like
 * one built in full. The helper class assembles the same tree either way and records which
 * definitions and handlers ran. The tests compare both over a list of command lines, check which
 * commands a line builds, and check that listings and self-lookups neither build too much nor
 * build twice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/suggestions.h"
#include "cli/walk.h"

namespace {

using cli::Command;
using cli::CommandEntry;

constexpr std::string_view kDeploymentAliases[] = {"deployments"};
constexpr CommandEntry kGet{.use = "get", .short_help = "Get resources"};
constexpr CommandEntry kDeployment{
    .use = "deployment", .short_help = "Get deployments", .aliases = kDeploymentAliases};
constexpr CommandEntry kRealm{.use = "realm", .short_help = "Get the realm", .hidden = true};
constexpr CommandEntry kVersion{.use = "version", .short_help = "Show the version"};

// The same small program built two ways: every command built at once (Add), or declared by its
// entry and built when a run first needs it (Declare). Both must answer every command line alike.
class Program {
 public:
  // The definitions and handlers capture this, and in the declared form they run after the
  // constructor, so a Program has to stay at its address while its tree is in use.
  explicit Program(bool declared) : declared_(declared) {
    root_ = std::make_unique<Command>("tool [command]", "A tool");
    root_->Version("2.0");
    // Covers commands built from entries; the other form makes the same call itself at the end of
    // Child.
    root_->OnBuilt([](Command& command) { OfferEnvironments(command); });
    Child(*root_, kGet, [this](Command& get) {
      get.Run([this](const cli::Invocation&) { events_.push_back("run:get"); });
      // Reached only when the definition of get runs, so in the declared form deployment and realm
      // are not even declared until get is built.
      Child(get, kDeployment, [this](Command& deployment) {
        deployment.Long("Lists the deployments of one environment.\n");
        deployment.Flags().String("environment", 'e', "test", "the environment");
        deployment.Flags().Bool("output", 'o', false, "return JSON");
        deployment.Run([this](const cli::Invocation& run) {
          events_.push_back("run:deployment:" + run.GetString("environment"));
        });
      });
      Child(get, kRealm, [this](Command& realm) {
        realm.Run([this](const cli::Invocation&) { events_.push_back("run:realm"); });
      });
    });
    Child(*root_, kVersion, [this](Command& version) {
      version.Run([this](const cli::Invocation&) { events_.push_back("run:version"); });
    });
  }

  struct Outcome {
    std::string message, out, err;
    std::vector<std::string> events;
    bool operator==(const Outcome&) const = default;
  };
  Outcome Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    lumetra::MaybeError error = root_->Execute(args, out, err);
    return {error ? error->message() : "", out.str(), err.str(), events_};
  }

  Command& root() { return *root_; }
  // Names of the program's own commands whose definitions have run, in order.
  const std::vector<std::string>& built() const { return built_; }

 private:
  // Called for commands without an environment flag too, such as version, so registering a
  // completion for a missing flag has to be accepted.
  static void OfferEnvironments(Command& command) {
    command.RegisterFlagCompletion("environment", [] {
      return std::vector<std::string>{"test", "prod"};
    });
  }

  void Child(Command& parent, const CommandEntry& entry, std::function<void(Command&)> define) {
    if (declared_) {
      // entry and define are captured by copy, because this lambda may run after Child has
      // returned and its parameters are gone. The name is recorded before define runs, and in this
      // form only.
      parent.Declare(entry, [this, entry, define](Command& command) {
        built_.emplace_back(entry.use);
        define(command);
      });
      return;
    }
    auto command = std::make_unique<Command>(entry);
    parent.Add(std::move(command));
    // Defined once attached, as a declared command is: its definition may walk to the root.
    define(*parent.children().back());
    OfferEnvironments(*parent.children().back());
  }

  bool declared_;
  std::unique_ptr<Command> root_;
  std::vector<std::string> built_;
  std::vector<std::string> events_;
};

TEST(CliDeclared, DeclaredCommandsAnswerLikeBuiltOnes) {
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"--help"},
      {"-v"},
      {"get"},
      {"get", "--help"},
      {"get", "deployments", "-e", "prod"},
      {"get", "deployment", "--help"},
      {"get", "deployment", "--bogus"},
      {"get", "realm"},
      {"help", "get", "deployment"},
      {"help", "get", "nothing"},
      {"gte"},
      {"versio"},
      {"completion", "--help"},
      {"completion", "bash"},
      {"__complete", ""},
      {"__complete", "get", ""},
      {"__complete", "get", "deploymentz"},
      {"__complete", "get", "deployments", ""},
      {"__complete", "get", "deployment", "--environment", ""},
      {"__complete", "help", "get", "d"},
  };
  for (const auto& line : lines) {
    // The program built at once is the reference, so no expected text is written out. Both are
    // fresh for each line, as handler records and built commands carry over between runs.
    Program built(false), declared(true);
    std::string shown;
    for (const std::string& word : line) shown += word + " ";
    EXPECT_EQ(declared.Run(line), built.Run(line)) << shown;
  }
}

TEST(CliDeclared, RunBuildsOnlyTheCommandsItWalks) {
  struct Case {
    std::vector<std::string> line;
    std::vector<std::string> built;
  };
  // Help for the root and the suggestion for "gte" need only the entries. Completing "d" under get
  // reads the entries of its children, but "-" needs the flags of deployment and so builds it. An
  // alias is recorded under the command's own name.
  const Case cases[] = {
      {{"--help"}, {}},
      {{"gte"}, {}},
      {{"version"}, {"version"}},
      {{"get", "--help"}, {"get"}},
      {{"get", "deployments", "-o"}, {"get", "deployment"}},
      {{"help", "get", "realm"}, {"get", "realm"}},
      {{"__complete", "get", "d"}, {"get"}},
      {{"__complete", "get", "deployment", "-"}, {"get", "deployment"}},
  };
  for (const Case& c : cases) {
    Program program(true);
    program.Run(c.line);
    EXPECT_EQ(program.built(), c.built) << (c.line.empty() ? "" : c.line.front());
  }
}

TEST(CliDeclared, ListingsReadEntriesWithoutBuilding) {
  Program program(true);
  std::vector<std::string> names;
  for (const cli::Subcommand* child : program.root().SortedChildren()) {
    names.emplace_back(child->Name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"get", "version"}));
  EXPECT_EQ(cli::SuggestionsFor(program.root(), "gt"), std::vector<std::string>{"get"});
  EXPECT_TRUE(program.built().empty());

  // Once built, the child answers from the command itself, with the same facts.
  const cli::Subcommand& get = program.root().children().front();
  // Dereferencing the child is what builds it; the later accesses have to give the same object
  // without running the definition again.
  Command& built = *get;
  EXPECT_EQ(program.built(), std::vector<std::string>{"get"});
  EXPECT_EQ(&built, get.get());
  EXPECT_EQ(built.parent(), &program.root());
  EXPECT_EQ(program.built(), std::vector<std::string>{"get"});
  const cli::Subcommand& deployment = built.children().front();
  EXPECT_TRUE(deployment.Answers("deployments"));
  EXPECT_FALSE(deployment.Answers("deploy"));
  // get() builds deployment, so the alias is asked for once from the entry and again from the
  // finished command.
  EXPECT_EQ(deployment.get()->aliases(), std::vector<std::string>{"deployments"});
  EXPECT_TRUE(deployment.Answers("deployments"));
  EXPECT_TRUE(built.children().back().hidden());
}

// A definition (or the root's hook) that finds its command again from the root meets the command
// being built, not a second copy.
TEST(CliDeclared, DefinitionFindsTheCommandItDefines) {
  Command root("tool", "A tool");
  int definitions = 0;
  const Command* found_by_definition = nullptr;
  const Command* found_by_hook = nullptr;
  // Both lookups happen while the command is still being built, so FindChild has to return the
  // unfinished object instead of starting the definition again, which would recurse.
  root.OnBuilt([&](Command&) { found_by_hook = cli::FindChild(root, "a"); });
  root.Declare({.use = "a", .short_help = "A"}, [&](Command&) {
    ++definitions;
    found_by_definition = cli::FindChild(root, "a");
  });
  Command* built = root.children().front().get();
  EXPECT_EQ(definitions, 1);
  EXPECT_EQ(found_by_definition, built);
  EXPECT_EQ(found_by_hook, built);
  EXPECT_EQ(root.children().front().get(), built);
  EXPECT_EQ(definitions, 1);
}

}  // namespace
