/*
 * Converts text between Windows-1257, UTF-8 and UTF-16. One table of the high half is the source
 * of two more built at compile time: the UTF-8 bytes of each byte, and the high half sorted by
 * code point. Leaving the code page is a lookup by byte; entering it goes through a code point and
 * a binary search, with a question mark for what is not found. nextUtf8 decodes one sequence and
 * moves the caller's position, which drives the loop of utf8ToCp1257. utf16ToUtf8 needs no table,
 * as both forms cover all of Unicode.
 */
#include "xml/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pervedra {
namespace {

// Code points of the bytes 80-FF. The undefined bytes carry their own number.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x0088, 0x2030, 0x008A, 0x2039, 0x008C, 0x00A8, 0x02C7, 0x00B8,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x0098, 0x2122, 0x009A, 0x203A, 0x009C, 0x00AF, 0x02DB, 0x009F,  // 98-9F
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0-A7
    0x00D8, 0x00A9, 0x0156, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00C6,  // A8-AF
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0-B7
    0x00F8, 0x00B9, 0x0157, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00E6,  // B8-BF
    0x0104, 0x012E, 0x0100, 0x0106, 0x00C4, 0x00C5, 0x0118, 0x0112,  // C0-C7
    0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136, 0x012A, 0x013B,  // C8-CF
    0x0160, 0x0143, 0x0145, 0x00D3, 0x014C, 0x00D5, 0x00D6, 0x00D7,  // D0-D7
    0x0172, 0x0141, 0x015A, 0x016A, 0x00DC, 0x017B, 0x017D, 0x00DF,  // D8-DF
    0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113,  // E0-E7
    0x010D, 0x00E9, 0x017A, 0x0117, 0x0123, 0x0137, 0x012B, 0x013C,  // E8-EF
    0x0161, 0x0144, 0x0146, 0x00F3, 0x014D, 0x00F5, 0x00F6, 0x00F7,  // F0-F7
    0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x02D9,  // F8-FF
};

// Three bytes are enough because the table's code points are 16-bit. The length is stored, since a
// zero byte is itself a character and cannot end the sequence.
struct Utf8Sequence {
  std::uint8_t size;
  char bytes[3];
};

// Takes code points up to 0xFFFF. U+0105 gives C4 85, and U+20AC gives E2 82 AC.
constexpr Utf8Sequence encodeUtf8(char32_t cp) {
  if (cp < 0x80) return {1, {static_cast<char>(cp), 0, 0}};
  if (cp < 0x800) return {2, {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}};
  return {3,
          {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))}};
}

// The UTF-8 bytes of every Windows-1257 byte, so that conversion is one lookup.
constexpr std::array<Utf8Sequence, 256> kUtf8 = [] {
  std::array<Utf8Sequence, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = encodeUtf8(b < 0x80 ? char32_t(b) : char32_t(kHighHalf[b - 0x80]));
  return table;
}();

struct ReverseEntry {
  char16_t codePoint;
  unsigned char byte;
};

// The high half sorted by code point, for the way back.
constexpr std::array<ReverseEntry, 128> kReverse = [] {
  std::array<ReverseEntry, 128> table{};
  // The byte is stored beside its code point now, because sorting loses the position it is derived
  // from.
  for (int i = 0; i < 128; ++i) table[i] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
  // The same order by code point that lower_bound in codePointToCp1257 relies on.
  std::sort(table.begin(), table.end(), [](ReverseEntry a, ReverseEntry b) { return a.codePoint < b.codePoint; });
  return table;
}();

void appendCodePointAsCp1257(std::string& out, char32_t cp) {
  int byte = codePointToCp1257(cp);
  out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
}

}  // namespace

char32_t cp1257ToCodePoint(unsigned char byte) { return byte < 0x80 ? byte : kHighHalf[byte - 0x80]; }

int codePointToCp1257(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  // The table's code points are 16-bit, so nothing above 0xFFFF can be in it.
  if (codePoint > 0xFFFF) return -1;
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), codePoint,
                             [](ReverseEntry e, char32_t cp) { return e.codePoint < cp; });
  // lower_bound may stop at the next greater entry, so equality is checked: U+0105 gives E0, while
  // U+0103 stops at U+0104 and gives -1.
  return it != kReverse.end() && it->codePoint == codePoint ? it->byte : -1;
}

// The view points into the static table, so it does not depend on the argument or a temporary.
std::string_view cp1257ByteAsUtf8(unsigned char byte) { return {kUtf8[byte].bytes, kUtf8[byte].size}; }

void appendCp1257AsUtf8(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  // Each pass takes an ASCII run, then a run of high bytes. Either may be empty but not both, so p
  // moves on every pass.
  while (p < end) {
    // Payment texts are mostly ASCII: copy whole runs at once.
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    out.append(run, p);
    for (; p < end && static_cast<unsigned char>(*p) >= 0x80; ++p) {
      const Utf8Sequence& seq = kUtf8[static_cast<unsigned char>(*p)];
      out.append(seq.bytes, seq.size);
    }
  }
}

std::string cp1257ToUtf8(std::string_view text) {
  std::string out;
  // Exact for pure ASCII; a high byte takes two or three, and the string then grows.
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
  // Length 0 marks a byte that cannot lead: a continuation byte 80-BF, C0 or C1 (overlong forms),
  // or F5-FF (beyond U+10FFFF). The loop below is then skipped.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  char32_t cp = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  // The lead counts as taken even when it is malformed, so a caller's loop moves at least one byte
  // each time.
  std::size_t taken = 1;
  for (; taken < length && taken < left; ++taken) {
    unsigned char next = p[taken];
    // The second byte has a narrower range where overlong forms, surrogates
    // or values above U+10FFFF would start.
    unsigned char low = 0x80, high = 0xBF;
    // E0 followed by 80-9F would spell a code point below U+0800, which has a shorter form.
    if (taken == 1 && lead == 0xE0) low = 0xA0;
    // ED followed by A0-BF would spell a surrogate, U+D800 to U+DFFF.
    if (taken == 1 && lead == 0xED) high = 0x9F;
    if (taken == 1 && lead == 0xF0) low = 0x90;
    if (taken == 1 && lead == 0xF4) high = 0x8F;
    // The byte that does not fit is left untaken and read afresh on the next call: for E2 41, at
    // stops on 41, which then decodes as a letter.
    if (next < low || next > high) break;
    // Six bits join per continuation byte: C4 85 starts as 4, and 4 * 64 + 5 is 0x105.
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
  // One unit per byte, so the reserved size is exact, and the table's 16-bit values lose nothing
  // in the cast.
  for (char c : text) out.push_back(static_cast<char16_t>(cp1257ToCodePoint(static_cast<unsigned char>(c))));
  return out;
}

std::string utf16ToCp1257(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // A surrogate pair is one character beyond the code page.
      out.push_back('?');
      // Skips the low half, so that the pair gives one question mark, not two.
      ++i;
      continue;
    }
    appendCodePointAsCp1257(out, unit);  // a lone surrogate is not in the table either
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The high half carries the upper ten bits and the low half the lower ten: D83D DE00 gives
      // 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment consumes the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Just this unit is replaced; the one after it is read on its own in the next round.
      cp = 0xFFFD;  // a lone surrogate
    }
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
      // Reached by surrogate pairs alone, as a single unit stays below 0x10000: 0x1F600 gives F0
      // 9F 98 80.
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace pervedra
