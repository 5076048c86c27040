/*
 * Uses localtime_s, which takes the result first and returns zero on success.
 */
#include <time.h>

#include "util/local_time.h"

namespace lumetra::util {

bool ToLocalTime(std::time_t seconds, std::tm& local) {
  return localtime_s(&local, &seconds) == 0;
}

void RefreshTimeZone() {
  _tzset();
}

}  // namespace lumetra::util
