#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace cli {

class Command;

enum class FlagType { kString, kInt, kBool };

// A flag as declared: what it is called, what it holds and how help and completion show it. The
// value one command line gives it lives in that line's Invocation.
struct Flag {
  std::string name;
  char shorthand = '\0';  // '\0' when the flag has none
  FlagType type = FlagType::kString;
  std::string usage;
  std::string default_text;  // the default written as text ("", "0", "false", "test", ...)
  // Values offered by shell completion for this flag; empty when the program knows none.
  std::function<std::vector<std::string>()> complete_values;
  // The value names a file: shell completion offers file names for it (and for no other flag).
  bool names_file = false;
};

// The flags one command declares, local or persistent, in declaration order.
class FlagSet {
 public:
  void String(std::string name, char shorthand, std::string default_value, std::string usage);
  void Int(std::string name, char shorthand, std::int64_t default_value, std::string usage);
  void Bool(std::string name, char shorthand, bool default_value, std::string usage);

  Flag* Find(std::string_view name);
  const Flag* Find(std::string_view name) const;
  const Flag* FindShorthand(char shorthand) const;
  const std::vector<std::unique_ptr<Flag>>& all() const { return flags_; }

 private:
  std::vector<std::unique_ptr<Flag>> flags_;
};

// One command line of one command, as its handler sees it: the value of every flag the command
// accepts (own and inherited: given on the line, or the declared default) and the words left over.
class Invocation {
 public:
  // A line that names no flag and leaves no words: every flag at its default.
  explicit Invocation(const Command& command);

  // The named flag of the command or of an ancestor's persistent flags. Asking for a flag that
  // does not exist is a programming error (std::logic_error).
  const std::string& GetString(std::string_view name) const;
  std::int64_t GetInt(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  bool Changed(std::string_view name) const;  // named on the line, whatever its value
  // The same for a flag already found among the accepted ones.
  bool GetBool(const Flag& flag) const;
  bool Changed(const Flag& flag) const;

  const std::vector<std::string>& args() const { return args_; }
  const Command& command() const { return *command_; }
  // The streams of the run, for the framework's own commands (help, completion scripts); a
  // line given none has none (std::logic_error).
  std::ostream& out() const;
  std::ostream& err() const;
  Invocation& WithStreams(std::ostream& out, std::ostream& err);

  // Building the line (the parser). Set gives `flag` (one of the accepted flags) the value `text`
  // and marks it as named, or returns "invalid argument %q for %q flag: %v".
  lumetra::MaybeError Set(const Flag& flag, std::string_view text);
  void AddArg(std::string word) { args_.push_back(std::move(word)); }

 private:
  struct Value {
    const Flag* flag;
    std::string text;
    std::int64_t number = 0;
    bool boolean = false;
    bool changed = false;
  };
  const Value& Find(std::string_view name) const;
  const Value& Find(const Flag& flag) const;
  Value& Find(const Flag& flag);

  const Command* command_;
  std::vector<Value> values_;  // one per accepted flag, in lookup order
  std::vector<std::string> args_;
  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
};

// What a parent knows of a subcommand before building it: enough to find it by name or alias,
// to list it (help, completion, `info`) and to suggest it. The texts are not copied: they are the
// program's fixed texts (string literals, constant tables) and outlive the tree.
struct CommandEntry {
  std::string_view use;
  std::string_view short_help;
  std::span<const std::string_view> aliases = {};
  bool hidden = false;
  bool runnable = true;  // has a handler; false for a command that only holds others
};

// Completes a declared command when it is first used: long help, flags, rules, handler and
// its own subcommands.
using Definition = std::function<void(Command&)>;

// One child of a command: built already, or declared by its entry and built on first use, so a
// run builds only the commands it walks.
class Subcommand {
 public:
  Subcommand(Command& parent, std::unique_ptr<Command> built);
  Subcommand(Command& parent, const CommandEntry& entry, Definition definition);

  std::string_view Name() const;
  std::string_view short_help() const;
  bool hidden() const;
  bool Runnable() const;
  // The name or one of the aliases.
  bool Answers(std::string_view word) const;
  std::vector<std::string_view> aliases() const;

