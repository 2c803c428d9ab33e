#include "convert/field_reading.h"

#include <cstdint>

#include "errors/frame.h"
#include "sepa/asmens_kodas.h"
#include "sepa/calendar.h"
#include "value/digits.h"

namespace pervedra {
namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The leading number of `text` after its spaces: an optional sign, then
// digits with at most one point. "12,34" gives "12"; "1.2.3" gives "1.2".
std::string_view leadingNumber(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::size_t end = start;
  if (text[end] == '-' || text[end] == '+') ++end;
  bool sawPoint = false;
  for (; end < text.size(); ++end) {
    if (text[end] == '.' && !sawPoint) {
      sawPoint = true;
    } else if (!isDigit(text[end])) {
      break;
    }
  }
  return text.substr(start, end - start);
}

// `number` without the decimals past the first three. The amount is the
// count of hundredths rounded to a whole one, which only the first decimal
// decides; the rest may be a field of gigabytes, more than a scale holds.
std::string_view withoutUnusedDecimals(std::string_view number) {
  constexpr std::size_t kDecimalsRead = 3;
  std::size_t point = number.find('.');
  if (point == std::string_view::npos || number.size() - point - 1 <= kDecimalsRead) return number;
  return number.substr(0, point + 1 + kDecimalsRead);
}

}  // namespace

Decimal readAmount(std::string_view field, Here here) {
  Decimal hundredths, amount;
  Frame frame(here, "readAmount", {field}, {hundredths, amount});
  // A prefix without digits ("", "-", ".", "abc") fails to parse and leaves zero.
  Decimal::parse(withoutUnusedDecimals(leadingNumber(field)), hundredths);
  // Rounding always yields two decimals, and a zero that is never negative.
  amount = roundHalfAway(shiftRight(hundredths, 2), 2);
  return amount;
}

Date readDate(std::string_view field, Here here) {
  Date date;
  Frame frame(here, "readDate", {field}, {date});
  std::uint64_t digits;
  if (field.size() < 8 || !readEightDigits(field.data(), digits)) return date;
  const int year = static_cast<int>(digits / 10000), month = static_cast<int>(digits / 100 % 100),
            day = static_cast<int>(digits % 100);
  // Four digits keep the year within 0..9999.
  if (isCalendarDate(year, month, day)) date = Date{year, month, day};
  return date;
}

bool isPersonalCode(std::string_view field, Here here) {
  Frame frame(here, "isPersonalCode", {field});
  return field.size() == 11 && ASM_KOD_GERAS(field);
}

}  // namespace pervedra
