#pragma once
// How the texts of payment fields are read as values.

#include <string_view>

#include "xml/decimal.h"
#include "xml/value.h"

namespace pervedra {

// Empty: nothing but spaces.
bool isEmptyField(std::string_view field);
// Amount in hundredths: leading spaces, optional sign, digits with at most one
// point, reading stops at any other character; divided by 100 and rounded to
// two decimals, halves away from zero. No digits read as 0.00. Exact for any
// number of digits.
Decimal readAmount(std::string_view field);
// YYYYMMDD from the first eight characters; the empty date when they are not
// a valid Gregorian date in years 0..9999.
Date readDate(std::string_view field);
// A person's code: exactly 11 characters accepted by ASM_KOD_GERAS.
bool isPersonalCode(std::string_view field);

}  // namespace pervedra
