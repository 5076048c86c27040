/*
 * Cuts a date text into lower-case words and records for each the range it took in the original
 * text. Tokenize takes a run of non-separators, lower-cases it and tries two splits in turn: an
 * ISO date from its time, then leading digits from the letters after them. SourceOf uses the
 * recorded ranges to return the stretch of text as it was written.
 */
#include "util/natural_date_tokens.h"

#include "util/strings.h"

namespace lumetra::util::natural_date {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == ',';
}

// Position of the "t" between the date and the time of "2024-01-02t15:04", or npos.
std::size_t IsoTimeSeparator(std::string_view word) {
  std::size_t i = 0;
  int dashes = 0;
  while (i < word.size() && (IsDigit(word[i]) || word[i] == '-')) {
    if (word[i] == '-') ++dashes;
    ++i;
  }
  // The digit after the "t" is required, so "2024-01-02tue" is not cut here.
  if (dashes == 2 && i >= 8 && i + 1 < word.size() && word[i] == 't' && IsDigit(word[i + 1])) {
    return i;
  }
  return std::string_view::npos;
}

// Position where the letters of "3pm" start, or npos when the word is not digits then letters.
std::size_t DigitsThenLetters(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size() && IsDigit(word[i])) ++i;
  if (i == 0 || i == word.size()) return std::string_view::npos;
  for (std::size_t k = i; k < word.size(); ++k) {
    if (!IsLetter(word[k])) return std::string_view::npos;
  }
  return i;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    std::size_t begin = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    // Cuts found in this lower-cased copy serve as offsets into the original, so lower-casing must
    // keep the length.
    std::string word = ToLower(text.substr(begin, i - begin));
    std::size_t cut = IsoTimeSeparator(word);
    if (cut != std::string::npos) {
      tokens.push_back({word.substr(0, cut), begin, begin + cut});
      // The "t" goes into neither token: "2024-01-02T15:04" at position 0 gives the ranges 0 to 10
      // and 11 to 16.
      tokens.push_back({word.substr(cut + 1), begin + cut + 1, i});
      continue;
    }
    cut = DigitsThenLetters(word);
    if (cut != std::string::npos) {
      tokens.push_back({word.substr(0, cut), begin, begin + cut});
      tokens.push_back({word.substr(cut), begin + cut, i});
      continue;
    }
    tokens.push_back({std::move(word), begin, i});
  }
  return tokens;
}

std::string_view SourceOf(std::string_view text, Tokens tokens) {
  if (tokens.empty()) return {};
  return text.substr(tokens.front().begin, tokens.back().end - tokens.front().begin);
}

}  // namespace lumetra::util::natural_date
