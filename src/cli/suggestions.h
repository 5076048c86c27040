#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

// Edit distance (insertions, deletions, substitutions), letter case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b);

// Visible children of `root` except `help` whose name is within an edit distance of 2 of `typed`
// or begins with it (letter case ignored), in the order they were attached.
std::vector<std::string> SuggestionsFor(Command& root, std::string_view typed);

// The "unknown command" message with its suggestion block.
std::string UnknownCommandMessage(Command& root, const std::string& word);

}  // namespace cli
