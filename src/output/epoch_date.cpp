#include <ctime>
#include <string>

#include "output/printer.h"
#include "util/local_time.h"

namespace lumetra::output {
namespace {

// Writes `local` in `layout` when the layout holds only day, month, year, hour, minute and
// second fields besides plain characters, for a year of four digits: a listing formats one date
// per row, and strftime is slow. Returns false for anything else (strftime writes it).
bool FormatFixedFields(const std::tm& local, std::string_view layout, std::string& out) {
  const int year = local.tm_year + 1900;
  if (year < 1000 || year > 9999) return false;
  out.clear();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (layout[i] == '\0') return false;  // strftime stops there
    if (layout[i] != '%') {
      out += layout[i];
      continue;
    }
    if (++i == layout.size()) return false;
    int value = 0;
    int width = 2;
    switch (layout[i]) {
      case 'd':
        value = local.tm_mday;
        break;
      case 'm':
        value = local.tm_mon + 1;
        break;
      case 'Y':
        value = year;
        width = 4;
        break;
      case 'H':
        value = local.tm_hour;
        break;
      case 'M':
        value = local.tm_min;
        break;
      case 'S':
        value = local.tm_sec;
        break;
      default:
        return false;
    }
    char digits[4];
    for (int k = width - 1; k >= 0; --k) {
      digits[k] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
  }
  return true;
}

}  // namespace

std::string ConvertEpochToDateFormated(std::int64_t millis, std::string_view layout) {
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);  // toward zero
  util::RefreshTimeZone();  // pick up a TZ changed since the last call
  std::tm local{};
  if (!util::ToLocalTime(seconds, local)) return "";
  if (layout.empty()) return "";
  if (std::string fixed; FormatFixedFields(local, layout, fixed)) return fixed;
  const std::string format(layout);
  std::string out(64 + format.size() * 8, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::size_t written = std::strftime(out.data(), out.size(), format.c_str(), &local);
    if (written > 0) {
      out.resize(written);
      return out;
    }
    out.resize(out.size() * 4);
  }
  return "";
}

}  // namespace lumetra::output
