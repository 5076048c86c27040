/*
 * Cuts a date text into lower-case tokens that carry their byte positions in the original.
 * Tokenize walks the text, skips separators while tracking parenthesis depth, and hands each run
 * of other characters to a Splitter, which cuts it by shape and appends the pieces to the shared
 * token list. Split tests the shapes in a fixed order and calls itself where a piece may need
 * further cuts. SourceOf goes the other way, from tokens back to the text they cover.
 */
#include "dates/tokens.h"

#include <algorithm>

#include "util/strings.h"

namespace lumetra::dates::natural_date {

using util::ToLower;
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsSign(char c) {
  return c == '+' || c == '-';
}
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A comma between a digit and one or two digits is a decimal comma: "0,5 hours".
bool IsDecimalComma(std::string_view text, std::size_t i) {
  if (i == 0 || !IsDigit(text[i - 1])) return false;
  std::size_t k = i + 1;
  while (k < text.size() && IsDigit(text[k])) ++k;
  // The whole run of digits counts: "0,5" has one and stays together, while "1,234" has three and
  // splits into "1" and "234".
  return k - i - 1 >= 1 && k - i - 1 <= 2;
}

bool IsSeparator(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c == ',') return !IsDecimalComma(text, i);
  return IsSpace(c) || c == '(' || c == ')';
}

// Position of the "t" between the date and the time of "2024-01-02t15:04", or npos.
std::size_t IsoTimeSeparator(std::string_view word) {
  std::size_t i = 0;
  int dashes = 0;
  while (i < word.size() && (IsDigit(word[i]) || word[i] == '-')) {
    if (word[i] == '-') ++dashes;
    ++i;
  }
  // Eight characters is the length of "2024-1-2", so single-digit months and days pass too.
  if (dashes == 2 && i >= 8 && i + 1 < word.size() && word[i] == 't' && IsDigit(word[i + 1])) {
    return i;
  }
  return std::string_view::npos;
}

bool EndsWithMeridiem(std::string_view word) {
  for (std::string_view m : {"am", "pm", "a.m.", "p.m.", "a.m", "p.m", "a", "p"}) {
    // The strict size test leaves room for the digit before the suffix and keeps the index from
    // wrapping below zero.
    if (word.size() > m.size() && word.ends_with(m) && IsDigit(word[word.size() - m.size() - 1])) {
      return true;
    }
  }
  return false;
}

// "-05", "-0500", "-05:00": the shapes of a zone offset after its sign.
bool IsOffsetShape(std::string_view s) {
  const auto digits = [](std::string_view d) {
    for (char c : d) {
      if (!IsDigit(c)) return false;
    }
    return !d.empty();
  };
  return ((s.size() == 2 || s.size() == 4) && digits(s)) ||
         (s.size() == 5 && s[2] == ':' && digits(s.substr(0, 2)) && digits(s.substr(3)));
}

// The dash between two times written together ("3:30-5pm", "10:00-11:00", "10am-11am",
// "10-11am"), or npos. After a time with seconds, a dash and an offset shape is a zone
// ("15:04:05-0500"); a dash between plain numbers is a date ("13-12-2026").
std::size_t TimeRangeDash(std::string_view word) {
  if (word.empty() || !IsDigit(word[0])) return std::string_view::npos;
  const std::size_t dash = word.find('-');
  if (dash == std::string_view::npos || dash + 1 >= word.size() || !IsDigit(word[dash + 1]))
    return std::string_view::npos;
  const std::string_view before = word.substr(0, dash), after = word.substr(dash + 1);
  const std::size_t colons =
      static_cast<std::size_t>(std::count(before.begin(), before.end(), ':'));
  // "10:00:00-11:00:00" is a range because its right side fits no offset shape, but
  // "10:00:00-11:00" reads as a time with a zone and stays whole.
  if (colons >= 2) return IsOffsetShape(after) ? std::string_view::npos : dash;
  if (colons == 1) return dash;
  return EndsWithMeridiem(before) || EndsWithMeridiem(after) ? dash : std::string_view::npos;
}

