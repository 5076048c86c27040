/*
 * Builds the help and usage texts of a command as strings. HelpText puts the long or short help
 * ahead of UsageText, which assembles the use lines, aliases, subcommand list and the own and
 * inherited flag sections. Subcommands are chosen by a recursive availability test, and both flag
 * sections go through FlagUsages for their layout. Nothing is printed here; the caller gets the
 * text.
 */
#include "cli/help.h"

#include <algorithm>

#include "cli/flag_lookup.h"
#include "util/strings.h"

namespace cli {
namespace {

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string TrimTrailingWhiteSpace(std::string text) {
  while (!text.empty() && IsWhiteSpace(text.back())) text.pop_back();
  return text;
}

// Declared ahead because it and IsAvailable call each other: a group that cannot run itself counts
// as available when some path of unhidden commands below it ends in a runnable one.
bool HasAvailableChildren(const Command& command);

// A runnable or parent command that is not hidden and is not the root's `help`.
bool IsAvailable(const Subcommand& child, const Command& parent) {
  if (child.hidden()) return false;
  // With `help` left out, a root whose only subcommand is `help` counts as having no commands;
  // ListedChildren adds it back for display.
  if (parent.parent() == nullptr && child.Name() == "help") return false;
  if (child.Runnable()) return true;
  return HasAvailableChildren(*child);
}

bool HasAvailableChildren(const Command& command) {
  for (const Subcommand& child : command.children()) {
    if (IsAvailable(child, command)) return true;
  }
  return false;
}

}  // namespace

std::string UseLine(Command& command) {
  std::string line = command.parent() != nullptr
                         ? command.parent()->CommandPath() + " " + command.use()
                         : command.use();
  // Inherited flags count too, and a synopsis that already places "[flags]" is not given a second
  // one.
  if (!AcceptedFlags(command).empty() && line.find("[flags]") == std::string::npos) {
    line += " [flags]";
  }
  return line;
}

std::string FlagTypeName(FlagType type) {
  switch (type) {
    case FlagType::kString:
      return "string";
    case FlagType::kInt:
      return "int";
    case FlagType::kBool:
      return "bool";
  }
  return "";
}

std::string FlagDefaultText(const Flag& flag) {
  switch (flag.type) {
    case FlagType::kString:
      if (flag.default_text.empty()) return "";
      return lumetra::util::Quote(flag.default_text);
    case FlagType::kInt:
      if (flag.default_text == "0") return "";
      return flag.default_text;
    case FlagType::kBool:
      if (flag.default_text != "true") return "";
      return "true";
  }
  return "";
}

std::vector<const Subcommand*> ListedChildren(Command& command) {
  std::vector<const Subcommand*> listed;
  for (const Subcommand* child : command.SortedChildren()) {
    bool root_help = command.parent() == nullptr && child->Name() == "help";
    if (IsAvailable(*child, command) || root_help) listed.push_back(child);
  }
  return listed;
}

std::string FlagUsages(std::vector<const Flag*> flags) {
  std::stable_sort(flags.begin(), flags.end(),
                   [](const Flag* a, const Flag* b) { return a->name < b->name; });
  std::vector<std::string> left_parts;
  std::size_t widest = 0;
  for (const Flag* flag : flags) {
    // The six spaces stand in for the shorthand part, so long names line up with or without one.
    std::string left = flag->shorthand != '\0'
                           ? std::string("  -") + flag->shorthand + ", --" + flag->name
                           : "      --" + flag->name;
    std::string type = flag->type == FlagType::kBool ? "" : FlagTypeName(flag->type);
    if (!type.empty()) left += " " + type;
    widest = std::max(widest, left.size());
    left_parts.push_back(std::move(left));
  }
  std::string text;
  // One line break plus widest + 3 spaces. With "  -n, --name string" (19 characters) as the
  // widest, usage texts start after 22 characters, and a shorter "      --all" (11) is padded with
  // 11 spaces.
  std::string continuation(widest + 4, ' ');
  continuation[0] = '\n';
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const std::string& left = left_parts[i];
    text += left + std::string(widest + 3 - left.size(), ' ');
    // A usage text of several lines keeps its continuation lines in the usage column.
    text += lumetra::util::Join(lumetra::util::Split(flags[i]->usage, "\n"), continuation);
    std::string default_text = FlagDefaultText(*flags[i]);
    if (!default_text.empty()) text += " (default " + default_text + ")";
    text += "\n";
  }
  return text;
}

std::string UsageText(Command& command) {
  std::string text = "Usage:";
  bool has_children = HasAvailableChildren(command);
  if (command.Runnable()) text += "\n  " + UseLine(command);
  if (has_children) text += "\n  " + command.CommandPath() + " [command]";
  // Each optional section brings its own leading line breaks, so an omitted one leaves no gap.
  if (!command.aliases().empty()) {
    text += "\n\nAliases:\n  " + command.Name();
    for (const std::string& alias : command.aliases()) text += ", " + alias;
  }
  if (has_children) {
    std::size_t padding = 0;
    for (const Subcommand& child : command.children()) {
      // Measured over all children, hidden ones too, so the subtraction below cannot go negative
      // for a listed name.
      padding = std::max(padding, child.Name().size());
    }
    text += "\n\nAvailable Commands:";
    for (const Subcommand* child : ListedChildren(command)) {
      std::string_view name = child->Name();
      text += "\n  ";
      text += name;
      text.append(padding - name.size() + 1, ' ');
      text += child->short_help();
    }
  }
  std::vector<const Flag*> own = OwnFlags(command);
  // FlagUsages ends with a line break, trimmed here so that the next section's leading breaks give
  // exactly one empty line.
  if (!own.empty()) text += "\n\nFlags:\n" + TrimTrailingWhiteSpace(FlagUsages(own));
  std::vector<const Flag*> inherited = InheritedFlags(command);
  if (!inherited.empty()) {
    text += "\n\nGlobal Flags:\n" + TrimTrailingWhiteSpace(FlagUsages(inherited));
  }
  if (has_children) {
    text += "\n\nUse \"" + command.CommandPath() +
            " [command] --help\" for more information about a command.";
  }
  return text + "\n";
}

std::string HelpText(Command& command) {
  std::string text = TrimTrailingWhiteSpace(command.long_help().empty() ? command.short_help()
                                                                        : command.long_help());
  if (!text.empty()) text += "\n\n";
  // children() includes hidden subcommands, so a command that has only those still gets a usage
  // text.
  if (command.Runnable() || !command.children().empty()) text += UsageText(command);
  return text;
}

}  // namespace cli
