/*
 * Runs one command line from raw arguments to the command's handler. The steps are ordered: find
 * the command, parse its flags, answer help or version, run the startup hook, check required flags
 * and flag groups, then call the handler. A failure is written to the error stream and also
 * returned, while help, version and a normal run return no error. The checks resolve flag names
 * against the command being run but gather their rules from it and its ancestors.
 */
#include <algorithm>
#include <map>
#include <ostream>

#include "cli/completion.h"
#include "cli/flag_lookup.h"
#include "cli/flag_parser.h"
#include "cli/framework.h"
#include "cli/help.h"
#include "cli/suggestions.h"
#include "cli/walk.h"
#include "util/strings.h"

namespace cli {

using lumetra::Error;
using lumetra::MaybeError;

namespace {

// "[a b c]": a list written as its items separated by spaces inside brackets.
std::string Bracketed(std::vector<std::string> names) {
  // The list is taken by value, so sorting here leaves the caller's order alone.
  std::sort(names.begin(), names.end());
  std::string text = "[";
  text += lumetra::util::Join(names, " ");
  text += "]";
  return text;
}

// A name the command does not know counts as not set.
bool IsSet(const Invocation& line, const std::string& name) {
  const Flag* flag = FindFlag(line.command(), name);
  return flag != nullptr && line.Changed(*flag);
}

bool AllDeclared(const Command& command, const std::vector<std::string>& names) {
  return std::all_of(names.begin(), names.end(),
                     [&](const std::string& name) { return FindFlag(command, name) != nullptr; });
}

}  // namespace

// The nearest hook wins: a command's own hook replaces its parent's, and the two are not chained.
// Null means that neither the command nor an ancestor has one.
const Hook* Framework::StartupHook(const Command& command) {
  for (const Command* c = &command; c != nullptr; c = c->parent_) {
    if (c->pre_run_) return &c->pre_run_;
  }
  return nullptr;
}

MaybeError Framework::CheckRequiredFlags(const Invocation& line) {
  const Command& command = line.command();
  std::vector<std::string> missing;
  for (const Command* c = &command; c != nullptr; c = c->parent_) {
    for (const std::string& name : c->required_) {
      // An ancestor may require a flag that this command does not accept; such a name is skipped,
      // since the user could not give it here.
      if (FindFlag(command, name) == nullptr || IsSet(line, name)) continue;
      // The same name may be required at several levels but is reported once.
      if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
        missing.push_back(name);
      }
    }
  }
  if (missing.empty()) return std::nullopt;
  std::sort(missing.begin(), missing.end());
  // The separator carries the inner quotes: missing "a" and "b" read as "a", "b".
  return Error("required flag(s) \"" + lumetra::util::Join(missing, "\", \"") + "\" not set");
}

// Reports only the first broken rule: together groups first, then one-required, then exclusive,
// each kind in the order of its group texts.
MaybeError Framework::CheckFlagGroups(const Invocation& line) {
  const Command& command = line.command();
  // Group text -> flag names; a std::map gives the ascending byte order of the texts.
  using Groups = std::map<std::string, std::vector<std::string>>;
  // `member` points to one of the three group lists of Command, so one walk serves them all.
  // Groups with the same text at different levels merge into one entry, and a group naming a flag
  // unknown to this command is ignored.
  auto collect = [&](auto member) {
    Groups groups;
    for (const Command* c = &command; c != nullptr; c = c->parent_) {
      for (const std::vector<std::string>& names : c->*member) {
        if (AllDeclared(command, names)) groups[lumetra::util::Join(names, " ")] = names;
      }
    }
    return groups;
  };
  auto partition = [&](const std::vector<std::string>& names, bool want_set) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
      if (IsSet(line, name) == want_set) out.push_back(name);
    }
    return out;
  };

  for (const auto& [text, names] : collect(&Command::together_)) {
    std::vector<std::string> unset = partition(names, false);
    // None set or all set is fine. For the group a, b, c with only b set, two of three are unset
    // and the error ends with "missing [a c]".
    if (unset.empty() || unset.size() == names.size()) continue;
    return Error("if any flags in the group [" + text + "] are set they must all be set; missing " +
                 Bracketed(unset));
  }
  for (const auto& [text, names] : collect(&Command::one_required_)) {
    if (!partition(names, true).empty()) continue;
    return Error("at least one of the flags in the group [" + text + "] is required");
  }
  for (const auto& [text, names] : collect(&Command::exclusive_)) {
    std::vector<std::string> set = partition(names, true);
    // One flag of an exclusive group may be set; the conflict starts at two.
    if (set.size() < 2) continue;
    return Error("if any flags in the group [" + text + "] are set none of the others can be; " +
                 Bracketed(set) + " were all set");
  }
  return std::nullopt;
}

