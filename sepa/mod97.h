#pragma once
// ISO 7064 mod 97-10, the checksum of IBANs and ISO 11649 creditor references.

#include <string_view>

namespace pervedra {

// The remainder modulo 97 of `text` with its first four characters moved to
// the end (the mark or country and the check digits), each digit read as
// itself and each letter, in either case, as the two digits 10 ... 35. A
// valid number leaves 1. Every character must be a letter or a digit.
constexpr unsigned rotatedMod97(std::string_view text) {
  unsigned remainder = 0;
  auto add = [&remainder](char c) {
    if (c >= '0' && c <= '9') {
      remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
    } else {
      remainder = (remainder * 100 + static_cast<unsigned>((c | 0x20) - 'a') + 10) % 97;
    }
  };
  for (char c : text.substr(4)) add(c);
  for (char c : text.substr(0, 4)) add(c);
  return remainder;
}

static_assert(rotatedMod97("LT121000011101001000") == 1);
static_assert(rotatedMod97("RF18539007547034") == 1);

}  // namespace pervedra
