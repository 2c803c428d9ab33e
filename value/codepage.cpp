#include "value/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pervedra {
namespace {

// The UTF-8 bytes of every Windows-1257 byte, so that conversion is one lookup.
constexpr std::array<Utf8Bytes, 256> kUtf8 = [] {
  std::array<Utf8Bytes, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = cp1257AsUtf8Bytes(static_cast<unsigned char>(b));
  return table;
}();

struct ReverseEntry {
  char16_t codePoint;
  unsigned char byte;
};

// The high half sorted by code point, for the way back.
constexpr std::array<ReverseEntry, 128> kReverse = [] {
  std::array<ReverseEntry, 128> table{};
  for (int i = 0; i < 128; ++i) table[i] = {codepage_detail::kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
  std::sort(table.begin(), table.end(), [](ReverseEntry a, ReverseEntry b) { return a.codePoint < b.codePoint; });
  return table;
}();

void appendCodePointAsCp1257(std::string& out, char32_t cp) {
  int byte = codePointToCp1257(cp);
  out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
}

// The character at `at` in the UTF-16 `text`, moving `at` past it: a surrogate
// pair gives the code point it encodes, a lone surrogate its own unit.
char32_t nextUtf16(std::u16string_view text, std::size_t& at) {
  const char32_t unit = text[at++];
  if (unit >= 0xD800 && unit <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF)
    return 0x10000 + ((unit - 0xD800) << 10) + (text[at++] - 0xDC00);
  return unit;
}

}  // namespace

int codePointToCp1257(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  if (codePoint > 0xFFFF) return -1;
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), codePoint,
                             [](ReverseEntry e, char32_t cp) { return e.codePoint < cp; });
  return it != kReverse.end() && it->codePoint == codePoint ? it->byte : -1;
}

void appendCp1257AsUtf8(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Payment texts are mostly ASCII: copy whole runs at once.
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    out.append(run, p);
    for (; p < end && static_cast<unsigned char>(*p) >= 0x80; ++p) {
      const Utf8Bytes& seq = kUtf8[static_cast<unsigned char>(*p)];
      out.append(seq.bytes, seq.size);
    }
  }
}

std::string cp1257ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendCp1257AsUtf8(out, text);
  return out;
}

char32_t nextUtf8(std::string_view text, std::size_t& at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const std::size_t left = text.size() - at;
  const unsigned char lead = *p;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  char32_t cp = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  std::size_t taken = 1;
  for (; taken < length && taken < left; ++taken) {
    unsigned char next = p[taken];
    // The second byte has a narrower range where overlong forms, surrogates
    // or values above U+10FFFF would start.
    unsigned char low = 0x80, high = 0xBF;
    if (taken == 1 && lead == 0xE0) low = 0xA0;
    if (taken == 1 && lead == 0xED) high = 0x9F;
    if (taken == 1 && lead == 0xF0) low = 0x90;
    if (taken == 1 && lead == 0xF4) high = 0x8F;
    if (next < low || next > high) break;
    cp = (cp << 6) | (next & 0x3F);
  }
  at += taken;
  return length == 0 || taken < length ? kMalformedUtf8 : cp;
}

std::string utf8ToCp1257(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // A malformed sequence: one "?" for the bytes that began it.
    const char32_t cp = nextUtf8(text, at);
    if (cp == kMalformedUtf8) out.push_back('?');
    else appendCodePointAsCp1257(out, cp);
  }
  return out;
}

std::u16string cp1257ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(static_cast<char16_t>(cp1257ToCodePoint(static_cast<unsigned char>(c))));
  return out;
}

std::string utf16ToCp1257(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  // A surrogate pair is one character beyond the code page: one "?". A lone
  // surrogate is not in the table either.
  for (std::size_t at = 0; at < text.size();) appendCodePointAsCp1257(out, nextUtf16(text, at));
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t cp = nextUtf16(text, at);
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace pervedra
