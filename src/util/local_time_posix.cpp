/*
 * Uses localtime_r, which POSIX does not require to reread TZ, hence tzset.
 */
#include <time.h>

#include "util/local_time.h"

namespace lumetra::util {

bool ToLocalTime(std::time_t seconds, std::tm& local) {
  return localtime_r(&seconds, &local) != nullptr;
}

void RefreshTimeZone() {
  tzset();
}

}  // namespace lumetra::util
