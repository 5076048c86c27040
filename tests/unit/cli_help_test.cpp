/*
 * Compares the complete help and usage texts of hand-built command trees, character by character.
 * Nothing is executed: the text depends only on how a command is declared and where it hangs in
 * the tree, since the parent links supply the full command path and the inherited flags. The empty
 * handlers matter all the same, because a command gets its `[flags]` usage line only if it can
 * run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cli/command.h"
#include "cli/help.h"

namespace {

using cli::Command;

// A root without a handler. Its long text ends in spaces and blank lines to show that help trims
// them, and its version brings in the `-v, --version` flag.
std::unique_ptr<Command> Root() {
  auto root = std::make_unique<Command>("tool [options]", "A tool");
  root->Long("A tool.\n\nIt does things.   \n\n");
  root->Version("2.0");
  return root;
}

TEST(CliHelp, FlagColumnsDefaultsAndSorting) {
  Command command("list", "List");
  // Declared out of order, because the listing sorts by long name. The widest entry, `--with-quote
  // string`, ends at column 25 and three spaces follow, so every description starts after 28
  // characters. Defaults of 0 and false are left out, while 1 and true are shown; string defaults
  // are quoted with inner quotes escaped.
  command.PersistentFlags().String("zone", 'z', "eu-1", "the zone");
  command.PersistentFlags().Int("page", 'p', 1, "page number");
  command.PersistentFlags().Int("size", '\0', 0, "page size");
  command.PersistentFlags().Bool("archived", 'a', false, "archived too");
  command.PersistentFlags().Bool("wide", '\0', true, "wide rows");
  command.PersistentFlags().String("with-quote", '\0', "say \"hi\"", "a quoted default");
  command.Run([](const cli::Invocation&) {});
  EXPECT_EQ(cli::HelpText(command),
            "List\n"
            "\n"
            "Usage:\n"
            "  list [flags]\n"
            "\n"
            "Flags:\n"
            "  -a, --archived            archived too\n"
            "  -h, --help                help for list\n"
            "  -p, --page int            page number (default 1)\n"
            "      --size int            page size\n"
            "      --wide                wide rows (default true)\n"
            "      --with-quote string   a quoted default (default \"say \\\"hi\\\"\")\n"
            "  -z, --zone string         the zone (default \"eu-1\")\n");
}

TEST(CliHelp, MultiLineUsageStaysInItsColumn) {
  cli::FlagSet set;
  set.String("name", 'n', "", "first line\nsecond line");
  // The list only points at the flag, which `set` owns, so `set` has to outlive it. The left part
  // takes 19 characters plus 3 spaces, so the second line is indented by 22.
  std::vector<const cli::Flag*> flags{set.Find("name")};
  EXPECT_EQ(cli::FlagUsages(flags),
            "  -n, --name string   first line\n"
            "                      second line\n");
}

TEST(CliHelp, RootWithGroupsAliasesAndGlobalFlags) {
  auto root = Root();
  root->PersistentFlags().Bool("verbose", '\0', false, "talk more");
  auto group = std::make_unique<Command>("get", "Get resources");
  group->Run([](const cli::Invocation&) {});
  auto leaf = std::make_unique<Command>("deployment", "Get deployments");
  leaf->Aliases({"deployments", "dep"});
  leaf->Run([](const cli::Invocation&) {});
  // The name has 22 characters, so in the list under `get` the descriptions start 23 characters
  // after the indent, although this command isn't shown.
  auto hidden = std::make_unique<Command>("realm-with-a-long-name", "Hidden one");
  hidden->Hidden().Run([](const cli::Invocation&) {});
  // The moved-from pointers are empty from here on, so the rest of the test works with the raw
  // pointers that `AddAndGet` returns; the tree owns the commands.
  Command* get = root->AddAndGet(std::move(group));
  Command* deployment = get->AddAndGet(std::move(leaf));
  get->Add(std::move(hidden));
  // Added by hand, since rendering help doesn't attach the default commands.
  root->Add(std::make_unique<Command>("help", "Help about any command"));

  // Children padded to the longest child name, hidden children counted but not listed;
  // the root lists `help`.
  EXPECT_EQ(cli::HelpText(*root),
            "A tool.\n"
            "\n"
            "It does things.\n"
            "\n"
            "Usage:\n"
            "  tool [command]\n"
            "\n"
            "Available Commands:\n"
            "  get  Get resources\n"
            "  help Help about any command\n"
            "\n"
            "Flags:\n"
            "  -h, --help      help for tool\n"
            "      --verbose   talk more\n"
            "  -v, --version   version for tool\n"
            "\n"
            "Use \"tool [command] --help\" for more information about a command.\n");
  // `get` has both a handler and children, so it gets both usage lines. The root's persistent flag
  // moves to the global section, but the root's version flag isn't inherited.
  EXPECT_EQ(cli::UsageText(*get),
            "Usage:\n"
            "  tool get [flags]\n"
            "  tool get [command]\n"
            "\n"
            "Available Commands:\n"
            "  deployment             Get deployments\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for get\n"
            "\n"
            "Global Flags:\n"
            "      --verbose   talk more\n"
            "\n"
            "Use \"tool get [command] --help\" for more information about a command.\n");
  // A command without children has neither a command list nor the closing hint.
  EXPECT_EQ(cli::UsageText(*deployment),
            "Usage:\n"
            "  tool get deployment [flags]\n"
            "\n"
            "Aliases:\n"
            "  deployment, deployments, dep\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for deployment\n"
            "\n"
            "Global Flags:\n"
            "      --verbose   talk more\n");
}

TEST(CliHelp, LocalFlagShadowsInheritedOne) {
  auto root = Root();
  root->PersistentFlags().String("output", 'o', "", "root output");
  Command* child = root->AddAndGet(std::make_unique<Command>("child", "Child"));
  // The same long name without a shorthand. The child's flag replaces the inherited one
  // completely: `-o` disappears, and with nothing else inherited the global section is dropped
  // too.
  child->Flags().Bool("output", '\0', false, "child output");
  child->Run([](const cli::Invocation&) {});
  EXPECT_EQ(cli::UsageText(*child),
            "Usage:\n"
            "  tool child [flags]\n"
            "\n"
            "Flags:\n"
            "  -h, --help     help for child\n"
            "      --output   child output\n");
}

TEST(CliHelp, ShortHelpWhenNoLongHelpAndNoUsageWithoutHandler) {
  // With no handler and no children there is no usage to print, so the help is just the short
  // text, trimmed, and a blank line.
  Command lone("lone", "Only a short help   ");
  EXPECT_EQ(cli::HelpText(lone), "Only a short help\n\n");
}

}  // namespace
