#pragma once
// ISO 7064 mod 97-10, the checksum of IBANs and ISO 11649 creditor references.

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "value/digits.h"

namespace pervedra {

// The value of each byte in the checksum: 0-9 for digits, 10-35 for letters
// of either case, kNotAlphanumeric for every other byte.
inline constexpr std::uint8_t kNotAlphanumeric = 0xFF;
inline constexpr std::array<std::uint8_t, 256> kAlphanumericValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNotAlphanumeric);
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'A'; c <= 'Z'; ++c) values[c] = values[c + 32] = static_cast<std::uint8_t>(c - 'A' + 10);
  return values;
}();

// The digits of a number read left to right, gathered in 64 bits and
// reduced modulo 97 once per eight characters, not once per character.
class Mod97 {
 public:
  // Adds the characters of `text`, each a letter or a digit: a digit as
  // itself, a letter as the two digits 10 ... 35.
  constexpr void add(std::string_view text) {
    // Eight characters add at most sixteen digits to a remainder below 97:
    // the number stays below 2^64 between two reductions.
    while (text.size() >= 8) {
      if (std::uint64_t digits; !std::is_constant_evaluated() && readEightDigits(text.data(), digits)) {
        number_ = number_ * 100'000'000 + digits;  // eight digits, the usual run of an IBAN, in one step
      } else {
        for (std::size_t i = 0; i < 8; ++i) addDigits(text[i]);
      }
      number_ %= 97;
      text.remove_prefix(8);
    }
    for (char c : text) addDigits(c);
    number_ %= 97;
  }
  constexpr unsigned remainder() const { return static_cast<unsigned>(number_); }

 private:
  constexpr void addDigits(char c) {
    const std::uint8_t value = kAlphanumericValues[static_cast<unsigned char>(c)];
    number_ = number_ * (value < 10 ? 10 : 100) + value;
  }
  std::uint64_t number_ = 0;
};

// The remainder modulo 97 of `text` with its first four characters moved to
// the end (the mark or country and the check digits), each digit read as
// itself and each letter, in either case, as the two digits 10 ... 35. A
// valid number leaves 1. Every character must be a letter or a digit.
constexpr unsigned rotatedMod97(std::string_view text) {
  Mod97 number;
  number.add(text.substr(4));
  number.add(text.substr(0, 4));
  return number.remainder();
}

static_assert(rotatedMod97("LT121000011101001000") == 1);
static_assert(rotatedMod97("RF18539007547034") == 1);
static_assert(rotatedMod97("RU0304452522540817810538091310419") == 1);
static_assert(rotatedMod97("LC55HEMM000100010012001200023015") == 1);
static_assert(rotatedMod97("LT131000011101001000") == 2);

}  // namespace pervedra
