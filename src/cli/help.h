#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

// The flag lines of a help section: sorted by name, usage texts aligned in one column.
std::string FlagUsages(std::vector<Flag*> flags);

// The usage text (sections "Usage:" to the closing "Use ..." line), ending with a line break.
std::string UsageText(Command& command);

// The help text: long help (or short help) without trailing white space, an empty line, then the
// usage text when the command has a handler or subcommands.
std::string HelpText(Command& command);

// Visible subcommands, sorted by name (the root's `help` counts as visible for listings).
std::vector<Command*> ListedChildren(Command& command);

}  // namespace cli
