#include "cli/completion.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "cli/flag_lookup.h"
#include "cli/framework.h"
#include "cli/walk.h"
#include "util/strings.h"

namespace cli {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Values of `flag` that begin with `typed`, each written after `prefix` ("" or "--name=").
Completions FlagValues(const Flag& flag, const std::string& prefix, const std::string& typed) {
  Completions result;
  // File names only for a flag whose value is a file; a name, an ID or a date gets nothing.
  result.directive = flag.names_file ? 0 : kDirectiveNoFileCompletion;
  if (!flag.complete_values) return result;
  for (const std::string& value : flag.complete_values()) {
    if (StartsWith(value, typed)) result.candidates.push_back({prefix + value, ""});
  }
  return result;
}

// The flag still waiting for its value at the end of `args` (the previous word names it), or null.
const Flag* PendingValueFlag(Command& command, const std::vector<std::string>& args) {
  const Flag* pending = nullptr;
  for (const std::string& word : args) {
    if (pending != nullptr) {
      pending = nullptr;
      continue;
    }
    if (word == "--") return nullptr;
    if (TakesNextWordAsValue(command, word)) {
      pending = word[1] == '-' ? FindFlag(command, std::string_view(word).substr(2))
                               : FindShorthandFlag(command, word[1]);
      if (pending == nullptr) return nullptr;  // unknown flag: nothing to offer
    }
  }
  return pending;
}

bool AfterDoubleDash(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--") != args.end();
}

// Names of the flags the words already give.
std::set<std::string> GivenFlags(Command& command, const std::vector<std::string>& args) {
  std::set<std::string> given;
  for (const std::string& word : args) {
    if (word.size() < 2 || word[0] != '-') continue;
    if (word[1] == '-') {
      given.insert(word.substr(2, word.find('=') - 2));
    } else if (const Flag* flag = FindShorthandFlag(command, word[1])) {
      given.insert(flag->name);
    }
  }
  return given;
}

Completions FlagNames(Command& command, const std::vector<std::string>& args,
                      const std::string& typed) {
  Completions result;
  result.directive = kDirectiveNoFileCompletion;
  std::set<std::string> given = GivenFlags(command, args);
  std::vector<const Flag*> flags = AcceptedFlags(command);
  std::stable_sort(flags.begin(), flags.end(),
                   [](const Flag* a, const Flag* b) { return a->name < b->name; });
  for (const Flag* flag : flags) {
    if (given.count(flag->name) != 0) continue;
    std::string long_form = "--" + flag->name;
    if (StartsWith(long_form, typed)) result.candidates.push_back({long_form, flag->usage});
  }
  // Shorthands only when the word cannot be a long name yet.
  if (typed == "-") {
    for (const Flag* flag : flags) {
      if (flag->shorthand == '\0' || given.count(flag->name) != 0) continue;
      result.candidates.push_back({std::string("-") + flag->shorthand, flag->usage});
    }
  }
  return result;
}

bool IsRootHelp(const Command& command) {
  return command.parent() != nullptr && command.parent()->parent() == nullptr &&
         command.Name() == "help";
}

Completions ChildNames(Command& command, const std::string& typed) {
  Completions result;
  result.directive = kDirectiveNoFileCompletion;
  std::vector<const Subcommand*> children = command.SortedChildren();
  // Aliases only when no real name begins with what was typed: `get <TAB>` lists each command
  // once, `get deploymenth<TAB>` still finds the alias.
  for (const Subcommand* child : children) {
    if (!child->hidden() && StartsWith(child->Name(), typed)) {
      result.candidates.push_back({std::string(child->Name()), std::string(child->short_help())});
    }
  }
  if (!result.candidates.empty()) return result;
  std::set<std::string_view> offered;
  for (const Subcommand* child : children) {
    if (child->hidden()) continue;
    for (std::string_view alias : child->aliases()) {
      if (StartsWith(alias, typed) && offered.insert(alias).second) {
        result.candidates.push_back({std::string(alias), std::string(child->short_help())});
      }
    }
  }
  return result;
}

Completions CompleteWord(Command& root, std::vector<std::string> words,
                         const std::string& current) {
  Found found = FindCommand(root, std::move(words));
  Command& command = *found.command;

  if (const Flag* flag = PendingValueFlag(command, found.args)) {
    return FlagValues(*flag, "", current);
  }
  if (AfterDoubleDash(found.args)) return Completions{{}, 0};
  if (StartsWith(current, "-")) {
    std::size_t equals = current.find('=');
    if (StartsWith(current, "--") && equals != std::string::npos) {
      const Flag* flag = FindFlag(command, std::string_view(current).substr(2, equals - 2));
      if (flag == nullptr || flag->type == FlagType::kBool) return Completions{{}, 0};
      return FlagValues(*flag, current.substr(0, equals + 1), current.substr(equals + 1));
    }
    return FlagNames(command, found.args, current);
  }
  if (IsRootHelp(command)) {
    // `help` takes a command path: continue the walk from the root.
    Command* topic = &root;
    for (const std::string& word : CommandWords(command, found.args)) {
      topic = FindChild(*topic, word);
      if (topic == nullptr) return Completions{{}, kDirectiveNoFileCompletion};
    }
    return ChildNames(*topic, current);
  }
  if (!command.children().empty()) return ChildNames(command, current);
  // A command without subcommands takes no positional arguments: offer its flags.
  if (current.empty()) return FlagNames(command, found.args, current);
  return Completions{{}, kDirectiveNoFileCompletion};
}

// Values come from the platform and the account file. One that holds a control character or
// bytes that are not UTF-8 could not be shown as it is nor typed back as shown, and an empty line
// or one that starts with ":" would not be read as a candidate: such a candidate is not offered.
// Descriptions are shown with those characters as escapes, as the printer shows platform text.
Completions Offerable(Completions completions) {
  std::vector<Candidate> kept;
  for (Candidate& candidate : completions.candidates) {
    if (candidate.value.empty() || candidate.value.starts_with(':')) continue;
    if (lumetra::util::EscapeControls(candidate.value) != candidate.value) continue;
    kept.push_back(
        {std::move(candidate.value), lumetra::util::EscapeControls(candidate.description)});
  }
  completions.candidates = std::move(kept);
  return completions;
}

}  // namespace

Completions Complete(Command& root, std::vector<std::string> words, const std::string& current) {
  return Offerable(CompleteWord(root, std::move(words), current));
}

void WriteCompletions(Command& root, std::vector<std::string> args, std::ostream& out) {
  AddDefaultCommands(root);
  std::string current;
  if (!args.empty()) {
    current = args.back();
    args.pop_back();
  }
  Completions completions = Complete(root, std::move(args), current);
  for (const Candidate& candidate : completions.candidates) {
    out << candidate.value;
    if (!candidate.description.empty()) out << '\t' << candidate.description;
    out << '\n';
  }
  out << ':' << completions.directive << '\n';
}

}  // namespace cli
