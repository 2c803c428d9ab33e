#pragma once
// An exact decimal number of any size: money never passes through binary
// floating point. The value is (negative ? -1 : 1) * digits * 10^-scale.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pervedra {

struct Decimal {
  bool negative = false;
  std::string digits;  // magnitude, decimal digits without leading zeros; "" is zero
  int scale = 0;       // count of digits after the decimal point

  // The most decimals parse accepts. Half of what `scale` holds, so that
  // moving the point of any parsed number (shiftRight) stays within it.
  static constexpr int kMaxScale = std::numeric_limits<int>::max() / 2;

  // Builds the integer n with no decimals.
  static Decimal fromInteger(std::int64_t n);
  // Reads plain decimal notation ("-12.50", "+3", ".5"); returns false and
  // leaves `out` zero when the whole text is not such a number, or when it
  // carries more than `maxScale` decimals (a text of gigabytes).
  static bool parse(std::string_view text, Decimal& out, int maxScale = kMaxScale);

  bool isZero() const { return digits.empty(); }
  // The count of decimals the number carries (12.50 carries two).
  int decimals() const { return scale; }
};

// Exact sum; the result carries the larger scale of the two.
Decimal add(const Decimal& a, const Decimal& b);
// Rounds to `places` decimals (places >= 0), halves away from zero; the result
// carries exactly `places` decimals. A result of zero is never negative.
Decimal roundHalfAway(const Decimal& value, int places);
// Divides by 10^n exactly (n >= 0) by moving the decimal point. Where the
// scale would pass the largest int, it stops there instead (the value is
// then larger than exact by the missing powers of ten, never undefined).
Decimal shiftRight(const Decimal& value, int n);
// Plain text with exactly the decimals the number carries: "-2.50", "0.00",
// "7"; never "-0.00".
std::string toText(const Decimal& value);
// Numeric comparison (2.5 equals 2.50).
bool operator==(const Decimal& a, const Decimal& b);

}  // namespace pervedra
