#include "sepa/sepatxt.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pervedra {
namespace {

struct Case {
  std::string input;
  std::string result;
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(SEPATXT(c.input), c.result) << "input [" << c.input << "]";
}

// Inputs are Windows-1257 bytes: \xC0 is Ą, \xFE ž, \xF8 ų, \xD0 Š, \x80 €,
// \xFC ü, \xC9 É, \xE9 é.
TEST(SepaTxt, WorkedExamples) {
  expectCases({
      {"\xC0\xFEuol\xF8 g. 5-12", "Azuolu g. 5-12"},
      {"UAB \xD0viesa & Co", "UAB Sviesa + Co"},
      {"Nr@5", "Nr(at)5"},
      {"100\x80", "100E"},
      {"Nr_15", "Nr-15"},
      {"Gr\xFCn; 50%", "Gr?n? 50?"},
      {"l'\xC9t\xE9", "l'?t?"},
      {"//A//B//", "A/B"},
      {"/ABC/", "ABC"},
      {"A / B", "A / B"},
  });
}

// The slash rules: no "//", no slash at either end, whatever the run length.
TEST(SepaTxt, Slashes) {
  expectCases({
      {"/", ""},
      {"//", ""},
      {"///////", ""},
      {"a//////b", "a/b"},
      {"a/ /b", "a/ /b"},
      {"/a/", "a"},
      {"/@/", "(at)"},
      {"_/_", "-/-"},
      // The slash goes after trimming, so the space before it stays.
      {"A /", "A "},
      {"/ ", ""},
      // A leading space stays, so the slash after it is not leading.
      {" /A", " /A"},
  });
}

// Only trailing spaces are trimmed, and before anything else.
TEST(SepaTxt, Spaces) {
  expectCases({
      {"", ""},
      {"     ", ""},
      {"  lead", "  lead"},
      {"trail   ", "trail"},
      {" both ", " both"},
      {"A\t", "A?"},
      {"A\t ", "A?"},
      {"\nA\r", "?A?"},
  });
}

TEST(SepaTxt, AtSignCanOutgrowThirtyFiveCharacters) {
  std::string input = "@" + std::string(34, 'x');
  std::string result = SEPATXT(input);
  EXPECT_EQ(result, "(at)" + std::string(34, 'x'));
  EXPECT_EQ(result.size(), 38u);
  EXPECT_EQ(SEPATXT(std::string(10, '@')).size(), 40u);
}

// Every byte, in the middle of a text, contributes by its class. The expected
// classes are written out here from the character tables, not from the code.
TEST(SepaTxt, EveryByteByItsClass) {
  const std::string permitted =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 '()+,-./:?";
  const std::map<unsigned char, std::string> lithuanian = {
      {0xE0, "a"}, {0xE8, "c"}, {0xE6, "e"}, {0xEB, "e"}, {0xE1, "i"}, {0xF0, "s"},
      {0xF8, "u"}, {0xFB, "u"}, {0xFE, "z"}, {0xC0, "A"}, {0xC8, "C"}, {0xC6, "E"},
      {0xCB, "E"}, {0xC1, "I"}, {0xD0, "S"}, {0xD8, "U"}, {0xDB, "U"}, {0xDE, "Z"}};
  const std::map<unsigned char, std::string> substituted = {
      {0x5F, "-"}, {0x22, "'"}, {0x80, "E"}, {0x26, "+"}, {0x40, "(at)"}};
  int permittedCount = 0, otherCount = 0;
  for (int value = 0; value < 256; ++value) {
    unsigned char byte = static_cast<unsigned char>(value);
    std::string expected;
    if (permitted.find(static_cast<char>(byte)) != std::string::npos) {
      expected = std::string(1, static_cast<char>(byte));
      ++permittedCount;
    } else if (lithuanian.count(byte)) {
      expected = lithuanian.at(byte);
    } else if (substituted.count(byte)) {
      expected = substituted.at(byte);
    } else {
      expected = "?";
      ++otherCount;
    }
    std::string input = std::string("A") + static_cast<char>(byte) + "A";
    EXPECT_EQ(SEPATXT(input), "A" + expected + "A") << "byte " << value;
  }
  EXPECT_EQ(permittedCount, 73);
  EXPECT_EQ(otherCount, 160);
}

}  // namespace
}  // namespace pervedra
