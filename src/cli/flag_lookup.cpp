#include "cli/flag_lookup.h"

namespace cli {
namespace {

bool Contains(const std::vector<Flag*>& flags, const std::string& name) {
  for (const Flag* flag : flags) {
    if (flag->name == name) return true;
  }
  return false;
}

void AppendUnshadowed(std::vector<Flag*>& flags, const FlagSet& set) {
  for (const auto& flag : set.all()) {
    if (!Contains(flags, flag->name)) flags.push_back(flag.get());
  }
}

}  // namespace

std::vector<Flag*> OwnFlags(Command& command) {
  std::vector<Flag*> flags;
  AppendUnshadowed(flags, command.Flags());
  AppendUnshadowed(flags, command.PersistentFlags());
  return flags;
}

std::vector<Flag*> InheritedFlags(Command& command) {
  std::vector<Flag*> own = OwnFlags(command);
  std::vector<Flag*> inherited;
  for (Command* ancestor = command.parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
    for (const auto& flag : ancestor->PersistentFlags().all()) {
      if (!Contains(own, flag->name) && !Contains(inherited, flag->name)) {
        inherited.push_back(flag.get());
      }
    }
  }
  return inherited;
}

std::vector<Flag*> AcceptedFlags(Command& command) {
  std::vector<Flag*> flags = OwnFlags(command);
  for (Flag* flag : InheritedFlags(command)) flags.push_back(flag);
  return flags;
}

Flag* FindFlag(Command& command, std::string_view name) {
  for (Flag* flag : AcceptedFlags(command)) {
    if (flag->name == name) return flag;
  }
  return nullptr;
}

Flag* FindShorthandFlag(Command& command, char shorthand) {
  if (shorthand == '\0') return nullptr;
  for (Flag* flag : AcceptedFlags(command)) {
    if (flag->shorthand == shorthand) return flag;
  }
  return nullptr;
}

}  // namespace cli
