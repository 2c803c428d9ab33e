#include <windows.h>

#include "platform/native.h"

namespace pervedra::native {

DateTime localTime() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return DateTime{Date{t.wYear, t.wMonth, t.wDay}, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

long utcOffsetSeconds() {
  // Windows keeps the bias in minutes west of UTC: offset = -(bias + current bias).
  TIME_ZONE_INFORMATION zone{};
  DWORD mode = GetTimeZoneInformation(&zone);
  long bias = zone.Bias + (mode == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
  return -bias * 60L;
}

}  // namespace pervedra::native
