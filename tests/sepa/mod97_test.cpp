#include "sepa/mod97.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pervedra {
namespace {

// The remainder worked out the plain way, one character and one division
// at a time, as the standard describes it.
unsigned plainRotatedMod97(const std::string& text) {
  const std::string rotated = text.substr(4) + text.substr(0, 4);
  unsigned remainder = 0;
  for (char c : rotated) {
    const unsigned value = kAlphanumericValues[static_cast<unsigned char>(c)];
    remainder = (value < 10 ? remainder * 10 + value : remainder * 100 + value) % 97;
  }
  return remainder;
}

// The fast reading takes runs of eight digits in one step: texts of every
// length, of digits alone, of letters and digits, and with a letter at each
// place of a run, must give the plain remainder.
TEST(Mod97, GivesThePlainRemainderOnRandomTexts) {
  std::mt19937 random(97);
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (int round = 0; round < 20000; ++round) {
    const std::size_t length = 4 + random() % 40;
    const std::size_t kinds = round % 3 == 0 ? 10 : alphabet.size();
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % kinds];
    if (round % 5 == 0) text[random() % length] = 'Z';
    ASSERT_EQ(rotatedMod97(text), plainRotatedMod97(text)) << text;
  }
}

TEST(Mod97, KnownRemainders) {
  // A valid IBAN leaves 1; one digit more leaves 2; a letter in the first
  // or the second run of eight is read as two digits.
  EXPECT_EQ(rotatedMod97("LT121000011101001000"), 1u);
  EXPECT_EQ(rotatedMod97("LT131000011101001000"), 2u);
  EXPECT_EQ(rotatedMod97("LT12100001110100100A"), plainRotatedMod97("LT12100001110100100A"));
  EXPECT_EQ(rotatedMod97("LT1210000111A1001000"), plainRotatedMod97("LT1210000111A1001000"));
}

}  // namespace
}  // namespace pervedra
