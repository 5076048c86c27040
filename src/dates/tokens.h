#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Splitting a date text into lower-case words that remember where they stood in the text.
namespace lumetra::dates::natural_date {

struct Token {
  std::string word;   // lower case
  std::size_t begin;  // position in the original text
  std::size_t end;
  bool in_parens = false;  // written inside parentheses, as in "GMT+0800 (CST)"
};

using Tokens = std::span<const Token>;

// Words are separated by white space, commas and parentheses; a comma between a digit and one or
// two digits is a decimal comma ("0,5"). A word is cut further where its parts read apart:
// "3pm", "30m", "2nd", "2.5h" (number, then letters); "-2h", "+30m" (sign, then the rest);
// "gmt+2", "now-2h" (letters, then a sign); "3:30-5pm", "10am-11am" (two times and the dash
// between them); "2024-01-02T15:04:05Z" (the date and the time). "@1797157800" stays one word.
std::vector<Token> Tokenize(std::string_view text);

// The part of `text` that `tokens` cover, as the user wrote it.
std::string_view SourceOf(std::string_view text, Tokens tokens);

}  // namespace lumetra::dates::natural_date
