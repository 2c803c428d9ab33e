#include <sys/time.h>
#include <time.h>

#include "platform/native.h"

namespace pervedra::native {

DateTime localTime() {
  timeval now{};
  gettimeofday(&now, nullptr);
  // The local calendar time is worked out once per second of the clock:
  // a conversion asks for the time once per payment, and the breakdown
  // into date and time (time zone rules included) costs far more than the
  // reading. A zone's offset changes only on a whole second.
  thread_local time_t second = -1;
  thread_local tm local{};
  if (now.tv_sec != second) {
    localtime_r(&now.tv_sec, &local);
    second = now.tv_sec;
  }
  return DateTime{Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(now.tv_usec / 1000)};
}

long utcOffsetSeconds() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

}  // namespace pervedra::native
