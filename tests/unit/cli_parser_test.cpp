/*
 * Checks how a command line is taken apart: `FindCommand` picks the command and returns the
 * remaining words, and `ParseCommandLine` turns such words into an `Invocation` holding flag
 * values and plain arguments. Most tests are tables, and the tables that parse or walk a line
 * build a fresh `Tree` for each row. The number and boolean parsers are also tested alone, and
 * their error text reappears inside the messages for invalid flag values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "cli/command.h"
#include "cli/flag_parser.h"
#include "cli/walk.h"

namespace {

using cli::Command;

// A root with one persistent flag and a child `show` with flags of every kind.
struct Tree {
  // `name` and `page` take a value while `all` and `output` are switches; the parsing and walking
  // tests depend on that difference. `inner` is there for the walk, where the same word can be a
  // flag's value or a command.
  Tree() {
    root = std::make_unique<Command>("tool", "A tool");
    root->PersistentFlags().String("region", 'r', "", "the region");
    auto show = std::make_unique<Command>("show", "Show things");
    show->Aliases({"display"});
    show->Flags().String("name", 'n', "", "a name");
    show->Flags().Int("page", 'p', 1, "a page");
    show->Flags().Bool("all", 'a', false, "everything");
    show->Flags().Bool("output", 'o', false, "JSON");
    show->Run([](const cli::Invocation&) {});
    child = root->AddAndGet(std::move(show));
    child->Add(std::make_unique<Command>("inner", "An inner command"));
  }
  std::unique_ptr<Command> root;
  // Points into the tree that `root` owns, so it is valid only as long as `root` is.
  Command* child = nullptr;
};

struct ParseCase {
  std::vector<std::string> args;
  std::string name;
  std::int64_t page;
  bool all;
  bool output;
  std::vector<std::string> words;
};

TEST(CliParser, AcceptsEveryFlagForm) {
  // A flag that takes a value accepts the next word even if it looks like a flag: `--name --all`
  // sets the name to `--all`. A switch takes a value only after `=`, so `--all false` turns it on
  // and leaves `false` as an argument. In `-aonx` the switches `a` and `o` are set and `n` takes
  // the rest, `x`. After `--` everything is an argument, a lone `-` is one too, and a repeated
  // flag keeps its last value.
  const ParseCase cases[] = {
      {{"--name", "x"}, "x", 1, false, false, {}},
      {{"--name=x"}, "x", 1, false, false, {}},
      {{"--name="}, "", 1, false, false, {}},
      {{"-n", "x"}, "x", 1, false, false, {}},
      {{"-nx"}, "x", 1, false, false, {}},
      {{"-n=x"}, "x", 1, false, false, {}},
      {{"-n", "-x"}, "-x", 1, false, false, {}},
      {{"--name", "--all"}, "--all", 1, false, false, {}},
      {{"-ao"}, "", 1, true, true, {}},
      {{"-aonx"}, "x", 1, true, true, {}},
      {{"-ap", "7"}, "", 7, true, false, {}},
      {{"--all", "false"}, "", 1, true, false, {"false"}},
      {{"--all=false"}, "", 1, false, false, {}},
      {{"-a=false", "-o=T"}, "", 1, false, true, {}},
      {{"w1", "--", "--name", "x", "-a"}, "", 1, false, false, {"w1", "--name", "x", "-a"}},
      {{"-", "w"}, "", 1, false, false, {"-", "w"}},
      {{"--name", "a", "--name", "b"}, "b", 1, false, false, {}},
  };
  for (const ParseCase& c : cases) {
    Tree tree;
    auto run = cli::ParseCommandLine(*tree.child, c.args);
    ASSERT_TRUE(run.ok()) << ::testing::PrintToString(c.args) << ": " << run.error().message();
    EXPECT_EQ(run->GetString("name"), c.name) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run->GetInt("page"), c.page) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run->GetBool("all"), c.all) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run->GetBool("output"), c.output) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run->args(), c.words) << ::testing::PrintToString(c.args);
  }
}

TEST(CliParser, InheritedPersistentFlagAndChangedMark) {
  Tree tree;
  auto parsed = cli::ParseCommandLine(*tree.child, {"-r", "eu", "--name="});
  ASSERT_TRUE(parsed.ok());
  const cli::Invocation& run = *parsed;
  EXPECT_EQ(run.GetString("region"), "eu");
  EXPECT_TRUE(run.Changed("region"));
  EXPECT_TRUE(run.Changed("name"));  // named, even with an empty value
  EXPECT_FALSE(run.Changed("page"));
  // Asking for an undeclared flag is a programming mistake, not a user error, so it throws instead
  // of returning a result.
  EXPECT_THROW((void)run.GetString("nope"), std::logic_error);
}

TEST(CliParser, BooleanValues) {
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    EXPECT_TRUE(*cli::ParseBoolValue(yes)) << yes;
  }
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False"}) {
    EXPECT_FALSE(*cli::ParseBoolValue(no)) << no;
  }
  // Only the listed spellings count: mixed case such as `tRUE`, surrounding space and the empty
  // string are errors, not false.
  for (const char* bad : {"", "yes", "tRUE", "2", " true"}) {
    EXPECT_FALSE(cli::ParseBoolValue(bad).ok()) << bad;
  }
}

TEST(CliParser, IntegerForms) {
  // The prefix selects the base, and a plain leading zero means octal: `017` is 8 + 7 = 15. The
  // sign comes before the prefix, as in `-0x10`. The smallest value has a magnitude one above the
  // largest positive one, so it can't be read as a positive `int64_t` and then negated.
  struct Case {
    const char* text;
    std::int64_t value;
  } ok[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", -16},
      {"0o17", 15},
      {"0O17", 15},
      {"017", 15},
      {"00", 0},
      {"0b101", 5},
      {"0B11", 3},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"0x7fffffffffffffff", INT64_MAX},
  };
  for (const Case& c : ok) {
    auto value = cli::ParseIntValue(c.text);
    ASSERT_TRUE(value.ok()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
  // `08` is a syntax error because 8 is no octal digit, and a prefix needs at least one digit
  // after it. Well-formed numbers that don't fit get a different message; the hexadecimal one is 2
  // to the power of 64, too big even for an unsigned 64-bit integer.
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"", "parsing \"\": invalid syntax"},
      {"abc", "parsing \"abc\": invalid syntax"},
      {"-", "parsing \"-\": invalid syntax"},
      {"+-1", "parsing \"+-1\": invalid syntax"},
      {"08", "parsing \"08\": invalid syntax"},
      {"0x", "parsing \"0x\": invalid syntax"},
      {"0b2", "parsing \"0b2\": invalid syntax"},
      {"1.5", "parsing \"1.5\": invalid syntax"},
      {" 1", "parsing \" 1\": invalid syntax"},
      {"1_000", "parsing \"1_000\": invalid syntax"},
      {"9223372036854775808", "parsing \"9223372036854775808\": value out of range"},
      {"-9223372036854775809", "parsing \"-9223372036854775809\": value out of range"},
      {"0x10000000000000000", "parsing \"0x10000000000000000\": value out of range"},
  };
  for (const Bad& c : bad) {
    auto value = cli::ParseIntValue(c.text);
    ASSERT_FALSE(value.ok()) << c.text;
    EXPECT_EQ(value.error().message(), c.message);
  }
}

TEST(CliParser, ErrorMessages) {
  // In a group of shorthands the message shows what is left from the failing letter on: in `-axo`
  // the `a` is accepted, so the text says `-xo`. An unknown long flag is named without its
  // `=value`. An invalid value names both forms of the flag, whichever one was typed.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--nope"}, "unknown flag: --nope"},
      {{"--nope=1"}, "unknown flag: --nope"},
      {{"-x"}, "unknown shorthand flag: 'x' in -x"},
      {{"-axo"}, "unknown shorthand flag: 'x' in -xo"},
      {{"--name"}, "flag needs an argument: --name"},
      {{"-n"}, "flag needs an argument: 'n' in -n"},
      {{"-an"}, "flag needs an argument: 'n' in -n"},
      {{"--page", "abc"},
       "invalid argument \"abc\" for \"-p, --page\" flag: parsing \"abc\": invalid "
       "syntax"},
      {{"-p0x"}, "invalid argument \"0x\" for \"-p, --page\" flag: parsing \"0x\": invalid syntax"},
      {{"--all=yes"},
       "invalid argument \"yes\" for \"-a, --all\" flag: parsing \"yes\": invalid "
       "syntax"},
      {{"---name"}, "bad flag syntax: ---name"},
      {{"--=x"}, "bad flag syntax: --=x"},
  };
  for (const auto& [args, message] : cases) {
    Tree tree;
    auto words = cli::ParseCommandLine(*tree.child, args);
    ASSERT_FALSE(words.ok()) << ::testing::PrintToString(args);
    EXPECT_EQ(words.error().message(), message);
  }
}

// A word of the command line is echoed with its control characters and invalid bytes as the
// visible escapes of %q, never raw to the terminal.
TEST(CliParser, ErrorMessagesEscapeWhatTheWordHolds) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--\x1b[31mred"}, "unknown flag: --\\x1b[31mred"},
      {{"--\xc2\x9b"
        "31mred=1"},
       "unknown flag: --\\u009b31mred"},
      {{"--r\xff"
        "d"},
       "unknown flag: --r\\xffd"},
      {{"---\x1b[31m"}, "bad flag syntax: ---\\x1b[31m"},
      {{"--=\xc2\x9b"}, "bad flag syntax: --=\\u009b"},
      {{"-x\x1b[31m"}, "unknown shorthand flag: 'x' in -x\\x1b[31m"},
      {{"-\x1b[31m"}, "unknown shorthand flag: '\\x1b' in -\\x1b[31m"},
      {{"-a\xff"}, "unknown shorthand flag: '\xc3\xbf' in -\\xff"},
      {{"-ax\xc2\x9b"}, "unknown shorthand flag: 'x' in -x\\u009b"},
  };
  for (const auto& [args, message] : cases) {
    Tree tree;
    auto words = cli::ParseCommandLine(*tree.child, args);
    ASSERT_FALSE(words.ok()) << ::testing::PrintToString(args);
    EXPECT_EQ(words.error().message(), message);
  }
}

// The values of a line belong to that line: the declaration keeps its defaults, so lines parsed
// one after the other against the same command never see each other's values.
TEST(CliParser, EachLineKeepsItsOwnValues) {
  Tree tree;
  // Both results are kept alive together and read only after the second parse, so values stored in
  // the shared command would show up as a mix.
  auto first = cli::ParseCommandLine(*tree.child, {"-n", "x", "-p", "3", "-a", "-r", "eu", "w"});
  auto second = cli::ParseCommandLine(*tree.child, {"--output"});
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(first->GetString("name"), "x");
  EXPECT_EQ(first->GetInt("page"), 3);
  EXPECT_TRUE(first->GetBool("all"));
  EXPECT_FALSE(first->GetBool("output"));
  EXPECT_EQ(first->GetString("region"), "eu");
  EXPECT_EQ(first->args(), std::vector<std::string>{"w"});

  EXPECT_EQ(second->GetString("name"), "");
  EXPECT_FALSE(second->Changed("name"));
  EXPECT_EQ(second->GetInt("page"), 1);
  // An integer flag can also be read as text.
  EXPECT_EQ(second->GetString("page"), "1");
  EXPECT_FALSE(second->GetBool("all"));
  EXPECT_TRUE(second->GetBool("output"));
  EXPECT_EQ(second->GetString("region"), "");
  EXPECT_TRUE(second->args().empty());

  // A line that names nothing: every flag at its declared default.
  cli::Invocation nothing(*tree.child);
  EXPECT_EQ(nothing.GetInt("page"), 1);
  EXPECT_FALSE(nothing.Changed("page"));
  // After two parsed lines the declaration still holds its own default, not the 3 from the first
  // line.
  EXPECT_EQ(tree.child->Flags().Find("page")->default_text, "1");
}

TEST(CliParser, LongFlagWithoutShorthandIsNamedAlone) {
  Command command("x", "x");
  command.Flags().Int("size", '\0', 10, "page size");
  auto words = cli::ParseCommandLine(command, {"--size", "big"});
  ASSERT_FALSE(words.ok());
  EXPECT_EQ(words.error().message(),
            "invalid argument \"big\" for \"--size\" flag: parsing \"big\": invalid syntax");
}

TEST(CliParser, CommandWalkSkipsFlagValues) {
  // The walk has to know which flags take a value: in `show -n inner` the last word is the name,
  // while in `show -a inner` it is the command. An unknown flag is treated as taking the next
  // word, so `--unknown show` stays at the root. `--` or a word that matches no child ends the
  // walk. `rest` is the line without the command words, in its original order.
  struct Case {
    std::vector<std::string> args;
    std::string found;
    std::vector<std::string> rest;
  } cases[] = {
      {{"show", "-n", "inner"}, "show", {"-n", "inner"}},
      {{"show", "--name", "inner"}, "show", {"--name", "inner"}},
      {{"show", "--name=inner", "inner"}, "inner", {"--name=inner"}},
      {{"show", "-a", "inner"}, "inner", {"-a"}},
      {{"-r", "show", "show"}, "show", {"-r", "show"}},
      {{"display", "inner", "x"}, "inner", {"x"}},
      {{"show", "--", "inner"}, "show", {"--", "inner"}},
      {{"--unknown", "show"}, "tool", {"--unknown", "show"}},
      {{"other", "show"}, "tool", {"other", "show"}},
  };
  for (const auto& c : cases) {
    Tree tree;
    // The walk itself reports no error for unknown flags or words; they stay in `args`. The
    // command it returns belongs to `tree`.
    cli::Found found = cli::FindCommand(*tree.root, c.args);
    EXPECT_EQ(found.command->Name(), c.found) << ::testing::PrintToString(c.args);
    EXPECT_EQ(found.args, c.rest) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
