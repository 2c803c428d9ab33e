// National check digits inside the BBAN, one rule per country, each with a
// published example that passes it:
//
//   BE  bank 3, account 7, check 2: the first ten digits modulo 97, 97 for
//       a remainder of 0 (BE68539007547034: 5390075470 mod 97 = 34).
//   ES  bank 4, branch 4, two check digits, account 10: each check digit is
//       11 - (sum of digits times 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 mod 11),
//       11 giving 0 and 10 giving 1; the first over "00" + bank + branch, the
//       second over the account (ES9121000418450200051332: 45).
//   NO  bank 4, account 6, check 1: 11 - (sum of the ten digits times
//       5, 4, 3, 2, 7, 6, 5, 4, 3, 2 mod 11), 11 giving 0; a result of 10 is
//       never issued (NO9386011117947: 7).
//   ME, RS (bank 3, account 13, check 2), BA (3, 3, 8, 2), PT (4, 4, 11, 2),
//   SI (5, 8, 2): the whole BBAN leaves 1 modulo 97, ISO 7064 mod 97-10
//   (ME25505000012345678951, RS35260005601001611379, BA391290079401028494,
//   PT50000201231234567890154, SI56263300012039086: the registry's examples).

#include "sepa/iban_national_check.h"

#include <cstddef>
#include <cstdint>

#include "sepa/mod97.h"

namespace pervedra {
namespace {

unsigned digitAt(std::string_view text, std::size_t at) { return static_cast<unsigned>(text[at] - '0'); }

unsigned mod97(std::string_view digits) {
  Mod97 number;
  number.add(digits);
  return number.remainder();
}

bool belgian(std::string_view bban) {
  const unsigned remainder = mod97(bban.substr(0, 10));
  return digitAt(bban, 10) * 10 + digitAt(bban, 11) == (remainder == 0 ? 97 : remainder);
}

// 11 - (the sum of the first ten digits times `weights` mod 11): from 1 to
// 11, each country taking 10 and 11 its own way.
unsigned elevenLessWeightedSum(std::string_view digits, const unsigned (&weights)[10]) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < 10; ++i) sum += digitAt(digits, i) * weights[i];
  return 11 - sum % 11;
}

// One Spanish check digit over ten digits.
unsigned spanishCheckDigit(std::string_view tenDigits) {
  constexpr unsigned kWeights[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
  const unsigned digit = elevenLessWeightedSum(tenDigits, kWeights);
  return digit == 11 ? 0 : digit == 10 ? 1 : digit;
}
bool spanish(std::string_view bban) {
  const char bankAndBranch[10] = {'0', '0', bban[0], bban[1], bban[2], bban[3], bban[4], bban[5], bban[6], bban[7]};
  return digitAt(bban, 8) == spanishCheckDigit(std::string_view(bankAndBranch, 10)) &&
         digitAt(bban, 9) == spanishCheckDigit(bban.substr(10, 10));
}

bool norwegian(std::string_view bban) {
  constexpr unsigned kWeights[] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
  const unsigned digit = elevenLessWeightedSum(bban, kWeights);
  return digit != 10 && digitAt(bban, 10) == (digit == 11 ? 0 : digit);
}

bool mod97Leaves1(std::string_view bban) { return mod97(bban) == 1; }

struct NationalCheck {
  char country[3];
  bool (*holds)(std::string_view bban);
};

constexpr NationalCheck kNationalChecks[] = {
    {"BA", mod97Leaves1}, {"BE", belgian}, {"ES", spanish},      {"ME", mod97Leaves1},
    {"NO", norwegian},    {"PT", mod97Leaves1}, {"RS", mod97Leaves1}, {"SI", mod97Leaves1},
};

}  // namespace

bool hasValidNationalCheckDigits(std::string_view iban) {
  if (iban.size() < 4) return true;
  for (const NationalCheck& check : kNationalChecks)
    if (iban[0] == check.country[0] && iban[1] == check.country[1]) return check.holds(iban.substr(4));
  return true;
}

}  // namespace pervedra
