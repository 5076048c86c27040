/*
 * Renders a command tree as reference pages, in roff for man and in Markdown. DocumentedCommands
 * walks the tree depth first, and ManPages and MarkdownPages render one page per command found.
 * Both renderers share the steps for page names, visible children, flag order and paragraph
 * splitting, and differ in escaping and markup. Text is escaped piece by piece before markup is
 * added, so Roff and Markdown must be given raw text.
 */
#include "cli/reference.h"

#include <algorithm>
#include <cstdio>

#include "cli/flag_lookup.h"
#include "cli/help.h"
#include "util/strings.h"

namespace cli {
namespace {

using lumetra::util::Join;
using lumetra::util::Split;

// File names, page titles and cross references are all derived from this, so they stay in step:
// the path "app get item" gives "app-get-item".
std::string PageName(Command& command) {
  std::string name = command.CommandPath();
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

// Filters on the hidden mark alone, unlike ListedChildren in the help code, so a group with
// nothing runnable below it is still documented.
std::vector<Command*> VisibleChildren(Command& command) {
  std::vector<Command*> children;
  for (const Subcommand* child : command.SortedChildren()) {
    if (!child->hidden()) children.push_back(child->get());
  }
  return children;
}

std::vector<const Flag*> SortedByName(std::vector<const Flag*> flags) {
  std::stable_sort(flags.begin(), flags.end(),
                   [](const Flag* a, const Flag* b) { return a->name < b->name; });
  return flags;
}

// Preorder: a command is added before its children, and a hidden child is skipped together with
// its whole subtree.
void Collect(Command& command, std::vector<Command*>& into) {
  into.push_back(&command);
  for (Command* child : VisibleChildren(command)) Collect(*child, into);
}

std::string Description(Command& command) {
  const std::string& text =
      command.long_help().empty() ? command.short_help() : command.long_help();
  std::size_t first = text.find_first_not_of(" \t\r\n");
  std::size_t last = text.find_last_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  // Leading blank lines go; the indentation of the first kept line stays.
  first = text.rfind('\n', first);
  // For "\n  ab\n" the first visible character is at 3 and the break before it at 0, so the cut
  // starts at 1 and keeps "  ab"; IsLiteral depends on that indentation.
  first = first == std::string::npos ? 0 : first + 1;
  return text.substr(first, last + 1 - first);
}

// A usage text of several lines reads as one sentence in a reference.
std::string OneLine(const std::string& text) {
  return Join(Split(text, "\n"), " ");
}

// Paragraphs of a help text (separated by empty lines), each a list of lines.
std::vector<std::vector<std::string>> Paragraphs(const std::string& text) {
  // There is always a last paragraph to append to; a run of blank lines opens just one new one,
  // and an empty one left at the end is dropped below.
  std::vector<std::vector<std::string>> paragraphs(1);
  for (const std::string& line : Split(text, "\n")) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else {
      paragraphs.back().push_back(line);
    }
  }
  if (paragraphs.back().empty()) paragraphs.pop_back();
  return paragraphs;
}

// A paragraph laid out by hand (indented lines) or drawn (box-drawing and block characters, as
// in the banner): shown as written, never reflowed.
bool IsLiteral(const std::vector<std::string>& paragraph) {
  for (const std::string& line : paragraph) {
    // Reading line[0] relies on Paragraphs storing no blank lines. One indented line makes the
    // whole paragraph literal.
    if (line[0] == ' ' || line[0] == '\t') return true;
    for (std::size_t i = 0; i < line.size();) {
      lumetra::util::DecodedRune rune = lumetra::util::DecodeRune(line, i);
      if (rune.value >= 0x2500 && rune.value <= 0x25FF) return true;
      i += rune.length;
    }
  }
  return false;
}

// ---- roff

// Text for a roff input line: backslashes, hyphens and non-ASCII characters escaped, a break
// point after each "/", and a leading control character neutralised.
std::string Roff(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    lumetra::util::DecodedRune rune = lumetra::util::DecodeRune(text, i);
    if (rune.value >= 0x80) {
      // Room for the longest case: a 32-bit value of eight hex digits makes 12 characters plus the
      // terminator.
      char code[16];
      std::snprintf(code, sizeof code, "\\[u%04X]", static_cast<unsigned>(rune.value));
      out += code;
    } else if (text[i] == '\\') {
      out += "\\e";
    } else if (text[i] == '-') {
      out += "\\-";
    } else if (text[i] == '/') {
      out += "/\\:";  // a place to break a long path or address
    } else {
      out += text[i];
    }
    i += rune.length;
  }
  // roff takes a line starting with "." or "'" as a request; \& prints nothing but moves the
  // character off the first column. Only the start of the text is checked, so text of several
  // lines has to be split first.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string RoffFlagTerm(const Flag& flag) {
  std::string term;
  if (flag.shorthand != '\0') term += "\\fB\\-" + std::string(1, flag.shorthand) + "\\fR, ";
  term += "\\fB\\-\\-" + Roff(flag.name) + "\\fR \\fI" + FlagTypeName(flag.type) + "\\fR";
  return term;
}

std::string RoffFlags(const std::string& title, const std::vector<const Flag*>& flags) {
  if (flags.empty()) return "";
  std::string text = ".SH " + title + "\n";
  for (const Flag* flag : SortedByName(flags)) {
    // .TP takes the next line as the term and what follows as its indented body, so the term must
    // stay on a line of its own.
    text += ".TP\n" + RoffFlagTerm(*flag) + "\n" + Roff(OneLine(flag->usage));
    std::string default_text = FlagDefaultText(*flag);
    if (!default_text.empty()) text += " (default: " + Roff(default_text) + ")";
    text += "\n";
  }
  return text;
}

std::string RoffDescription(Command& command) {
  std::string text = ".SH DESCRIPTION\n";
  bool first = true;
  for (const auto& paragraph : Paragraphs(Description(command))) {
    if (!first) text += ".PP\n";
    first = false;
    if (IsLiteral(paragraph)) {
      text += ".nf\n";
      for (const std::string& line : paragraph) text += Roff(line) + "\n";
      text += ".fi\n";
    } else {
      // Lines are escaped before joining, so that the .br requests between them stay intact; .br
      // keeps each source line on a line of its own.
      text += Join(
                  [&] {
                    std::vector<std::string> lines;
                    for (const std::string& line : paragraph) lines.push_back(Roff(line));
                    return lines;
                  }(),
                  "\n.br\n") +
              "\n";
    }
  }
  return text;
}

std::string ManPage(Command& command) {
  Command& root = command.Root();
  // Uppercase first, escape second: uppercasing escaped text would also change the escapes, such
  // as \e into \E.
  std::string title = lumetra::util::ToUpper(PageName(command));
  std::string text = ".TH \"" + Roff(title) + "\" \"1\" \"\" \"" + Roff(root.Name()) + " " +
                     Roff(root.version()) + "\" \"User Commands\"\n";
  text += ".ad l\n.nh\n";  // ragged right, no hyphens: option names and addresses stay whole
  // The "name \- summary" form is what manual page indexers such as whatis read.
  text += ".SH NAME\n" + Roff(PageName(command)) + " \\- " + Roff(command.short_help()) + "\n";

  text += ".SH SYNOPSIS\n";
  std::vector<Command*> children = VisibleChildren(command);
  if (command.Runnable()) text += ".B " + Roff(UseLine(command)) + "\n";
  // A break is needed only between the two synopsis forms, when the command both runs and has
  // children.
  if (command.Runnable() && !children.empty()) text += ".br\n";
  if (!children.empty()) text += ".B " + Roff(command.CommandPath() + " [command]") + "\n";

  text += RoffDescription(command);
  if (!command.aliases().empty()) {
    text += ".PP\nAliases: " + Roff(Join(command.aliases(), ", ")) + ".\n";
  }
  if (!children.empty()) {
    text += ".SH COMMANDS\n";
    for (Command* child : children) {
      text += ".TP\n.B " + Roff(child->Name()) + "\n" + Roff(child->short_help()) + "\n";
    }
  }
  text += RoffFlags("OPTIONS", OwnFlags(command));
  text += RoffFlags("OPTIONS INHERITED FROM PARENT COMMANDS", InheritedFlags(command));

  std::vector<std::string> see_also;
  if (command.parent() != nullptr) see_also.push_back(PageName(*command.parent()));
  for (Command* child : children) see_also.push_back(PageName(*child));
  if (!see_also.empty()) {
    text += ".SH SEE ALSO\n";
    for (std::size_t i = 0; i < see_also.size(); ++i) {
      // .BR alternates bold and roman arguments: the page name is bold, and "(1)" with its comma
      // is roman.
      text += ".BR " + Roff(see_also[i]) + " (1)" + (i + 1 < see_also.size() ? "," : "") + "\n";
    }
  }
  return text;
}

// ---- Markdown

// Text safe inside a Markdown paragraph or table-free list item.
std::string Markdown(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The characters in this set are all ASCII, so the bytes of a multi-byte UTF-8 character pass
    // through unchanged.
    if (std::string_view("\\`*_[]<>|#").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Text in a code span is not escaped, as backslashes are literal there. A text with a backtick
// gets a double fence padded with spaces, which Markdown strips: a`b becomes `` a`b ``.
std::string Code(const std::string& text) {
  std::string fence = text.find('`') == std::string::npos ? "`" : "`` ";
  std::string close = fence == "`" ? "`" : " ``";
  return fence + text + close;
}

std::string MarkdownFlags(const std::string& title, const std::vector<const Flag*>& flags) {
  if (flags.empty()) return "";
  std::string text = "## " + title + "\n\n";
  for (const Flag* flag : SortedByName(flags)) {
    text += "- ";
    if (flag->shorthand != '\0') text += Code(std::string("-") + flag->shorthand) + ", ";
    text += Code("--" + flag->name) + " *" + FlagTypeName(flag->type) +
            "*: " + Markdown(OneLine(flag->usage));
    std::string default_text = FlagDefaultText(*flag);
    if (!default_text.empty()) text += " (default: " + Code(default_text) + ")";
    text += "\n";
  }
  return text + "\n";
}

std::string MarkdownPage(Command& command) {
  std::string text = "# " + command.CommandPath() + "\n\n" + Markdown(command.short_help()) +
                     "\n\n## Synopsis\n\n```\n";
  std::vector<Command*> children = VisibleChildren(command);
  if (command.Runnable()) text += UseLine(command) + "\n";
  if (!children.empty()) text += command.CommandPath() + " [command]\n";
  text += "```\n\n## Description\n\n";
  for (const auto& paragraph : Paragraphs(Description(command))) {
    if (IsLiteral(paragraph)) {
      text += "```text\n" + Join(paragraph, "\n") + "\n```\n\n";
    } else {
      std::vector<std::string> lines;
      for (const std::string& line : paragraph) lines.push_back(Markdown(line));
      // A backslash at the end of a line is a hard break, so the lines are not run together.
      text += Join(lines, "\\\n") + "\n\n";
    }
  }
  if (!command.aliases().empty()) {
    std::vector<std::string> aliases;
    for (const std::string& alias : command.aliases()) aliases.push_back(Code(alias));
    text += "Aliases: " + Join(aliases, ", ") + ".\n\n";
  }
  if (!children.empty()) {
    text += "## Commands\n\n";
    for (Command* child : children) {
      // The link target must match the file name that MarkdownPages gives the child's page.
      text += "- [" + Markdown(child->CommandPath()) + "](" + PageName(*child) +
              ".md): " + Markdown(child->short_help()) + "\n";
    }
    text += "\n";
  }
  text += MarkdownFlags("Options", OwnFlags(command));
  text += MarkdownFlags("Options inherited from parent commands", InheritedFlags(command));
  if (command.parent() != nullptr) {
    Command& parent = *command.parent();
    text += "## See also\n\n- [" + Markdown(parent.CommandPath()) + "](" + PageName(parent) +
            ".md): " + Markdown(parent.short_help()) + "\n\n";
  }
  // Each section above ends with two line breaks, so dropping one leaves a single break; a new
  // section has to end the same way.
  text.pop_back();  // one line break at the end
  return text;
}

}  // namespace

std::vector<Command*> DocumentedCommands(Command& root) {
  std::vector<Command*> commands;
  Collect(root, commands);
  return commands;
}

std::vector<ReferencePage> ManPages(Command& root) {
  std::vector<ReferencePage> pages;
  for (Command* command : DocumentedCommands(root)) {
    // The extension is the manual section, matching the "1" in the .TH line.
    pages.push_back({PageName(*command) + ".1", ManPage(*command)});
  }
  return pages;
}

std::vector<ReferencePage> MarkdownPages(Command& root) {
  std::vector<ReferencePage> pages;
  for (Command* command : DocumentedCommands(root)) {
    pages.push_back({PageName(*command) + ".md", MarkdownPage(*command)});
  }
  return pages;
}

}  // namespace cli
