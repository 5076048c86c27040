#pragma once

#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

// The flags a command declares itself (local, then persistent), in declaration order.
std::vector<Flag*> OwnFlags(Command& command);
// The persistent flags of the command's ancestors, nearest first, without those that a nearer
// flag of the same name shadows.
std::vector<Flag*> InheritedFlags(Command& command);
// Own flags then inherited flags: everything the command line of this command may name.
std::vector<Flag*> AcceptedFlags(Command& command);

Flag* FindFlag(Command& command, std::string_view name);
Flag* FindShorthandFlag(Command& command, char shorthand);

}  // namespace cli
