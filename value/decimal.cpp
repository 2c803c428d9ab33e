/*
 * Does exact decimal arithmetic on strings of digits, with 64-bit integers as a short cut for
 * small sums. Operands are first brought to a common scale by padding zeros, after which their
 * digits can be added, subtracted or compared as whole numbers. Parsing, rounding and long sums
 * end by normalising, which keeps zero as an empty, unsigned digit string. The functions share no
 * state and hand back new values, leaving their operands unchanged.
 */
#include "value/decimal.h"

#include <algorithm>
#include <limits>
#include <cstdint>

namespace pervedra {
namespace {

// A string of zeros only has no such position and is erased whole, which is the form of zero.
void stripLeadingZeros(std::string& digits) {
  size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
}

// Keeps the scale: -0.00 becomes an unsigned zero that still prints as 0.00.
Decimal normalised(Decimal d) {
  stripLeadingZeros(d.digits);
  if (d.digits.empty()) d.negative = false;
  return d;
}

// Digits of |d| padded with trailing zeros so that it carries `scale` decimals.
std::string digitsAtScale(const Decimal& d, int scale) {
  // Needs scale >= d.scale, since a negative difference would turn into a huge count; callers pass
  // the larger of two scales. Zero becomes a run of zeros here, so callers strip afterwards.
  std::string s = d.digits;
  s.append(static_cast<size_t>(scale - d.scale), '0');
  return s;
}

// Length decides first, which is right only without leading zeros: 9 is below 10 although its
// first digit is larger.
int compareMagnitude(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
  std::string out;
  out.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  // Builds the digits from the lowest up and runs on while a carry is left: 99 + 1 gives 001,
  // reversed to 100.
  for (size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
    int sum = carry;
    if (i < a.size()) sum += a[a.size() - 1 - i] - '0';
    if (i < b.size()) sum += b[b.size() - 1 - i] - '0';
    out.push_back(static_cast<char>('0' + sum % 10));
    carry = sum / 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// a - b for magnitudes with a >= b.
std::string subtractMagnitudes(const std::string& a, const std::string& b) {
  std::string out(a.size(), '0');
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // For 100 - 1 the differences are -1, -1 and 0, which give 099 and, stripped, 99. A difference
    // is at least -10, so adding 10 once is enough.
    int diff = (a[a.size() - 1 - i] - '0') - borrow;
    if (i < b.size()) diff -= b[b.size() - 1 - i] - '0';
    borrow = diff < 0;
    out[a.size() - 1 - i] = static_cast<char>('0' + (diff + 10) % 10);
  }
  stripLeadingZeros(out);
  return out;
}

// |d| carried at `scale` decimals, with its sign, when that takes at most 18
// digits: sums of such numbers fit a 64-bit integer exactly.
bool smallAtScale(const Decimal& d, int scale, std::int64_t& out) {
  const std::size_t pad = static_cast<std::size_t>(scale - d.scale);
  // Checked before any multiplication, so value stays below 10^18. 12.5 at scale 2 is three digits
  // and one zero: 1250.
  if (d.digits.size() + pad > 18) return false;
  std::int64_t value = 0;
  for (char c : d.digits) value = value * 10 + (c - '0');
  for (std::size_t i = 0; i < pad; ++i) value *= 10;
  out = d.negative ? -value : value;
  return true;
}

}  // namespace

Decimal Decimal::fromInteger(std::int64_t n) {
  Decimal d;
  d.negative = n < 0;
  // Negated as unsigned because the lowest int64 has no positive counterpart in the signed type.
  std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  d.digits = magnitude ? std::to_string(magnitude) : std::string();
  return d;
}

bool Decimal::parse(std::string_view text, Decimal& out, int maxScale) {
  out = Decimal{};
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Decimal d;
  bool sawDigit = false, sawPoint = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      d.digits.push_back(c);
      sawDigit = true;
      // Compares before counting: with maxScale 2, the third decimal finds scale at 2 and fails.
      if (sawPoint && d.scale++ == maxScale) return false;
    } else if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else {
      return false;
    }
  }
  // Turns away an empty text, a lone sign and a lone point; "5." passes with no decimals.
  if (!sawDigit) return false;
  d.negative = negative;
  out = normalised(std::move(d));
  return true;
}

Decimal add(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale, b.scale);
  // Amounts of payments: machine arithmetic, the same result as by digits.
  std::int64_t small, other;
  if (smallAtScale(a, scale, small) && smallAtScale(b, scale, other)) {
    Decimal sum = Decimal::fromInteger(small + other);
    sum.scale = scale;
    return sum;
  }
  std::string x = digitsAtScale(a, scale), y = digitsAtScale(b, scale);
  stripLeadingZeros(x);
  stripLeadingZeros(y);
  Decimal sum;
  sum.scale = scale;
  if (a.negative == b.negative) {
    sum.digits = addMagnitudes(x, y);
    sum.negative = a.negative;
  } else if (compareMagnitude(x, y) >= 0) {
    // With unlike signs the smaller magnitude is taken from the larger, whose sign wins. Equal
    // ones leave zero, and normalising clears its sign.
    sum.digits = subtractMagnitudes(x, y);
    sum.negative = a.negative;
  } else {
    sum.digits = subtractMagnitudes(y, x);
    sum.negative = b.negative;
  }
  return normalised(std::move(sum));
}

Decimal roundHalfAway(const Decimal& value, int places) {
  if (places < 0) places = 0;
  Decimal r;
  r.negative = value.negative;
  r.scale = places;
  if (value.scale <= places) {
    r.digits = value.digits.empty() ? std::string() : digitsAtScale(value, places);
    return normalised(std::move(r));
  }
  size_t dropped = static_cast<size_t>(value.scale - places);
  if (value.digits.size() < dropped) {
    // Every kept digit is zero and the first dropped digit is below five.
    return normalised(std::move(r));
  }
  size_t kept = value.digits.size() - dropped;
  r.digits = value.digits.substr(0, kept);
  // The first dropped digit alone decides. 2.345 at two places keeps 234, sees 5 and gives 235;
  // 0.005 keeps nothing, so "0" stands in and the result is 0.01.
  if (value.digits[kept] >= '5') r.digits = addMagnitudes(r.digits.empty() ? "0" : r.digits, "1");
  return normalised(std::move(r));
}

Decimal shiftRight(const Decimal& value, int n) {
  Decimal r = value;
  // Capping the step keeps the addition from overflowing int; a negative n moves nothing.
  const int room = std::numeric_limits<int>::max() - std::max(r.scale, 0);
  r.scale += std::min(std::max(n, 0), room);
  return r;
}

std::string toText(const Decimal& value) {
  std::string text;
  if (value.negative && !value.digits.empty()) text.push_back('-');
  size_t scale = static_cast<size_t>(value.scale);
  // No whole digits: 5 with scale 2 needs one filling zero and gives 0.05.
  if (value.digits.size() <= scale) {
    text.push_back('0');
    if (scale) {
      text.push_back('.');
      text.append(scale - value.digits.size(), '0');
      text.append(value.digits);
    }
  } else {
    size_t whole = value.digits.size() - scale;
    text.append(value.digits, 0, whole);
    if (scale) {
      text.push_back('.');
      text.append(value.digits, whole, std::string::npos);
    }
  }
  return text;
}

bool operator==(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale, b.scale);
  std::string x = digitsAtScale(a, scale), y = digitsAtScale(b, scale);
  stripLeadingZeros(x);
  stripLeadingZeros(y);
  // Signs are compared only when the numbers are not zero.
  return x == y && (x.empty() || a.negative == b.negative);
}

}  // namespace pervedra
