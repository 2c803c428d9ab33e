#include "errors/masked_text.h"

#include <array>

namespace pervedra {
namespace {

enum class Kind : unsigned char { Other, Capital, Small, Digit };

// The letters of Windows-1257 above ASCII: Ø Ŗ Æ and À to Þ but × are
// capitals; ø ŗ æ ß and à to þ but ÷ are small.
constexpr Kind kindOf(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return Kind::Digit;
  if ((byte >= 'A' && byte <= 'Z') || byte == 0xA8 || byte == 0xAA || byte == 0xAF ||
      (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
    return Kind::Capital;
  if ((byte >= 'a' && byte <= 'z') || byte == 0xB8 || byte == 0xBA || byte == 0xBF ||
      (byte >= 0xDF && byte <= 0xFE && byte != 0xF7))
    return Kind::Small;
  return Kind::Other;
}

constexpr std::array<char, 256> kMasked = [] {
  std::array<char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    switch (kindOf(static_cast<unsigned char>(byte))) {
      case Kind::Capital: table[byte] = 'X'; break;
      case Kind::Small: table[byte] = 'x'; break;
      case Kind::Digit: table[byte] = '#'; break;
      case Kind::Other: table[byte] = static_cast<char>(byte); break;
    }
  }
  return table;
}();

}  // namespace

char maskedByte(char byte) { return kMasked[static_cast<unsigned char>(byte)]; }

}  // namespace pervedra