// Where the letters of "3pm", "2.5h" or "11a.m." start, or npos.
std::size_t NumberThenLetters(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size() && IsDigit(word[i])) ++i;
  if (i == 0) return std::string_view::npos;
  if (i + 1 < word.size() && (word[i] == '.' || word[i] == ',') && IsDigit(word[i + 1])) {
    ++i;
    while (i < word.size() && IsDigit(word[i])) ++i;
  }
  if (i == word.size() || !IsLetter(word[i])) return std::string_view::npos;
  // The tail must be letters and dots to the end: "11a.m." cuts at 2, while "2h30" is not cut.
  for (std::size_t k = i; k < word.size(); ++k) {
    if (!IsLetter(word[k]) && word[k] != '.') return std::string_view::npos;
  }
  return i;
}

// Keeps a reference to the caller's list, which must outlive it.
class Splitter {
 public:
  Splitter(std::vector<Token>& out, bool in_parens) : out_(out), in_parens_(in_parens) {}

  // `word` (lower case) starts at `begin` in the text.
  void Split(std::string_view word, std::size_t begin) {
    if (word.empty()) return;
    if (word[0] == '@' && word.size() > 1) {
      // Left whole because EpochSecondsOf reads the "@" and the sign itself; "@noon" becomes "@"
      // and "noon".
      if (IsDigit(word[1]) || IsSign(word[1])) return Emit(word, begin);
      Emit(word.substr(0, 1), begin);
      return Split(word.substr(1), begin + 1);
    }
    // The "t" is dropped. This test has to precede TimeRangeDash, which would take
    // "2024-01-02t3pm" for a range and cut it after the year.
    if (std::size_t t = IsoTimeSeparator(word); t != std::string_view::npos) {
      Emit(word.substr(0, t), begin);
      return Emit(word.substr(t + 1), begin + t + 1);
    }
    if (IsSign(word[0]) && word.size() > 1 && IsDigit(word[1])) {
      Emit(word.substr(0, 1), begin);
      return Split(word.substr(1), begin + 1);
    }
    std::size_t letters = 0;
    while (letters < word.size() && IsLetter(word[letters])) ++letters;
    // "now-2h" gives "now", and the rest splits into "-", "2" and "h". "twenty-five" has no digit
    // after its dash and stays whole for QuantityOf.
    if (letters > 0 && letters + 1 < word.size() && IsSign(word[letters]) &&
        IsDigit(word[letters + 1])) {
      Emit(word.substr(0, letters), begin);
      return Split(word.substr(letters), begin + letters);
    }
    if (std::size_t dash = TimeRangeDash(word); dash != std::string_view::npos) {
      Split(word.substr(0, dash), begin);
      Emit(word.substr(dash, 1), begin + dash);
      return Split(word.substr(dash + 1), begin + dash + 1);
    }
    if (std::size_t cut = NumberThenLetters(word); cut != std::string_view::npos) {
      Emit(word.substr(0, cut), begin);
      return Emit(word.substr(cut), begin + cut);
    }
    Emit(word, begin);
  }

 private:
  void Emit(std::string_view word, std::size_t begin) {
    // Copies the characters, since the view points into a lowered string that is gone once
    // Tokenize returns.
    out_.push_back({std::string(word), begin, begin + word.size(), in_parens_});
  }

  std::vector<Token>& out_;
  bool in_parens_;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  const std::string lower = ToLower(text);
  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text, i)) {
      if (text[i] == '(') ++depth;
      // A stray ")" leaves the depth at zero; an unclosed "(" keeps the words after it marked.
      if (text[i] == ')' && depth > 0) --depth;
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < text.size() && !IsSeparator(text, i)) ++i;
    // Positions found in `text` are used on `lower`, so lowering must keep each character at its
    // byte position.
    Splitter(tokens, depth > 0).Split(std::string_view(lower).substr(begin, i - begin), begin);
  }
  return tokens;
}

std::string_view SourceOf(std::string_view text, Tokens tokens) {
  if (tokens.empty()) return {};
  // Separators between the tokens are included. The tokens must be in text order and come from
  // this same `text`, and the result is a view into it.
  return text.substr(tokens.front().begin, tokens.back().end - tokens.front().begin);
}

}  // namespace lumetra::dates::natural_date
