#pragma once
// Windows-1257 (Baltic), by the published table. The twelve bytes the code
// page leaves undefined are taken as the code point of the same number.

#include <string>
#include <string_view>

namespace pervedra {

// The Unicode code point of a Windows-1257 byte.
char32_t cp1257ToCodePoint(unsigned char byte);
// Appends the UTF-8 form of Windows-1257 `text` to `out`.
void appendCp1257AsUtf8(std::string& out, std::string_view text);
std::string cp1257ToUtf8(std::string_view text);
// UTF-8 to Windows-1257; a character the code page lacks (or a malformed
// sequence) becomes "?".
std::string utf8ToCp1257(std::string_view text);
// UTF-16 (Windows' wide text) to and from Windows-1257, by the same table.
std::u16string cp1257ToUtf16(std::string_view text);
std::string utf16ToCp1257(std::u16string_view text);

}  // namespace pervedra
