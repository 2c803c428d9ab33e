#include "sepa/asmens_kodas.h"

#include <gtest/gtest.h>

#include <string>

namespace pervedra {
namespace {

struct Case {
  std::string text;
  bool valid;
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(ASM_KOD_GERAS(c.text), c.valid) << "[" << c.text << "]";
}

TEST(PersonalCode, CheckDigit) {
  expectCases({
      // Month 00, no date check; S = 3, R = 3.
      {"30000000003", true},
      {"30000000004", false},
      // S = 10: the second weights give 30, R = 8.
      {"30000000078", true},
      // S = 32, R = 10; the second sum 21 gives 10 again, which counts as 0.
      {"30000000320", true},
      {"00000000000", true},
      // A real-looking code: born 24 September 1933, via the second weights.
      {"33309240064", true},
      {"33309240065", false},
      {"3000000000A", false},
      {"A0000000003", false},
      {"3000000000 ", false},
  });
}

TEST(PersonalCode, BirthDate) {
  expectCases({
      {"30013000000", false},  // month 13
      {"30104310000", false},  // 31 April 1901
      {"30002290000", false},  // 29 February 1900: not a leap year
      {"30001320007", false},  // day 32
      // Month 00 skips the day, even 99; day 00 skips the date.
      {"30000990008", true},
      {"30005000006", true},
      // 29 February 2000 (G = 5 or 6) is a leap day.
      {"50002290002", true},
      {"60002290003", true},
      // G = 0 lies in the 1800s (1896 is a leap year), 1 too (1800 is not).
      {"09602290000", true},
      {"10002290009", false},
      // G = 7 is the 2100s (2100 is no leap year), 9 the 2200s.
      {"70002290004", false},
      {"90002290006", false},
      {"90402290007", true},
      {"38512311233", true},
      {"49912319998", true},
      {"52404301230", true},
  });
}

// A date that does not exist fails whatever the check digit says.
TEST(PersonalCode, WrongDateFailsBeforeTheChecksum) {
  for (char k = '0'; k <= '9'; ++k) {
    EXPECT_FALSE(ASM_KOD_GERAS(std::string("3000229000") + k)) << k;
    EXPECT_FALSE(ASM_KOD_GERAS(std::string("3000431000") + k)) << k;
  }
}

// Only 11-byte texts are examined; callers test the length themselves.
TEST(PersonalCode, OtherLengthsAreNotExamined) {
  expectCases({
      {"", true},
      {"3000000000", true},
      {"300000000034", true},
      {"not a code", true},
      {" 33309240064", true},
  });
}

}  // namespace
}  // namespace pervedra
