#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

// True when `word` names a flag of `command` that takes its value from the next word: a long
// flag without "=" or a lone shorthand that is not boolean. An unknown flag counts as one.
bool TakesNextWordAsValue(Command& command, const std::string& word);

// The words of `args` that are not flags or flag values, up to "--".
std::vector<std::string> CommandWords(Command& command, const std::vector<std::string>& args);

// The child of `command` whose name or alias is `word`, or null.
Command* FindChild(Command& command, const std::string& word);

struct Found {
  Command* command;
  std::vector<std::string> args;  // the command line without the words that named commands
};

// Walks the command words from `root` downwards while they name children.
Found FindCommand(Command& root, std::vector<std::string> args);

}  // namespace cli
