#pragma once
// Decimal digits of a whole number, written two at a time from a table of
// the hundred pairs "00" to "99": the stamps, counts, dates and amounts of
// every payment block are made of them, and a division per digit, or a
// library call per number, is most of what writing them costs. And eight
// digits read in one step: the runs of an IBAN, the date of a payment line.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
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

// Whether the eight bytes of `word` are all digits. Digits are 30..39:
// their high halves are 3, and adding 6 keeps them so.
constexpr bool areEightDigits(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
  return (word & kHigh) == kThrees && ((word + 0x0606060606060606) & kHigh) == kThrees;
}

// The number that the eight bytes at `text` make, when they are eight digits.
inline bool readEightDigits(const char* text, std::uint64_t& number) {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  if (!areEightDigits(word)) return false;
  if constexpr (std::endian::native == std::endian::little) {
    // Pairs, then fours, then all eight, the first byte the most significant.
    word = (word & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
    word = (word & 0x00FF00FF00FF00FF) * 6553601 >> 16;
    number = (word & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
  } else {
    number = 0;
    for (int i = 0; i < 8; ++i) number = number * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

}  // namespace pervedra
