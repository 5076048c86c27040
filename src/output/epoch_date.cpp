#include <ctime>
#include <string>

#include "output/printer.h"

namespace lumetra::output {

std::string ConvertEpochToDateFormated(std::int64_t millis, std::string_view layout) {
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);  // toward zero
  tzset();  // pick up a TZ changed since the last call
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return "";
  const std::string format(layout);
  if (format.empty()) return "";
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
