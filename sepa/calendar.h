#pragma once
// The Gregorian calendar, extended backwards (there is no year before which it
// stops): the dates a payment file or a personal code can name.

namespace pervedra {

// Leap years are divisible by 4, except the centuries not divisible by 400.
constexpr bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Whether `month` (1..12) of `year` has a day `day`; false for any other month.
constexpr bool isCalendarDate(int year, int month, int day) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  int days = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  return day <= days;
}

}  // namespace pervedra