  // The command itself, built (and defined) on first use.
  Command* get() const;
  bool built() const { return command_ != nullptr; }
  Command& operator*() const { return *get(); }

 private:
  Command* parent_;
  CommandEntry entry_;
  Definition definition_;
  mutable std::unique_ptr<Command> command_;
};

using Handler = std::function<void(const Invocation&)>;
using ErrorHandler = std::function<lumetra::MaybeError(const Invocation&)>;
using Hook = std::function<void(const Invocation&)>;

class Command {
 public:
  Command(std::string use, std::string short_help);
  explicit Command(const CommandEntry& entry);

  // Declaration, chainable.
  Command& Aliases(std::vector<std::string> aliases);
  Command& Long(std::string long_help);
  Command& Hidden();
  Command& Run(Handler handler);
  Command& RunE(ErrorHandler handler);
  Command& Version(std::string version);         // root only
  Command& PersistentPreRun(Hook hook);          // root only: the start-up hook
  Command& Add(std::unique_ptr<Command> child);  // keeps registration order
  Command* AddAndGet(std::unique_ptr<Command> child);
  // A child known by its entry, built by `definition` when a run first needs more than the entry.
  Command& Declare(const CommandEntry& entry, Definition definition);
  // Root only: runs on every declared command right after its definition.
  Command& OnBuilt(std::function<void(Command&)> hook);

  FlagSet& Flags() { return local_flags_; }
  FlagSet& PersistentFlags() { return persistent_flags_; }
  const FlagSet& Flags() const { return local_flags_; }
  const FlagSet& PersistentFlags() const { return persistent_flags_; }

  void MarkFlagRequired(std::string name);
  void MarkFlagsRequiredTogether(std::vector<std::string> names);
  void MarkFlagsOneRequired(std::vector<std::string> names);
  void MarkFlagsMutuallyExclusive(std::vector<std::string> names);

  // Lets shell completion offer `values()` for the value of this command's flag `name` (local or
  // persistent). False when the command declares no such flag.
  bool RegisterFlagCompletion(std::string_view name,
                              std::function<std::vector<std::string>()> values);
  // Lets shell completion offer file names for the value of this command's flag `name`. False
  // when the command declares no such flag.
  bool MarkFlagFilename(std::string_view name);

  // Facts.
  std::string Name() const;  // first word of the use line
  std::string CommandPath() const;
  const std::string& use() const { return use_; }
  const std::string& short_help() const { return short_; }
  const std::string& long_help() const { return long_; }
  const std::vector<std::string>& aliases() const { return aliases_; }
  bool hidden() const { return hidden_; }
  bool Runnable() const { return static_cast<bool>(run_) || static_cast<bool>(run_e_); }
  Command* parent() const { return parent_; }
  Command& Root();
  const std::string& version() const { return version_; }
  const std::vector<Subcommand>& children() const { return children_; }
  // The children sorted by name (ties keep their order), hidden ones included.
  std::vector<const Subcommand*> SortedChildren() const;

  // Runs one command line (program name excluded) on this root. Help goes to `out`, the
  // framework's complaints to `err`. Returns the error of the error path (the caller prints the
  // message again on standard output and exits 1), or nothing. lumetra::RunEnded thrown by a
  // handler passes through.
  lumetra::MaybeError Execute(const std::vector<std::string>& args, std::ostream& out,
                              std::ostream& err);

 private:
  friend class Framework;
  friend class Subcommand;
  std::string use_, short_, long_, version_;
  std::vector<std::string> aliases_;
  bool hidden_ = false;
  Handler run_;
  ErrorHandler run_e_;
  Hook pre_run_;
  FlagSet local_flags_, persistent_flags_;
  std::vector<std::string> required_;
  std::vector<std::vector<std::string>> together_, one_required_, exclusive_;
  Command* parent_ = nullptr;
  std::vector<Subcommand> children_;
  std::function<void(Command&)> on_built_;
};

}  // namespace cli
