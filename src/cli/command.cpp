/*
 * Implements the command tree, the flags its commands declare and the values one command line
 * gives them. A parent holds Subcommand entries; an entry answers questions about name, aliases
 * and help from its CommandEntry until get() builds the real Command, links it to its parent, runs
 * its definition and then the root's on_built_ hook. Flag declarations are shared and keep no
 * line's values: an Invocation copies the defaults of all accepted flags, and Set overwrites them
 * one by one. Invocations and children hold plain pointers to commands and flags, so the tree must
 * outlive its invocations and a command must stay at its address once it has children.
 */
#include "cli/command.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "cli/flag_lookup.h"
#include "cli/flag_parser.h"
#include "util/strings.h"

namespace cli {

using lumetra::Error;
using lumetra::MaybeError;

namespace {

// The command's name: the first word of its use line.
std::string_view FirstWord(std::string_view use) {
  // Without a space find gives npos and the whole text is returned. The result is a view into
  // `use`, which must outlive it.
  return use.substr(0, use.find(' '));
}

// "-n, --name" or "--name": the flag as error messages name it.
std::string FlagDisplayName(const Flag& flag) {
  // Starting from a std::string makes + append the character; a literal plus a char would be
  // pointer arithmetic.
  if (flag.shorthand != '\0') return std::string("-") + flag.shorthand + ", --" + flag.name;
  return "--" + flag.name;
}

// Each flag gets its own heap object, so its address survives growth of the set's vector.
// Invocation::Value depends on that, as it stores and compares Flag pointers.
std::unique_ptr<Flag> MakeFlag(std::string name, char shorthand, FlagType type, std::string usage,
                               std::string default_text) {
  auto flag = std::make_unique<Flag>();
  flag->name = std::move(name);
  flag->shorthand = shorthand;
  flag->type = type;
  flag->usage = std::move(usage);
  flag->default_text = std::move(default_text);
  return flag;
}

}  // namespace

// Does not check for a name already in the set; Find returns the earliest declaration with that
// name.
void FlagSet::String(std::string name, char shorthand, std::string default_value,
                     std::string usage) {
  flags_.push_back(MakeFlag(std::move(name), shorthand, FlagType::kString, std::move(usage),
                            std::move(default_value)));
}

// The default is kept as text for help output, and the Invocation constructor parses it back into
// a number.
void FlagSet::Int(std::string name, char shorthand, std::int64_t default_value, std::string usage) {
  flags_.push_back(MakeFlag(std::move(name), shorthand, FlagType::kInt, std::move(usage),
                            std::to_string(default_value)));
}

void FlagSet::Bool(std::string name, char shorthand, bool default_value, std::string usage) {
  // The exact word "true" matters: the Invocation constructor compares with it to recover the
  // default.
  flags_.push_back(MakeFlag(std::move(name), shorthand, FlagType::kBool, std::move(usage),
                            default_value ? "true" : "false"));
}

Flag* FlagSet::Find(std::string_view name) {
  for (auto& flag : flags_) {
    if (flag->name == name) return flag.get();
  }
  return nullptr;
}

const Flag* FlagSet::Find(std::string_view name) const {
  for (const auto& flag : flags_) {
    if (flag->name == name) return flag.get();
  }
  return nullptr;
}

const Flag* FlagSet::FindShorthand(char shorthand) const {
  // '\0' marks a flag without a shorthand; without this check it would match the first such flag.
  if (shorthand == '\0') return nullptr;
  for (const auto& flag : flags_) {
    if (flag->shorthand == shorthand) return flag.get();
  }
  return nullptr;
}

Invocation::Invocation(const Command& command) : command_(&command) {
  for (const Flag* flag : AcceptedFlags(command)) {
    Value value{flag, flag->default_text};
    // The text came from to_string of a 64-bit integer in FlagSet::Int, so parsing it cannot fail
    // or overflow.
    if (flag->type == FlagType::kInt) value.number = std::stoll(flag->default_text);
    if (flag->type == FlagType::kBool) value.boolean = flag->default_text == "true";
    values_.push_back(std::move(value));
  }
}

// Works in two steps: FindFlag resolves the name as seen from this command, then the overload
// below finds the value by the flag's address.
const Invocation::Value& Invocation::Find(std::string_view name) const {
  const Flag* flag = FindFlag(*command_, name);
  if (flag == nullptr) {
    throw std::logic_error("flag accessed but not defined: " + std::string(name));
  }
  return Find(*flag);
}

const Invocation::Value& Invocation::Find(const Flag& flag) const {
  for (const Value& value : values_) {
    // Compares addresses, not names, so flags of the same name declared by different commands are
    // not confused.
    if (value.flag == &flag) return value;
  }
  throw std::logic_error("flag not accepted by the command: " + flag.name);
}

Invocation::Value& Invocation::Find(const Flag& flag) {
  // Reuses the const search. Casting const away is allowed because this overload runs on a
  // non-const object.
  return const_cast<Value&>(std::as_const(*this).Find(flag));
}

// Works for every flag type, since Set and the constructor keep `text` in step with the typed
// value.
const std::string& Invocation::GetString(std::string_view name) const {
  return Find(name).text;
}

// The type is not checked: for a string or bool flag this returns 0. GetBool likewise returns
// false for a flag of another type.
std::int64_t Invocation::GetInt(std::string_view name) const {
  return Find(name).number;
}

bool Invocation::GetBool(std::string_view name) const {
  return Find(name).boolean;
}

bool Invocation::Changed(std::string_view name) const {
  return Find(name).changed;
}

std::ostream& Invocation::out() const {
  if (out_ == nullptr) throw std::logic_error("no output stream for this command line");
  return *out_;
}

std::ostream& Invocation::err() const {
  if (err_ == nullptr) throw std::logic_error("no error stream for this command line");
  return *err_;
}

// Keeps addresses only, so both streams must outlive this object.
Invocation& Invocation::WithStreams(std::ostream& out, std::ostream& err) {
  out_ = &out;
  err_ = &err;
  return *this;
}

bool Invocation::GetBool(const Flag& flag) const {
  return Find(flag).boolean;
}

bool Invocation::Changed(const Flag& flag) const {
  return Find(flag).changed;
}

// A flag given twice keeps the last value. When parsing fails the function returns before it
// writes anything, so the earlier value and `changed` stay as they were.
MaybeError Invocation::Set(const Flag& flag, std::string_view text) {
  Value& value = Find(flag);
  auto invalid = [&](const Error& why) {
    return Error("invalid argument " + lumetra::util::Quote(text) + " for " +
                 lumetra::util::Quote(FlagDisplayName(flag)) + " flag: " + why.message());
  };
  switch (flag.type) {
    case FlagType::kString:
      value.text = std::string(text);
      break;
    case FlagType::kInt: {
      lumetra::Result<std::int64_t> number = ParseIntValue(text);
      if (!number) return invalid(number.error());
      value.number = *number;
      // Rebuilt from the parsed number, not copied from the line, so GetString and GetInt agree
      // whatever spelling was accepted.
      value.text = std::to_string(*number);
      break;
    }
    case FlagType::kBool: {
      lumetra::Result<bool> boolean = ParseBoolValue(text);
      if (!boolean) return invalid(boolean.error());
      value.boolean = *boolean;
      value.text = *boolean ? "true" : "false";
      break;
    }
  }
  // Set even when the new value equals the default, which is how Changed tells "given" from "left
  // out".
  value.changed = true;
  return std::nullopt;
}

Command::Command(std::string use, std::string short_help)
    : use_(std::move(use)), short_(std::move(short_help)) {
  // Name() reads use_, so this runs in the body, after the members are initialised. Every command
  // gets its help flag here, as the other constructor delegates to this one.
  local_flags_.Bool("help", 'h', false, "help for " + Name());
}

Command::Command(const CommandEntry& entry)
    : Command(std::string(entry.use), std::string(entry.short_help)) {
  // Aliases are copied into owned strings. entry.runnable is not taken over, because a built
  // command derives that from its handlers.
  aliases_.assign(entry.aliases.begin(), entry.aliases.end());
  hidden_ = entry.hidden;
}

// `built` must not be null, as it is dereferenced to set the parent link.
Subcommand::Subcommand(Command& parent, std::unique_ptr<Command> built)
    : parent_(&parent), command_(std::move(built)) {
  command_->parent_ = parent_;
}

Subcommand::Subcommand(Command& parent, const CommandEntry& entry, Definition definition)
    : parent_(&parent), entry_(entry), definition_(std::move(definition)) {}

// Like the other queries below, uses the built command if there is one and the entry otherwise,
// and never triggers a build.
std::string_view Subcommand::Name() const {
  return FirstWord(command_ ? std::string_view(command_->use()) : entry_.use);
}

std::string_view Subcommand::short_help() const {
  return command_ ? std::string_view(command_->short_help()) : entry_.short_help;
}

bool Subcommand::hidden() const {
  return command_ ? command_->hidden() : entry_.hidden;
}

bool Subcommand::Runnable() const {
  // The source of the answer changes with the build, so entry.runnable has to agree with whether
  // the definition sets a handler.
  return command_ ? command_->Runnable() : entry_.runnable;
}

bool Subcommand::Answers(std::string_view word) const {
  if (Name() == word) return true;
  if (command_) {
    for (const std::string& alias : command_->aliases()) {
      if (alias == word) return true;
    }
    return false;
  }
  for (std::string_view alias : entry_.aliases) {
    if (alias == word) return true;
  }
  return false;
}

// For a built command the views point into its own strings, so a later call to Aliases on it
// invalidates them.
std::vector<std::string_view> Subcommand::aliases() const {
  if (command_) return {command_->aliases().begin(), command_->aliases().end()};
  return {entry_.aliases.begin(), entry_.aliases.end()};
}

Command* Subcommand::get() const {
  if (!command_) {
    // In place before its definition runs, so a definition or hook that finds the command again
    // (by its path from the root) meets this one instead of building a second.
    command_ = std::make_unique<Command>(entry_);
    command_->parent_ = parent_;
    definition_(*command_);
    // Climbs the parent links, so parent_ must be set first. Commands added already built return
    // above and never reach the hook.
    Command& root = command_->Root();
    if (root.on_built_) root.on_built_(*command_);
  }
  return command_.get();
}

Command& Command::Aliases(std::vector<std::string> aliases) {
  aliases_ = std::move(aliases);
  return *this;
}

Command& Command::Long(std::string long_help) {
  long_ = std::move(long_help);
  return *this;
}

Command& Command::Hidden() {
  hidden_ = true;
  return *this;
}

Command& Command::Run(Handler handler) {
  run_ = std::move(handler);
  return *this;
}

Command& Command::RunE(ErrorHandler handler) {
  run_e_ = std::move(handler);
  return *this;
}

Command& Command::Version(std::string version) {
  version_ = std::move(version);
  // A second call replaces the text but does not declare the flag again.
  if (local_flags_.Find("version") == nullptr) {
    local_flags_.Bool("version", 'v', false, "version for " + Name());
  }
  return *this;
}

Command& Command::PersistentPreRun(Hook hook) {
  pre_run_ = std::move(hook);
  return *this;
}

Command& Command::Add(std::unique_ptr<Command> child) {
  AddAndGet(std::move(child));
  return *this;
}

Command* Command::AddAndGet(std::unique_ptr<Command> child) {
  // Growth of children_ may move the Subcommand objects, but the commands live on the heap, so the
  // returned pointer stays valid.
  children_.emplace_back(*this, std::move(child));
  return children_.back().get();
}

Command& Command::Declare(const CommandEntry& entry, Definition definition) {
  children_.emplace_back(*this, entry, std::move(definition));
  return *this;
}

Command& Command::OnBuilt(std::function<void(Command&)> hook) {
  on_built_ = std::move(hook);
  return *this;
}

// This and the three rule methods below store names without looking them up, so a rule may be
// recorded before its flag is declared.
void Command::MarkFlagRequired(std::string name) {
  required_.push_back(std::move(name));
}

void Command::MarkFlagsRequiredTogether(std::vector<std::string> names) {
  together_.push_back(std::move(names));
}

void Command::MarkFlagsOneRequired(std::vector<std::string> names) {
  one_required_.push_back(std::move(names));
}

void Command::MarkFlagsMutuallyExclusive(std::vector<std::string> names) {
  exclusive_.push_back(std::move(names));
}

bool Command::RegisterFlagCompletion(std::string_view name,
                                     std::function<std::vector<std::string>()> values) {
  Flag* flag = local_flags_.Find(name);
  // Falls back to the persistent flags of this command; those of ancestors are not searched. The
  // flag must already be declared.
  if (flag == nullptr) flag = persistent_flags_.Find(name);
  if (flag == nullptr) return false;
  flag->complete_values = std::move(values);
  return true;
}

bool Command::MarkFlagFilename(std::string_view name) {
  Flag* flag = local_flags_.Find(name);
  if (flag == nullptr) flag = persistent_flags_.Find(name);
  if (flag == nullptr) return false;
  flag->names_file = true;
  return true;
}

std::string Command::Name() const {
  return std::string(FirstWord(use_));
}

// Builds the path from the root down by recursion: "set" under "config" under "lumetractl" gives
// "lumetractl config set".
std::string Command::CommandPath() const {
  if (parent_ == nullptr) return Name();
  return parent_->CommandPath() + " " + Name();
}

// A command that has no parent yet is its own root.
Command& Command::Root() {
  Command* command = this;
  while (command->parent_ != nullptr) command = command->parent_;
  return *command;
}

// The pointers refer to elements of children_, so adding or declaring another child can invalidate
// them. Sorting reads names through Subcommand and so builds no command.
std::vector<const Subcommand*> Command::SortedChildren() const {
  std::vector<const Subcommand*> sorted;
  sorted.reserve(children_.size());
  for (const Subcommand& child : children_) sorted.push_back(&child);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Subcommand* a, const Subcommand* b) { return a->Name() < b->Name(); });
  return sorted;
}

}  // namespace cli
