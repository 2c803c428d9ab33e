#pragma once
// Windows-1257 (Baltic), by the published table. Bytes 00-7F are ASCII; the
// twelve bytes the code page leaves undefined (81, 83, 88, 8A, 8C, 90, 98,
// 9A, 9C, 9F, A1, A5) are taken as the code point of the same number, so every
// byte has a character and every text survives a round trip.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pervedra {

namespace codepage_detail {
// Code points of the bytes 80-FF. The undefined bytes carry their own number.
inline constexpr std::array<char16_t, 128> kHighHalf = {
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
}  // namespace codepage_detail

// The Unicode code point of a Windows-1257 byte.
constexpr char32_t cp1257ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? char32_t(byte) : char32_t(codepage_detail::kHighHalf[byte - 0x80]);
}

// The UTF-8 form of one Windows-1257 byte: one to three bytes.
struct Utf8Bytes {
  char bytes[3];
  std::uint8_t size;
};
constexpr Utf8Bytes cp1257AsUtf8Bytes(unsigned char byte) {
  const char32_t cp = cp1257ToCodePoint(byte);
  if (cp < 0x80) return {{static_cast<char>(cp), 0, 0}, 1};
  if (cp < 0x800) return {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))},
          3};
}
// The Windows-1257 byte of a code point, or -1 when the code page lacks it.
int codePointToCp1257(char32_t codePoint);

// Appends the UTF-8 form of Windows-1257 `text` to `out`.
void appendCp1257AsUtf8(std::string& out, std::string_view text);
std::string cp1257ToUtf8(std::string_view text);
// UTF-8 to Windows-1257; a character the code page lacks, and each malformed
// sequence, becomes "?".
std::string utf8ToCp1257(std::string_view text);
// What nextUtf8 gives for a malformed sequence.
inline constexpr char32_t kMalformedUtf8 = 0xFFFFFFFF;
// The character of UTF-8 `text` at `at`, which moves past it; for a malformed
// sequence kMalformedUtf8, `at` past the bytes that began it. Needs at < size.
char32_t nextUtf8(std::string_view text, std::size_t& at);
// UTF-16 (Windows' wide text) to and from Windows-1257, by the same table. A
// character the code page lacks, and a lone surrogate, becomes "?".
std::u16string cp1257ToUtf16(std::string_view text);
std::string utf16ToCp1257(std::u16string_view text);
// UTF-16 to UTF-8, every character kept. Never fails: a lone surrogate, which
// an NTFS file name may hold, becomes U+FFFD, the replacement character.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace pervedra
