#pragma once
// Windows-1257 (Baltic), by the published table. Bytes 00-7F are ASCII; the
// twelve bytes the code page leaves undefined (81, 83, 88, 8A, 8C, 90, 98,
// 9A, 9C, 9F, A1, A5) are taken as the code point of the same number, so every
// byte has a character and every text survives a round trip.

#include <string>
#include <string_view>

namespace pervedra {

// The Unicode code point of a Windows-1257 byte.
char32_t cp1257ToCodePoint(unsigned char byte);
// The Windows-1257 byte of a code point, or -1 when the code page lacks it.
int codePointToCp1257(char32_t codePoint);

// The UTF-8 bytes (one to three) of one Windows-1257 byte.
std::string_view cp1257ByteAsUtf8(unsigned char byte);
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
