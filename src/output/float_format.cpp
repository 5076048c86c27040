/*
 * Turns a double into decimal text in two styles that share one path. Decompose takes the shortest
 * round-trip digits from std::to_chars and splits them into sign, digit string and point position,
 * then Fixed or Exponent lays them out again. The two public functions differ in the limits that
 * choose the layout, in the least exponent width, and in that only FormatPlainDouble handles NaN
 * and infinities itself. Decompose needs a finite value, so callers of FormatJsonDouble must
 * filter the others first.
 */
#include "output/float_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace lumetra::output {
namespace {

// value = 0.d1d2d3... * 10^point, digits without leading or trailing zeros ("0" for zero).
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  // 123.45 has digits 12345 and point 3; 0.00123 has digits 123 and point -2.
  int point = 0;
};

ShortestDigits Decompose(double value) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)ec;  // 64 bytes hold any double
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  ShortestDigits out;
  if (!text.empty() && text.front() == '-') {
    out.negative = true;
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') out.digits += c;
  }
  int exponent = 0;
  std::string_view exp_text = text.substr(e + 1);
  // std::from_chars accepts a minus sign but no plus sign: with it left in, 1e+21 would keep
  // exponent 0.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  out.point = out.digits == "0" ? 1 : exponent + 1;
  return out;
}

std::string Fixed(const ShortestDigits& d) {
  std::string out = d.negative ? "-" : "";
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.point), '0');
    out += d.digits;
  } else if (static_cast<std::size_t>(d.point) >= d.digits.size()) {
    // Digits 12 with point 4 give 1200: zeros fill up to the point and no fraction is written.
    out += d.digits;
    out.append(static_cast<std::size_t>(d.point) - d.digits.size(), '0');
  } else {
    out += d.digits.substr(0, static_cast<std::size_t>(d.point));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(d.point));
  }
  return out;
}

std::string Exponent(const ShortestDigits& d, std::size_t min_exponent_digits) {
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  const int exponent = d.digits == "0" ? 0 : d.point - 1;
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < min_exponent_digits) {
    magnitude.insert(0, min_exponent_digits - magnitude.size(), '0');
  }
  return out + magnitude;
}

}  // namespace

std::string FormatJsonDouble(double value) {
  const ShortestDigits d = Decompose(value);
  const double magnitude = std::fabs(value);
  // Zero is also below 1e-6, so it is excluded first and written by Fixed, negative zero as -0.
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) return Exponent(d, 1);
  return Fixed(d);
}

std::string FormatPlainDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  const ShortestDigits d = Decompose(value);
  const int exponent = d.digits == "0" ? 0 : d.point - 1;
  // 100000 has exponent 5 and stays plain, 1000000 has exponent 6 and becomes 1e+06.
  if (exponent < -4 || exponent >= 6) return Exponent(d, 2);
  return Fixed(d);
}

}  // namespace lumetra::output
