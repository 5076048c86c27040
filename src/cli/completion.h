#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

// The hidden entry point the completion scripts call: `<program> __complete <words...> <current>`.
// It is recognised by Execute for that run only, never attached to the tree.
inline constexpr std::string_view kCompleteCommand = "__complete";

// Bits of the directive line that ends the candidate list (":<bits>").
inline constexpr int kDirectiveNoFileCompletion = 4;

struct Candidate {
  std::string value;
  std::string description;
};

// The candidates for the word `current` after `words` (the words typed after the program name),
// and the directive bits. Values from outside the program that could not be typed back as shown
// (control characters, bytes that are not UTF-8) or would not be read as candidates (empty, a
// leading ":") are left out; descriptions come with their control characters as escapes. Each
// script quotes the candidates for its shell.
struct Completions {
  std::vector<Candidate> candidates;
  int directive = 0;
};
Completions Complete(Command& root, std::vector<std::string> words, const std::string& current);

// Writes the answer of `__complete <args>`: one line per candidate ("value" or
// "value<TAB>description"), then ":<directive>". Runs no hook and writes no file.
void WriteCompletions(Command& root, std::vector<std::string> args, std::ostream& out);

// The scripts printed by `completion <shell>`, for a program called `name`.
std::string BashCompletionScript(const std::string& name);
std::string ZshCompletionScript(const std::string& name);
std::string FishCompletionScript(const std::string& name);
std::string PowerShellCompletionScript(const std::string& name);

}  // namespace cli
