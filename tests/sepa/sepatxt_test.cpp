#include "sepa/sepatxt.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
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

// What one byte becomes, by the classes above, for the reference below.
std::string contributionOf(unsigned char byte) {
  if (std::isalnum(byte) && byte < 0x80) return std::string(1, static_cast<char>(byte));
  const std::string signs = " '()+,-./:?";
  if (signs.find(static_cast<char>(byte)) != std::string::npos) return std::string(1, static_cast<char>(byte));
  const std::map<unsigned char, std::string> others = {
      {0xE0, "a"}, {0xE8, "c"}, {0xE6, "e"}, {0xEB, "e"}, {0xE1, "i"}, {0xF0, "s"}, {0xF8, "u"},
      {0xFB, "u"}, {0xFE, "z"}, {0xC0, "A"}, {0xC8, "C"}, {0xC6, "E"}, {0xCB, "E"}, {0xC1, "I"},
      {0xD0, "S"}, {0xD8, "U"}, {0xDB, "U"}, {0xDE, "Z"}, {0x5F, "-"}, {0x22, "'"}, {0x80, "E"},
      {0x26, "+"}, {0x40, "(at)"}};
  const auto found = others.find(byte);
  return found != others.end() ? found->second : "?";
}

// The rule spelt out plainly: trailing spaces off, every byte by its class,
// each run of slashes as one, then no slash at either end.
std::string reference(std::string_view text) {
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  std::string out;
  for (unsigned char byte : text) {
    if (byte == '/' && !out.empty() && out.back() == '/') continue;
    out += contributionOf(byte);
  }
  if (!out.empty() && out.front() == '/') out.erase(0, 1);
  if (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// Texts that stand in the SEPA set (copied whole), that change part way
// (copied up to there), and long ones (made in pieces), with slashes where
// they are kept and where they go, written into one result from text to text
// as the block writer does, so that a longer earlier result must not show through.
TEST(SepaTxt, AgreesWithTheRuleOnTextsOfEveryKind) {
  std::mt19937 random(20);
  const std::string alphabet = "Ab9 -/./'?(\xE0\xC0@&_\"\x01\x80\xFF";
  std::string result = std::string(5000, 'z');
  for (int i = 0; i < 3000; ++i) {
    const std::size_t size = i % 10 == 0 ? random() % 9000 : random() % 300;
    std::string text(size, 'x');
    // Mostly letters and digits, now and then any of the awkward bytes.
    for (char& c : text)
      if (random() % 6 == 0) c = alphabet[random() % alphabet.size()];
    if (i % 3 == 0 && !text.empty()) text.front() = '/';
    if (i % 5 == 0 && !text.empty()) text.back() = i % 2 ? '/' : ' ';
    sepaTextInto(result, text);
    ASSERT_EQ(result, reference(text)) << "text [" << text << "]";
  }
  for (const std::string_view text : {"A/B/C", "A//B", "/A/B", "A/B/", "A/B/ ", "SF-2026/000001", "a/ b"}) {
    sepaTextInto(result, text);
    EXPECT_EQ(result, reference(text)) << text;
  }
}

}  // namespace
}  // namespace pervedra
