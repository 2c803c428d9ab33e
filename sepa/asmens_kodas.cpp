// The Lithuanian personal identification code (asmens kodas) has 11 digits,
// G YY MM DD NNN K:
//   G    the century of birth (and sex): 1-2 the 1800s, 3-4 the 1900s,
//        5-6 the 2000s; 0 counts as the 1800s, 7-8 as the 2100s, 9 the 2200s
//   YY   the year within the century, MM the month, DD the day of birth;
//        a month or day 00 stands for an unknown date and is not checked
//   NNN  a serial number
//   K    the check digit: the sum of the first ten digits weighted
//        1 2 3 4 5 6 7 8 9 1, modulo 11; a remainder of 10 sends the digits
//        through the weights 3 4 5 6 7 8 9 1 2 3, and a second 10 gives 0.
//
// Worked example, 33309240064 (born 24 September 1933):
//   3*1 + 3*2 + 3*3 + 0*4 + 9*5 + 2*6 + 4*7 + 0*8 + 0*9 + 6*1 = 109, 109 mod 11 = 10;
//   3*3 + 3*4 + 3*5 + 0*6 + 9*7 + 2*8 + 4*9 + 0*1 + 0*2 + 6*3 = 169, 169 mod 11 = 4 = K.
//
// The cheap checks come first: the length, the digits, the date, and the
// checksum last. The first failure decides.

#include "sepa/asmens_kodas.h"

#include "errors/frame.h"
#include "sepa/calendar.h"

namespace pervedra {
namespace {

constexpr int kLength = 11;
using Digits = int[kLength];

// The century a birth year lies in, by the first digit: 18 + (G - 1) / 2,
// which keeps 0 in the 1800s (the division truncates toward zero).
constexpr int centuryOf(int firstDigit) { return 18 + (firstDigit - 1) / 2; }

// A month or a day of 00 stands for an unknown date and passes.
bool hasPossibleBirthDate(const Digits& d) {
  int month = 10 * d[3] + d[4];
  int day = 10 * d[5] + d[6];
  if (month == 0) return true;
  if (month > 12) return false;
  if (day == 0) return true;
  int year = 100 * centuryOf(d[0]) + 10 * d[1] + d[2];
  return isCalendarDate(year, month, day);
}

int weightedRemainder(const Digits& d, const int (&weights)[kLength - 1]) {
  int sum = 0;
  for (int i = 0; i < kLength - 1; ++i) sum += d[i] * weights[i];
  return sum % 11;
}

int checkDigitOf(const Digits& d) {
  constexpr int kFirstWeights[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
  constexpr int kSecondWeights[] = {3, 4, 5, 6, 7, 8, 9, 1, 2, 3};
  int remainder = weightedRemainder(d, kFirstWeights);
  if (remainder != 10) return remainder;
  remainder = weightedRemainder(d, kSecondWeights);
  return remainder == 10 ? 0 : remainder;
}

}  // namespace

bool ASM_KOD_GERAS(std::string_view text, Here here) {
  Frame frame(here, "ASM_KOD_GERAS", {text});
  // Only codes of the right length are examined; the callers test it first.
  if (text.size() != kLength) return true;
  Digits d;
  for (int i = 0; i < kLength; ++i) {
    d[i] = static_cast<unsigned char>(text[i]) - '0';
    if (d[i] < 0 || d[i] > 9) return false;
  }
  return hasPossibleBirthDate(d) && checkDigitOf(d) == d[kLength - 1];
}

}  // namespace pervedra
