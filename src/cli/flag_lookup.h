#pragma once

#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

// The flags a command declares itself (local, then persistent), in declaration order.
std::vector<const Flag*> OwnFlags(const Command& command);
// The persistent flags of the command's ancestors, nearest first, without those that a nearer
// flag of the same name shadows.
std::vector<const Flag*> InheritedFlags(const Command& command);
// Own flags then inherited flags: everything the command line of this command may name.
std::vector<const Flag*> AcceptedFlags(const Command& command);

const Flag* FindFlag(const Command& command, std::string_view name);
const Flag* FindShorthandFlag(const Command& command, char shorthand);

}  // namespace cli
