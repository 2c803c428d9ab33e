/*
 * Each stamp is the local clock's reading compared with the last one handed out, kept under a
 * mutex for the whole process, and moved up to or just past it when the clock lags.
 */
#include "convert/stamp_time.h"

#include <mutex>

#include "platform/system.h"
#include "sepa/calendar.h"

namespace pervedra {
namespace {

// The stamp as one number, YYYYMMDDhhmmssfff, whose order is the time's.
long long orderOf(const DateTime& t) {
  const long long day = (static_cast<long long>(t.date.year) * 100 + t.date.month) * 100 + t.date.day;
  return (((day * 100 + t.hour) * 100 + t.minute) * 100 + t.second) * 1000 + t.millisecond;
}

// The carry runs through to the year: 2024-12-31 23:59:59.999 gives 2025-01-01 00:00:00.000.
DateTime nextMillisecond(DateTime t) {
  if (++t.millisecond < 1000) return t;
  t.millisecond = 0;
  if (++t.second < 60) return t;
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  if (isCalendarDate(t.date.year, t.date.month, ++t.date.day)) return t;
  t.date.day = 1;
  if (++t.date.month <= 12) return t;
  t.date.month = 1;
  ++t.date.year;
  return t;
}

std::mutex gMutex;
bool gUsed = false;
DateTime gLast;

}  // namespace

DateTime stampTime(bool firstOfConversion) {
  DateTime now = currentSystem().localTime();
  std::lock_guard<std::mutex> lock(gMutex);
  if (gUsed) {
    const long long last = orderOf(gLast);
    // With the last stamp at .005 and the clock still there, a new conversion gets .006; its later
    // stamps stay at .006 until the clock passes it.
    if (firstOfConversion && orderOf(now) <= last) now = nextMillisecond(gLast);
    else if (orderOf(now) < last) now = gLast;
  }
  gUsed = true;
  gLast = now;
  return now;
}

void forgetStampTimes() {
  std::lock_guard<std::mutex> lock(gMutex);
  // gLast may keep its old value: it is read only while gUsed is set.
  gUsed = false;
}

}  // namespace pervedra
