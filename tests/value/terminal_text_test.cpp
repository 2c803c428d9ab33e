// What reaches a terminal: control bytes escaped, valid UTF-8 as it is.

#include <gtest/gtest.h>

#include <string>

#include "value/codepage.h"
#include "value/terminal_text.h"

namespace pervedra {
namespace {

TEST(TerminalText, EscapesWhatATerminalWouldObey) {
  const struct {
    std::string text, shown;
  } cases[] = {
      // Plain text, Windows paths and Lithuanian letters pass unchanged.
      {"", ""},
      {"birzelis.mokesis", "birzelis.mokesis"},
      {"C:\\Data\\Mok\xC4\x97jimai\\bir\xC5\xBE" "elis.mokesis", "C:\\Data\\Mok\xC4\x97jimai\\bir\xC5\xBE" "elis.mokesis"},
      {"\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB5\xD0\xB6\xD0\xB8 \xE2\x82\xAC \xF0\x9F\x92\xB6", "\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB5\xD0\xB6\xD0\xB8 \xE2\x82\xAC \xF0\x9F\x92\xB6"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // U+FFFD, a lone surrogate of a Windows name
      // A line feed would start a line that looks like the program's own.
      {"a\nFILE:7:5: forged", "a\\nFILE:7:5: forged"},
      {"tab\there\r\n", "tab\\there\\r\\n"},
      // Escape sequences: clear the screen, move the cursor, set the title.
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x08\x0b\x0c\x1f", "\\x08\\x0b\\x0c\\x1f"},
      {"del\x7f", "del\\x7f"},
      // C1 controls as UTF-8: U+009B is a CSI, U+0085 a line end to some.
      {"\xC2\x9B" "2J \xC2\x85 \xC2\x80 \xC2\x9F", "\\u009b2J \\u0085 \\u0080 \\u009f"},
      {"\xC2\xA0", "\xC2\xA0"},  // U+00A0, the first character after them, shows
      // Bytes that are no UTF-8: each one escaped, the text after them kept.
      {"\x9B" "2J", "\\x9b2J"},
      {"bir\xFE" "elis", "bir\\xfeelis"},  // a Windows-1257 name on a UTF-8 system
      {"\xC0\x9B", "\\xc0\\x9b"},          // an overlong ESC-like form
      {"\xE2\x82", "\\xe2\\x82"},          // a letter cut short at the end
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"}, // an encoded surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(terminalText(c.text), c.shown);
  }
}

// Whatever goes in, what comes out is valid UTF-8 without a control
// character, and escaping it again changes nothing.
TEST(TerminalText, LeavesNoControlCharacterForAnyByte) {
  for (int first = 0; first < 256; ++first) {
    for (int second : {0x1B, 0x41, 0x85, 0x9B, 0xBF, 0xC2}) {
      const std::string text{static_cast<char>(first), static_cast<char>(second), 'x'};
      SCOPED_TRACE(::testing::PrintToString(text));
      const std::string shown = terminalText(text);
      for (std::size_t at = 0; at < shown.size();) {
        const char32_t character = nextUtf8(shown, at);
        ASSERT_NE(character, kMalformedUtf8);
        EXPECT_FALSE(character < 0x20 || (character >= 0x7F && character <= 0x9F)) << std::hex << static_cast<unsigned long>(character);
      }
      EXPECT_EQ(terminalText(shown), shown);
    }
  }
}

}  // namespace
}  // namespace pervedra
