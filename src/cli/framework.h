#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/command.h"
#include "util/error.h"

namespace cli {

// The framework's run of one command line; the friend of Command that sees its declarations.
class Framework {
 public:
  static lumetra::MaybeError Execute(Command& root, const std::vector<std::string>& args,
                                     std::ostream& out, std::ostream& err);

  // The required-flag check, then the flag groups: required together, one required, mutually
  // exclusive; within a kind in ascending byte order of the group text. A flag counts as set when
  // the line names it.
  static lumetra::MaybeError CheckRequiredFlags(const Invocation& line);
  static lumetra::MaybeError CheckFlagGroups(const Invocation& line);

 private:
  static const Hook* StartupHook(const Command& command);
};

// Adds `help` and `completion` (with its four shells) to the root, once.
void AddDefaultCommands(Command& root);

}  // namespace cli
