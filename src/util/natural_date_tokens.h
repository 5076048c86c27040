#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Splitting a date text into lower-case words that remember where they stood in the text.
namespace lumetra::util::natural_date {

struct Token {
  std::string word;   // lower case
  std::size_t begin;  // position in the original text
  std::size_t end;
};

using Tokens = std::span<const Token>;

// Words are separated by white space and commas. A word such as "3pm", "30m" or "2nd" (digits then
// letters) becomes two words; "2024-01-02T15:04:05Z" becomes the date and the time.
std::vector<Token> Tokenize(std::string_view text);

// The part of `text` that `tokens` cover, as the user wrote it.
std::string_view SourceOf(std::string_view text, Tokens tokens);

}  // namespace lumetra::util::natural_date
