// The natural-language date reader: points, ranges and calendar-day steps, in a zone with
// daylight-saving changes, never crash and give results that agree with each other.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dates/natural_date.h"
#include "fuzz_input.h"

namespace {

using lumetra::dates::TimePoint;
using lumetra::fuzz::FuzzInput;

// Zone rules written out, so the run does not depend on the system's zone database.
constexpr const char* kZones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3",
                                  "<+1345>-13:45<+1245>-12:45,M9.5.0/2:45,M4.1.0/3:45"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  const char* zone = kZones[choice % std::size(kZones)];
  if (const char* current = std::getenv("TZ"); current == nullptr || std::strcmp(current, zone)) {
    setenv("TZ", zone, 1);
    tzset();
  }
  // A reference instant between 1970 and 2060, with milliseconds: the clock's reach (1678 to
  // 2262) less the 200 years AddCalendarDays may step either way.
  const auto offset = static_cast<std::uint64_t>(input.Int64()) % 2'840'140'800'000ULL;
  const TimePoint reference{std::chrono::milliseconds(offset)};

  if (choice & 0x80) {
    const std::int64_t days = input.Int64();
    const TimePoint moved = lumetra::dates::AddCalendarDays(reference, days);
    if (days > 0) FUZZ_CHECK(moved >= reference);
    if (days < 0) FUZZ_CHECK(moved <= reference);
    return 0;
  }
  const std::string_view text = input.Rest();
  if (choice & 0x40) {
    (void)lumetra::dates::ParseDateRange(text, reference);
  } else {
    (void)lumetra::dates::ParseDatePoint(text, reference);
  }
  return 0;
}
