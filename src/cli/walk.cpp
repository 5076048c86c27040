/*
 * Works out which command a command line addresses and which arguments remain for it. FindCommand
 * goes down one level at a time: CommandWords lists the candidates, FindChild matches the first,
 * and WithoutCommandWord removes it from the arguments. The walk ends when no words are left or
 * the first one names no child, and that word then stays in the arguments.
 */
#include "cli/walk.h"

#include "cli/flag_lookup.h"

namespace cli {

bool TakesNextWordAsValue(Command& command, const std::string& word) {
  if (word.size() < 2 || word[0] != '-' || word.find('=') != std::string::npos) return false;
  const Flag* flag = nullptr;
  if (word[1] == '-') {
    if (word.size() == 2) return false;
    flag = FindFlag(command, std::string_view(word).substr(2));
  } else if (word.size() == 2) {
    flag = FindShorthandFlag(command, word[1]);
  } else {
    return false;
  }
  // An unknown flag also claims the next word, so a possible value is not mistaken for a command.
  return flag == nullptr || flag->type != FlagType::kBool;
}

std::vector<std::string> CommandWords(Command& command, const std::vector<std::string>& args) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (TakesNextWordAsValue(command, arg)) {
      ++i;
      continue;
    }
    if (!arg.empty() && arg[0] != '-') words.push_back(arg);
  }
  return words;
}

Command* FindChild(Command& command, const std::string& word) {
  for (const Subcommand& child : command.children()) {
    if (child.Answers(word)) return child.get();
  }
  return nullptr;
}

namespace {

// `args` without the first occurrence of `word` as a command word.
std::vector<std::string> WithoutCommandWord(Command& command, std::vector<std::string> args,
                                            const std::string& word) {
  // This scan must skip the same words as CommandWords. In "-n get get", where n takes a value,
  // the second "get" is erased and the value stays.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (TakesNextWordAsValue(command, arg)) {
      ++i;
      continue;
    }
    if (arg == word) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  return args;
}

}  // namespace

Found FindCommand(Command& root, std::vector<std::string> args) {
  Command* current = &root;
  while (true) {
    // Recomputed at each level, because which words count as flag values depends on the current
    // command.
    std::vector<std::string> words = CommandWords(*current, args);
    if (words.empty()) break;
    Command* child = FindChild(*current, words.front());
    if (child == nullptr) break;
    args = WithoutCommandWord(*current, std::move(args), words.front());
    current = child;
  }
  return Found{current, std::move(args)};
}

}  // namespace cli
