// IBAN, the international bank account number of ISO 13616, is
//   CC KK BBAN
//   CC    the country code, two capital letters (ISO 3166)
//   KK    two check digits
//   BBAN  the national account number, up to 30 letters or digits, as long
//         as the IBAN registry fixes for the country (LT: 16, so 20 in all)
// The check digits make the whole number, read with A = 10 ... Z = 35 after
// moving CC KK to the end, leave the remainder 1 modulo 97 (ISO 7064 mod 97-10).
//
// Worked example, LT121000011101001000:
//   1000011101001000 LT12 -> 1000011101001000 21 29 12
//   1000011101001000212912 mod 97 = 1: valid.
//   LT131000011101001000 leaves 2: wrong check digits.
//
// The cheap checks come first: the form (the schema's pattern
// [A-Z]{2}[0-9]{2}[a-zA-Z0-9]{1,30}), the country, the length, and the
// checksum last. The first failure decides. Letters of the BBAN may be in
// either case, as the registry allows; they count alike in the checksum.

#include "sepa/iban.h"

#include <array>

#include "errors/frame.h"
#include "sepa/mod97.h"

namespace pervedra {
namespace {

struct RegistryEntry {
  char country[3];
  unsigned char length;
};

// Every country of the SWIFT IBAN registry with its IBAN length. Territories
// that use another country's code (French overseas departments under FR,
// the Channel Islands under GB, the Aaland Islands under FI) have no entry
// of their own.
constexpr RegistryEntry kRegistry[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
    {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24},
    {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18},
    {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27},
    {"GT", 28}, {"HN", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26},
    {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20},
    {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20},
    {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
    {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24},
    {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25},
    {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20},
    {"YE", 30},
};

constexpr bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The registry as a table indexed by the two letters, built once at compile time.
constexpr std::array<unsigned char, 26 * 26> lengthsByCountry() {
  std::array<unsigned char, 26 * 26> table{};
  for (const RegistryEntry& entry : kRegistry) table[(entry.country[0] - 'A') * 26 + (entry.country[1] - 'A')] = entry.length;
  return table;
}
constexpr std::array<unsigned char, 26 * 26> kLengths = lengthsByCountry();

bool hasIbanForm(std::string_view text) {
  if (text.size() < 5 || text.size() > 34) return false;
  if (!isCapital(text[0]) || !isCapital(text[1]) || !isDigit(text[2]) || !isDigit(text[3])) return false;
  // One table lookup a byte: letters and digits have values below 36.
  unsigned others = 0;
  for (char c : text.substr(4)) others |= kAlphanumericValues[static_cast<unsigned char>(c)] & 0x80u;
  return others == 0;
}

}  // namespace

std::size_t ibanLengthOf(std::string_view country) {
  if (country.size() != 2 || !isCapital(country[0]) || !isCapital(country[1])) return 0;
  return kLengths[(country[0] - 'A') * 26 + (country[1] - 'A')];
}

IbanStatus ibanStatus(std::string_view text, Here here) {
  Frame frame(here, "ibanStatus", {text});
  if (text.empty()) return IbanStatus::Empty;
  if (!hasIbanForm(text)) return IbanStatus::BadForm;
  const std::size_t length = ibanLengthOf(text.substr(0, 2));
  if (length == 0) return IbanStatus::UnknownCountry;
  if (text.size() != length) return IbanStatus::WrongLength;
  return rotatedMod97(text) == 1 ? IbanStatus::Valid : IbanStatus::WrongCheckDigits;
}

bool isValidIban(std::string_view text, Here here) { return ibanStatus(text, here) == IbanStatus::Valid; }

}  // namespace pervedra
