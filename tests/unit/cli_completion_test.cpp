#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "cli/command.h"
#include "cli/completion.h"

namespace {

using cli::Command;

// Values offered for `--realm` come from outside the program (the platform, the account file).
const std::vector<std::string> kOutsideValues = {
    "plain",
    "x$(id>/tmp/pwned)",  // shell syntax: offered, the scripts quote it
    "with space",
    "caf\xc3\xa9",  // UTF-8: offered
    "esc\x1b[31m",  // C0
    "del\x7f",      // DEL
    "csi\xc2\x9b",  // C1 (U+009B)
    "bad\xff",      // not UTF-8
    "two\nlines",   // would be read as two candidates
    "tab\tdesc",    // would be read as a description
    ":4",           // would be read as the directive line
    "",             // nothing to insert
};

struct Tree {
  Tree() {
    root = std::make_unique<Command>("tool [command]", "A tool");
    auto use = std::make_unique<Command>("use", "Use \x1b]0;title\x07 a realm\xc2\x9b");
    use->Flags().String("realm", 'r', "", "the realm \x1b[2J");
    use->Run([](const cli::Invocation&) {});
    use->RegisterFlagCompletion("realm", [] { return kOutsideValues; });
    root->Add(std::move(use));
  }
  std::unique_ptr<Command> root;
};

std::vector<std::string> Values(const cli::Completions& completions) {
  std::vector<std::string> values;
  for (const cli::Candidate& candidate : completions.candidates) {
    values.push_back(candidate.value);
  }
  return values;
}

TEST(CliCompletion, OutsideValuesThatCannotBeTypedBackAreLeftOut) {
  const std::vector<std::string> offered = {"plain", "x$(id>/tmp/pwned)", "with space",
                                            "caf\xc3\xa9"};
  struct Case {
    std::vector<std::string> words;
    std::string current;
    std::vector<std::string> values;
  } cases[] = {
      {{"use", "--realm"}, "", offered},
      {{"use", "-r"}, "", offered},
      {{"use"},
       "--realm=",
       // Behind "--realm=" the empty value and the leading ":" no longer get in the way.
       {"--realm=plain", "--realm=x$(id>/tmp/pwned)", "--realm=with space", "--realm=caf\xc3\xa9",
        "--realm=:4", "--realm="}},
      {{"use", "-r"}, "x", {"x$(id>/tmp/pwned)"}},
      {{"use", "-r"}, "esc", {}},
      {{"use", "-r"}, "csi", {}},
      {{"use", "-r"}, "bad", {}},
      {{"use", "-r"}, "two", {}},
      {{"use", "-r"}, "tab", {}},
      {{"use", "-r"}, ":", {}},
  };
  for (const Case& c : cases) {
    Tree tree;
    EXPECT_EQ(Values(cli::Complete(*tree.root, c.words, c.current)), c.values)
        << ::testing::PrintToString(c.words) << " " << c.current;
  }
}

TEST(CliCompletion, DescriptionsAreShownWithTheirControlCharactersEscaped) {
  Tree tree;
  cli::Completions commands = cli::Complete(*tree.root, {}, "u");
  ASSERT_EQ(commands.candidates.size(), 1u);
  EXPECT_EQ(commands.candidates[0].description, "Use \\x1b]0;title\\a a realm\\u009b");
  cli::Completions flags = cli::Complete(*tree.root, {"use"}, "--r");
  ASSERT_EQ(flags.candidates.size(), 1u);
  EXPECT_EQ(flags.candidates[0].description, "the realm \\x1b[2J");
}

TEST(CliCompletion, EntryPointWritesOneLinePerSafeCandidate) {
  Tree tree;
  std::ostringstream out;
  cli::WriteCompletions(*tree.root, {"use", "-r", ""}, out);
  EXPECT_EQ(out.str(), "plain\nx$(id>/tmp/pwned)\nwith space\ncaf\xc3\xa9\n:4\n");
  std::ostringstream commands;
  cli::WriteCompletions(*tree.root, {"u"}, commands);
  EXPECT_EQ(commands.str(), "use\tUse \\x1b]0;title\\a a realm\\u009b\n:4\n");
}

}  // namespace
