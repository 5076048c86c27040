/*
 * Builds one small command tree, renders it as man pages and as Markdown pages, and compares the
 * result with exact fragments. Every test takes a fresh tree from Tree() and hands it to ManPages
 * or MarkdownPages; where page text matters, Page() picks one page by file name and Has() searches
 * it. The expected strings therefore depend on the names, texts and defaults set in Tree(), and a
 * change there has to be carried through to the tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/reference.h"

namespace cli {
namespace {

// A small tree with what a reference must get right: a persistent flag, aliases, a hidden
// command, defaults of every type, and help texts holding roff and Markdown control characters.
std::unique_ptr<Command> Tree() {
  // The first word of the usage text becomes the command's name: the expected pages are tool.1 and
  // tool.md, without "[options]".
  auto root = std::make_unique<Command>("tool [options]", "A tool");
  root->Version("2.0.0");
  // The empty default matters: the pages are expected to show no "(default: ...)" for this flag.
  root->PersistentFlags().String("profile", 'P', "", "profile to use");
  root->Run([](const Invocation&) {});
  // The root takes ownership, so the raw pointer is good only as long as the root lives.
  Command* group = root->AddAndGet(std::make_unique<Command>("get", "Get things"));
  group->Run([](const Invocation&) {});
  auto item = std::make_unique<Command>("item", "Get one item");
  item->Aliases({"items"});
  // Each piece serves one expectation: a leading dot or quote would be a roff request, the
  // backslash and the two UTF-8 bytes of U+00E9 need escapes, the indented paragraph must keep its
  // layout, and the stars and underscores would be Markdown emphasis.
  item->Long(
      ".starts with a dot\n'and a quote\nback\\slash and caf\xc3\xa9\n\n"
      "  laid out by hand\n\nsecond *paragraph* with under_scores");
  item->Flags().String("environment", 'e', "test", "the environment");
  // With '\0' the flag has no short form, and the line break inside the help text must come out as
  // a space.
  item->Flags().Int("limit", '\0', 20, "how many\nat most");
  item->Flags().Bool("all", 'a', false, "every item");
  item->Run([](const Invocation&) {});
  group->Add(std::move(item));
  auto secret = std::make_unique<Command>("secret", "Hidden");
  secret->Hidden();
  secret->Run([](const Invocation&) {});
  group->Add(std::move(secret));
  return root;
}

// Returns a reference into `pages`. Callers pass a temporary vector, so they have to copy the text
// within the same expression, as the tests below do.
const ReferencePage& Page(const std::vector<ReferencePage>& pages, const std::string& name) {
  for (const ReferencePage& page : pages) {
    if (page.file_name == name) return page;
  }
  // Static, so that the returned reference stays valid after the call; ADD_FAILURE marks the test
  // as failed but lets it go on with this empty page.
  static const ReferencePage missing{"", ""};
  ADD_FAILURE() << "no page " << name;
  return missing;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CliReferenceTest, OnePagePerVisibleCommandParentsFirst) {
  auto root = Tree();
  std::vector<std::string> names;
  for (const ReferencePage& page : ManPages(*root)) names.push_back(page.file_name);
  // The whole list is compared, so both the order and the absence of a page for the hidden command
  // are checked.
  EXPECT_EQ(names, (std::vector<std::string>{"tool.1", "tool-get.1", "tool-get-item.1"}));
  names.clear();
  for (const ReferencePage& page : MarkdownPages(*root)) names.push_back(page.file_name);
  EXPECT_EQ(names, (std::vector<std::string>{"tool.md", "tool-get.md", "tool-get-item.md"}));
}

TEST(CliReferenceTest, ManPageSectionsAndEscapes) {
  auto root = Tree();
  std::string page = Page(ManPages(*root), "tool-get-item.1").text;

  // rfind with position 0 can match only at the very start, so a result of 0 means that the page
  // begins with this header.
  EXPECT_EQ(
      page.rfind(".TH \"TOOL\\-GET\\-ITEM\" \"1\" \"\" \"tool 2.0.0\" \"User Commands\"\n", 0), 0u)
      << page;
  EXPECT_TRUE(Has(page, ".SH NAME\ntool\\-get\\-item \\- Get one item\n"));
  EXPECT_TRUE(Has(page, ".SH SYNOPSIS\n.B tool get item [flags]\n"));
  // Text lines never start a request; backslashes and non-ASCII characters are escaped.
  EXPECT_TRUE(Has(page,
                  ".SH DESCRIPTION\n\\&.starts with a dot\n.br\n\\&'and a quote\n.br\n"
                  "back\\eslash and caf\\[u00E9]\n"))
      << page;
  EXPECT_TRUE(Has(page, ".PP\n.nf\n  laid out by hand\n.fi\n"));
  EXPECT_TRUE(Has(page, "Aliases: items.\n"));
  // The flags are not listed in the order they were added: --all comes before --environment. A
  // false default is left out, a string default is quoted.
  EXPECT_TRUE(Has(page,
                  ".SH OPTIONS\n.TP\n\\fB\\-a\\fR, \\fB\\-\\-all\\fR \\fIbool\\fR\nevery item\n"
                  ".TP\n\\fB\\-e\\fR, \\fB\\-\\-environment\\fR \\fIstring\\fR\n"
                  "the environment (default: \"test\")\n"))
      << page;
  EXPECT_TRUE(Has(page, "\\fB\\-\\-limit\\fR \\fIint\\fR\nhow many at most (default: 20)\n"));
  // The flag belongs to the root, two levels up, and is still listed here, in a section of its
  // own.
  EXPECT_TRUE(Has(page,
                  ".SH OPTIONS INHERITED FROM PARENT COMMANDS\n.TP\n"
                  "\\fB\\-P\\fR, \\fB\\-\\-profile\\fR \\fIstring\\fR\nprofile to use\n"));
  EXPECT_TRUE(Has(page, ".SH SEE ALSO\n.BR tool\\-get (1)\n"));
  // No line may consist of a lone dot, begin with a bare quote or be blank.
  for (const char* line : {"\n.\n", "\n'", "\n\n"}) {
    EXPECT_FALSE(Has(page, line)) << "stray line " << line;
  }
}

TEST(CliReferenceTest, ManPageOfAGroupListsItsVisibleCommands) {
  auto root = Tree();
  std::string page = Page(ManPages(*root), "tool-get.1").text;
  EXPECT_TRUE(Has(page, ".SH SYNOPSIS\n.B tool get [flags]\n.br\n.B tool get [command]\n"));
  // The closing ".SH" pins the end of the list: no other command may follow item.
  EXPECT_TRUE(Has(page, ".SH COMMANDS\n.TP\n.B item\nGet one item\n.SH"));
  EXPECT_FALSE(Has(page, "secret"));
  // The parent comes first, then the visible children.
  EXPECT_TRUE(Has(page, ".SH SEE ALSO\n.BR tool (1),\n.BR tool\\-get\\-item (1)\n"));
  std::string top = Page(ManPages(*root), "tool.1").text;
  // Tree() defines no such flag; the command library supplies it.
  EXPECT_TRUE(Has(top, "\\fB\\-v\\fR, \\fB\\-\\-version\\fR \\fIbool\\fR\nversion for tool\n"));
  // The root has no parent, so the section must be missing altogether.
  EXPECT_FALSE(Has(top, "INHERITED"));
}

TEST(CliReferenceTest, MarkdownPageMatchesTheManPage) {
  auto root = Tree();
  std::string page = Page(MarkdownPages(*root), "tool-get-item.md").text;
  EXPECT_EQ(page.rfind("# tool get item\n\nGet one item\n\n## Synopsis\n\n```\ntool get item "
                       "[flags]\n```\n",
                       0),
            0u)
      << page;
  // The indented paragraph goes into a fence, which keeps its spaces.
  EXPECT_TRUE(Has(page, "```text\n  laid out by hand\n```\n"));
  EXPECT_TRUE(Has(page, "second \\*paragraph\\* with under\\_scores\n"));
  EXPECT_TRUE(Has(page, "Aliases: `items`.\n"));
  EXPECT_TRUE(Has(page,
                  "## Options\n\n- `-a`, `--all` *bool*: every item\n"
                  "- `-e`, `--environment` *string*: the environment (default: `\"test\"`)\n"));
  EXPECT_TRUE(Has(page, "- `--limit` *int*: how many at most (default: `20`)\n"));
  EXPECT_TRUE(Has(page,
                  "## Options inherited from parent commands\n\n"
                  "- `-P`, `--profile` *string*: profile to use\n"));
  EXPECT_TRUE(Has(page, "## See also\n\n- [tool get](tool-get.md): Get things\n"));
  // The tail is 13 characters long, line break included. A second line break would shift the
  // window by one and fail the comparison.
  EXPECT_EQ(page.substr(page.size() - 13), ": Get things\n");  // one line break at the end
  std::string group = Page(MarkdownPages(*root), "tool-get.md").text;
  EXPECT_TRUE(Has(group, "## Commands\n\n- [tool get item](tool-get-item.md): Get one item\n\n"));
  EXPECT_FALSE(Has(group, "secret"));
}

}  // namespace
}  // namespace cli