MaybeError Framework::Execute(Command& root, const std::vector<std::string>& args,
                              std::ostream& out, std::ostream& err) {
  // The dynamic-completion entry point lives only for the run that calls it.
  if (!args.empty() && args.front() == kCompleteCommand) {
    // Skips the marker word itself. WriteCompletions adds the default commands on its own, so this
    // branch can come before that call.
    WriteCompletions(root, std::vector<std::string>(args.begin() + 1, args.end()), out);
    return std::nullopt;
  }

  AddDefaultCommands(root);
  Found found = FindCommand(root, args);
  Command& command = *found.command;

  // Words left over at a root that has subcommands are treated as a mistyped command. This comes
  // before flag parsing, so the unknown command is reported first, with a short hint instead of
  // the full usage that `fail` prints.
  if (&command == &root && !root.children().empty()) {
    std::vector<std::string> words = CommandWords(root, found.args);
    if (!words.empty()) {
      Error error(UnknownCommandMessage(root, words.front()));
      err << "Error: " << error.message() << "\n";
      err << "Run '" << root.CommandPath() << " --help' for usage.\n";
      return error;
    }
  }

  auto fail = [&](const Error& error) -> MaybeError {
    err << "Error: " << error.message() << "\n";
    err << UsageText(command) << "\n";
    return error;
  };

  lumetra::Result<Invocation> parsed = ParseCommandLine(command, found.args);
  if (!parsed) return fail(parsed.error());
  const Invocation& invocation = parsed->WithStreams(out, err);

  // Help is answered before the required-flag and group checks, so it works on a line that lacks
  // required flags. A line that does not parse has already failed above.
  if (const Flag* help = command.Flags().Find("help");
      help != nullptr && invocation.GetBool(*help)) {
    out << HelpText(command);
    return std::nullopt;
  }
  // Without a version text, a flag called "version" gets no special treatment here and is left to
  // the command.
  if (!command.version_.empty()) {
    if (const Flag* version = command.Flags().Find("version");
        version != nullptr && invocation.GetBool(*version)) {
      out << command.Name() << " version " << command.version_ << "\n";
      return std::nullopt;
    }
  }
  if (!command.Runnable()) {
    out << HelpText(command);
    return std::nullopt;
  }

  // The hook runs before the two checks, so it has already run when one of them rejects the line.
  if (const Hook* hook = StartupHook(command)) (*hook)(invocation);

  if (MaybeError error = CheckRequiredFlags(invocation)) return fail(*error);
  if (MaybeError error = CheckFlagGroups(invocation)) return fail(*error);

  // A handler that can return an error takes precedence; `run_` is called only when `run_e_` is
  // not set. An error from the handler is printed with the usage text, like a parsing error.
  if (command.run_e_) {
    if (MaybeError error = command.run_e_(invocation)) return fail(*error);
    return std::nullopt;
  }
  command.run_(invocation);
  return std::nullopt;
}

MaybeError Command::Execute(const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err) {
  return Framework::Execute(*this, args, out, err);
}

}  // namespace cli
