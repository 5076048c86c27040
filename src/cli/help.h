#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

// The value type of a flag as help shows it: "string", "int" or "bool".
std::string FlagTypeName(FlagType type);
// The default of a flag as help shows it ("test" in double quotes, 5, true), or "" when it is the
// type's zero value.
std::string FlagDefaultText(const Flag& flag);

// The full use line: command path, argument synopsis, and " [flags]" when the command has flags.
std::string UseLine(Command& command);

// The flag lines of a help section: sorted by name, usage texts aligned in one column.
std::string FlagUsages(std::vector<const Flag*> flags);

// The usage text (sections "Usage:" to the closing "Use ..." line), ending with a line break.
std::string UsageText(Command& command);

// The help text: long help (or short help) without trailing white space, an empty line, then the
// usage text when the command has a handler or subcommands.
std::string HelpText(Command& command);

// Visible subcommands, sorted by name (the root's `help` counts as visible for listings).
std::vector<const Subcommand*> ListedChildren(Command& command);

}  // namespace cli
