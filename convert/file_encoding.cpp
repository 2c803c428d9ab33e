#include "convert/file_encoding.h"

#include <cstdint>
#include <cstring>

#include "value/codepage.h"

namespace pervedra {
namespace {

// The position of the first byte of 80 or more, or the size: eight bytes at
// a time, as most of a payment file is ASCII.
std::size_t firstHighByte(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080) break;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return i;
  return bytes.size();
}

// Whether the bytes from `at` on are valid UTF-8: no stray continuation
// byte, no overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8From(std::string_view bytes, std::size_t at) {
  while (at < bytes.size())
    if (nextUtf8(bytes, at) == kMalformedUtf8) return false;
  return true;
}

}  // namespace

bool isUtf8File(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return true;
  const std::size_t first = firstHighByte(bytes);
  return first < bytes.size() && isValidUtf8From(bytes, first);
}

}  // namespace pervedra
