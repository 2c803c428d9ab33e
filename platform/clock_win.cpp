#include <windows.h>

#include "platform/native.h"

namespace pervedra::native {

DateTime localTime() {
  // The local calendar time is worked out once per second of the clock (the
  // system time in 100 ns units, divided down): a conversion asks for the
  // time once per payment. A zone's offset changes only on a whole second.
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const unsigned long long second = ticks / 10'000'000;
  thread_local unsigned long long lastSecond = ~0ull;
  thread_local SYSTEMTIME local{};
  if (second != lastSecond) {
    FILETIME whole{};
    const unsigned long long wholeTicks = second * 10'000'000;
    whole.dwLowDateTime = static_cast<DWORD>(wholeTicks);
    whole.dwHighDateTime = static_cast<DWORD>(wholeTicks >> 32);
    SYSTEMTIME utc{};
    if (!FileTimeToSystemTime(&whole, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
      GetLocalTime(&local);
      local.wMilliseconds = 0;
    }
    lastSecond = second;
  }
  const int millisecond = static_cast<int>(ticks / 10'000 % 1000);
  return DateTime{Date{local.wYear, local.wMonth, local.wDay}, local.wHour, local.wMinute, local.wSecond, millisecond};
}

long utcOffsetSeconds() {
  // Windows keeps the bias in minutes west of UTC: offset = -(bias + current bias).
  TIME_ZONE_INFORMATION zone{};
  DWORD mode = GetTimeZoneInformation(&zone);
  long bias = zone.Bias + (mode == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
  return -bias * 60L;
}

}  // namespace pervedra::native
