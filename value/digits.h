#pragma once
// Decimal digits of a whole number, written two at a time from a table of
// the hundred pairs "00" to "99": the stamps, counts, dates and amounts of
// every payment block are made of them, and a division per digit, or a
// library call per number, is most of what writing them costs.

#include <array>
#include <cstddef>
#include <cstring>

namespace pervedra {

namespace digits_detail {
inline constexpr std::array<char, 200> kPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();
}  // namespace digits_detail

// The most bytes putDigits writes: the 20 digits of the largest value.
inline constexpr std::size_t kMostDigits = 20;

// Writes `value` in decimal at `to`, with zeros in front up to `width`
// digits (at most kMostDigits); returns the end of what was written.
inline char* putDigits(char* to, unsigned long long value, std::size_t width = 1) {
  char digits[kMostDigits];
  char* start = digits + kMostDigits;
  while (value >= 100) {
    start -= 2;
    std::memcpy(start, &digits_detail::kPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (value >= 10) {
    start -= 2;
    std::memcpy(start, &digits_detail::kPairs[2 * value], 2);
  } else {
    *--start = static_cast<char>('0' + value);
  }
  while (static_cast<std::size_t>(digits + kMostDigits - start) < width) *--start = '0';
  const std::size_t size = static_cast<std::size_t>(digits + kMostDigits - start);
  std::memcpy(to, start, size);
  return to + size;
}

// Writes `value` < 100 as exactly two digits at `to`; returns the end.
inline char* putTwoDigits(char* to, unsigned value) {
  std::memcpy(to, &digits_detail::kPairs[2 * value], 2);
  return to + 2;
}

}  // namespace pervedra
