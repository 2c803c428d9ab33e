#pragma once
// How the texts of payment fields are read as values.

#include <string_view>

#include "value/decimal.h"
#include "value/value.h"

namespace pervedra {

// Empty: nothing but spaces (the empty text included). Asked about every
// field of every line, and unable to fail: no frame of its own.
inline bool isEmptyField(std::string_view field, Here = Here::current()) {
  for (char c : field)
    if (c != ' ') return false;
  return true;
}
// The amount field without its leading and trailing spaces: all the
// conversion reads of it when that is digits alone (cents, the usual amount).
inline std::string_view amountDigits(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}
// Whether `text` is one digit or more and nothing else.
inline bool isDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}
// Amount in hundredths: leading spaces, optional sign, digits with at most one
// point, reading stops at any other character; divided by 100 and rounded to
// two decimals, halves away from zero. No digits read as 0.00. Exact for any
// number of digits; the result always carries two decimals and is never -0.00.
Decimal readAmount(std::string_view field, Here here = Here::current());
// YYYYMMDD from the first eight characters; the empty date when they are not
// a valid Gregorian date in years 0..9999.
Date readDate(std::string_view field, Here here = Here::current());
// A person's code: exactly 11 characters accepted by ASM_KOD_GERAS; any other
// text is an organisation's code.
bool isPersonalCode(std::string_view field, Here here = Here::current());

}  // namespace pervedra
