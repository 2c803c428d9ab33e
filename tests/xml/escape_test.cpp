// The escaping routine against the byte-by-byte rule it stands for, on texts
// whose special bytes fall at every position of a run of 8 and of 16 bytes:
// the fast path for plain ASCII must hand every other byte to the table. The
// same test runs against the portable path (escape_portable_test).

#include "xml/escape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "value/codepage.h"
#include "xml/text_buffer.h"

namespace pervedra {
namespace {

// The rule, one byte at a time.
std::string expected(std::string_view text, bool toUtf8) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += '?';
        else if (c >= 0x80 && toUtf8)
          out += cp1257ToUtf8(std::string(1, static_cast<char>(c)));
        else
          out += static_cast<char>(c);
    }
  }
  return out;
}

std::string escaped(std::string_view text, bool toUtf8, std::string out = {}) {
  {
    TextBuffer buffer(out);  // cuts `out` to what was written when it goes
    appendEscaped(buffer, text, toUtf8);
  }
  return out;
}

TEST(Escape, EveryByteAtEveryPositionOfARun) {
  for (bool toUtf8 : {true, false}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (std::size_t at = 0; at < 40; ++at) {
        std::string text(40, 'a');
        text[at] = static_cast<char>(byte);
        ASSERT_EQ(escaped(text, toUtf8), expected(text, toUtf8)) << "byte " << byte << " at " << at;
      }
    }
  }
}

TEST(Escape, RandomTextsOfAnyLengthAppendToWhatIsThere) {
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    std::string text(random() % 300, ' ');
    // Mostly plain ASCII, as payment texts are, with special bytes now and then.
    for (char& c : text) c = static_cast<char>(random() % 8 ? 32 + random() % 95 : random() % 256);
    const bool toUtf8 = i % 2;
    ASSERT_EQ(escaped(text, toUtf8, "head"), "head" + expected(text, toUtf8));
  }
  // A text longer than the pieces it goes in.
  const std::string large = std::string(5000, 'x') + "&\xE0" + std::string(9000, 'y');
  EXPECT_EQ(escaped(large, true), expected(large, true));
  EXPECT_EQ(escaped("", true, "kept"), "kept");
}

// escapeInto writes into room made once for many texts: it must give what
// appendEscaped gives and touch nothing past escapedRoom(), even for texts
// whose every byte grows most, at every length around the 16-byte runs.
TEST(Escape, IntoRoomStaysWithinEscapedRoom) {
  constexpr char kUntouched = '\x5A';
  for (const char widest : {'"', '\'', 'a', '\xE0'}) {
    for (std::size_t size = 0; size <= 40; ++size) {
      const std::string text(size, widest);
      std::string room(escapedRoom(size) + 64, kUntouched);
      const char* const begin = room.data();
      const char* end = escapeInto(room.data(), text, true);
      ASSERT_EQ(std::string(begin, end), expected(text, true)) << "size " << size;
      ASSERT_EQ(room.find_first_not_of(kUntouched, escapedRoom(size)), std::string::npos)
          << "written past the room for " << size << " bytes of " << widest;
    }
  }
}

}  // namespace
}  // namespace pervedra
