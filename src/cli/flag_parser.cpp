/*
 * Turns the words after a command into an Invocation and converts flag texts to integers and
 * booleans. ParseCommandLine walks the words once, looks each flag up among those the command
 * accepts, hands its value over as text and stops at the first error. Flags and plain words may be
 * mixed until a bare "--". The two value parsers are separate entry points that ParseCommandLine
 * does not call itself.
 */
#include "cli/flag_parser.h"

#include <limits>

#include "cli/flag_lookup.h"
#include "util/strings.h"

namespace cli {

using lumetra::Error;
using lumetra::MaybeError;
using lumetra::Result;
using lumetra::util::EscapeControls;
using lumetra::util::Quote;
using lumetra::util::QuoteRune;

namespace {

Error SyntaxError(std::string_view text) {
  return Error("parsing " + Quote(text) + ": invalid syntax");
}

Error RangeError(std::string_view text) {
  return Error("parsing " + Quote(text) + ": value out of range");
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than any base used here, so the caller's digit >= base test rejects the character.
  return 99;
}

}  // namespace

Result<std::int64_t> ParseIntValue(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return SyntaxError(text);
  int base = 10;
  if (digits[0] == '0') {
    // Setting bit 0x20 lowercases the marker. A prefix needs a digit after it, so "0x" falls to
    // the octal branch, where x fails as a digit; "010" gives 8, and "0" leaves no digits and
    // gives 0.
    char marker = digits.size() >= 3 ? static_cast<char>(digits[1] | 0x20) : '\0';
    if (marker == 'x' || marker == 'o' || marker == 'b') {
      base = marker == 'x' ? 16 : marker == 'o' ? 8 : 2;
      digits.remove_prefix(2);
    } else {
      base = 8;
      digits.remove_prefix(1);
    }
  }
  // Accumulate as a magnitude; the negative range reaches one further than the positive one.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63 : std::uint64_t{std::numeric_limits<std::int64_t>::max()};
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (char c : digits) {
    int digit = DigitValue(c);
    if (digit >= base) return SyntaxError(text);
    // Digits are still checked after an overflow, so a bad character later in the text yields a
    // syntax error, not a range error.
    if (overflow) continue;
    // Testing before multiplying keeps the sum from wrapping. For 9223372036854775808 the last
    // step compares 922337203685477580 with (limit - 8) / 10 = 922337203685477579 and overflows;
    // with a minus sign the limit is one higher and the value fits.
    if (magnitude >
        (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) {
      overflow = true;
      continue;
    }
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  if (overflow) return RangeError(text);
  // Unsigned subtraction also covers 2^63, which has no positive signed counterpart to negate.
  if (negative) return static_cast<std::int64_t>(0 - magnitude);
  return static_cast<std::int64_t>(magnitude);
}

Result<bool> ParseBoolValue(std::string_view text) {
  for (std::string_view yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == yes) return true;
  }
  for (std::string_view no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == no) return false;
  }
  return SyntaxError(text);
}

Result<Invocation> ParseCommandLine(const Command& command, const std::vector<std::string>& args) {
  Invocation line(command);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') {
      line.AddArg(arg);
      continue;
    }
    if (arg == "--") {
      for (std::size_t rest = i + 1; rest < args.size(); ++rest) line.AddArg(args[rest]);
      break;
    }
    if (arg[1] == '-') {
      std::string_view body = std::string_view(arg).substr(2);
      // body has at least one character here, since a bare "--" was handled above.
      if (body[0] == '-' || body[0] == '=') return Error("bad flag syntax: " + EscapeControls(arg));
      std::size_t equals = body.find('=');
      std::string_view name = body.substr(0, equals);
      const Flag* flag = FindFlag(command, name);
      if (flag == nullptr) return Error("unknown flag: --" + EscapeControls(name));
      std::string value;
      if (equals != std::string_view::npos) {
        value = std::string(body.substr(equals + 1));
      } else if (flag->type == FlagType::kBool) {
        // A boolean does not take the next word: "--flag false" sets true and leaves "false" as a
        // plain word.
        value = "true";
      } else if (i + 1 < args.size()) {
        // The next word is taken even when it starts with "-"; advancing i keeps the loop from
        // reading it again.
        value = args[++i];
      } else {
        return Error("flag needs an argument: " + arg);
      }
      if (MaybeError error = line.Set(*flag, value)) return *error;
      continue;
    }
    // One or more shorthands: -a, -ao, -nvalue, -n=value, -n value.
    std::string_view shorthands = std::string_view(arg).substr(1);
    while (!shorthands.empty()) {
      char letter = shorthands[0];
      const Flag* flag = FindShorthandFlag(command, letter);
      if (flag == nullptr) {
        return Error("unknown shorthand flag: " + QuoteRune(static_cast<unsigned char>(letter)) +
                     " in -" + EscapeControls(shorthands));
      }
      std::string value;
      std::string_view rest = shorthands.substr(1);
      // "-n=5" gives "5"; "-n=" is too short for this branch, so a non-boolean n gets "=" as its
      // value.
      if (shorthands.size() > 2 && shorthands[1] == '=') {
        value = std::string(shorthands.substr(2));
        rest = {};
      } else if (flag->type == FlagType::kBool) {
        // rest still holds the following letters, so -ao goes on with o after a boolean a; the
        // branches that use up the word clear it.
        value = "true";
      } else if (shorthands.size() > 1) {
        value = std::string(rest);
        rest = {};
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Error("flag needs an argument: " + QuoteRune(static_cast<unsigned char>(letter)) +
                     " in -" + std::string(shorthands));
      }
      if (MaybeError error = line.Set(*flag, value)) return *error;
      shorthands = rest;
    }
  }
  return line;
}

}  // namespace cli
