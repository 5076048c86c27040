#pragma once

#include <ctime>

namespace lumetra::util {

// The local time of `seconds` since the epoch, in the zone of TZ (else the system's): false when
// the C library cannot tell (a time out of its range).
bool ToLocalTime(std::time_t seconds, std::tm& local);

// Reads TZ again, for a caller whose zone may have changed since the last conversion.
void RefreshTimeZone();

}  // namespace lumetra::util
