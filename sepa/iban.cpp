// IBAN, the international bank account number of ISO 13616, is
//   CC KK BBAN
//   CC    the country code, two capital letters (ISO 3166)
//   KK    two check digits, 02 to 98
//   BBAN  the national account number, up to 30 capital letters or digits,
//         in the structure that the IBAN registry fixes for the country
//         (LT: 5!n11!n, five digits of bank code and eleven of account)
// The check digits make the whole number, read with A = 10 ... Z = 35 after
// moving CC KK to the end, leave the remainder 1 modulo 97 (ISO 7064 mod 97-10).
// Some countries add check digits of their own inside the BBAN
// (iban_national_check.cpp).
//
// Worked example, LT121000011101001000:
//   1000011101001000 LT12 -> 1000011101001000 21 29 12
//   1000011101001000212912 mod 97 = 1: valid.
//   LT131000011101001000 leaves 2: wrong check digits.
//
// The cheap checks come first: the form (the schema's pattern
// [A-Z]{2}[0-9]{2}[a-zA-Z0-9]{1,30}), the country, the length, capitals,
// the registry's structure, and the checksums last. The first failure decides.

#include "sepa/iban.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "errors/frame.h"
#include "sepa/iban_national_check.h"
#include "sepa/mod97.h"

namespace pervedra {
namespace {

struct RegistryEntry {
  char country[3];
  // The BBAN as the registry writes it: runs of a count, "!" (exactly that
  // many) and a kind, n (digits), a (capital letters) or c (capitals or digits).
  const char* bban;
};

// Every country of the SWIFT IBAN registry with the structure of its BBAN,
// as the registry publishes them. Territories that use another country's
// code (French overseas departments under FR, the Channel Islands under GB,
// the Aaland Islands under FI) have no entry of their own.
constexpr RegistryEntry kRegistry[] = {
    {"AD", "4!n4!n12!c"}, {"AE", "3!n16!n"}, {"AL", "8!n16!c"}, {"AT", "5!n11!n"}, {"AZ", "4!a20!c"},
    {"BA", "3!n3!n8!n2!n"}, {"BE", "3!n7!n2!n"}, {"BG", "4!a4!n2!n8!c"}, {"BH", "4!a14!c"}, {"BI", "5!n5!n11!n2!n"},
    {"BR", "8!n5!n10!n1!a1!c"}, {"BY", "4!c4!n16!c"}, {"CH", "5!n12!c"}, {"CR", "4!n14!n"}, {"CY", "3!n5!n16!c"},
    {"CZ", "4!n6!n10!n"}, {"DE", "8!n10!n"}, {"DJ", "5!n5!n11!n2!n"}, {"DK", "4!n9!n1!n"}, {"DO", "4!c20!n"},
    {"EE", "2!n2!n11!n1!n"}, {"EG", "4!n4!n17!n"}, {"ES", "4!n4!n1!n1!n10!n"}, {"FI", "3!n11!n"}, {"FK", "2!a12!n"},
    {"FO", "4!n9!n1!n"}, {"FR", "5!n5!n11!c2!n"}, {"GB", "4!a6!n8!n"}, {"GE", "2!a16!n"}, {"GI", "4!a15!c"},
    {"GL", "4!n9!n1!n"}, {"GR", "3!n4!n16!c"}, {"GT", "4!c20!c"}, {"HN", "4!a20!n"}, {"HR", "7!n10!n"},
    {"HU", "3!n4!n1!n15!n1!n"}, {"IE", "4!a6!n8!n"}, {"IL", "3!n3!n13!n"}, {"IQ", "4!a3!n12!n"},
    {"IS", "4!n2!n6!n10!n"}, {"IT", "1!a5!n5!n12!c"}, {"JO", "4!a4!n18!c"}, {"KW", "4!a22!c"}, {"KZ", "3!n13!c"},
    {"LB", "4!n20!c"}, {"LC", "4!a24!c"}, {"LI", "5!n12!c"}, {"LT", "5!n11!n"}, {"LU", "3!n13!c"},
    {"LV", "4!a13!c"}, {"LY", "3!n3!n15!n"}, {"MC", "5!n5!n11!c2!n"}, {"MD", "2!c18!c"}, {"ME", "3!n13!n2!n"},
    {"MK", "3!n10!c2!n"}, {"MN", "4!n12!n"}, {"MR", "5!n5!n11!n2!n"}, {"MT", "4!a5!n18!c"},
    {"MU", "4!a2!n2!n12!n3!n3!a"}, {"NI", "4!a20!n"}, {"NL", "4!a10!n"}, {"NO", "4!n6!n1!n"}, {"OM", "3!n16!c"},
    {"PK", "4!a16!c"}, {"PL", "8!n16!n"}, {"PS", "4!a21!c"}, {"PT", "4!n4!n11!n2!n"}, {"QA", "4!a21!c"},
    {"RO", "4!a16!c"}, {"RS", "3!n13!n2!n"}, {"RU", "9!n5!n15!c"}, {"SA", "2!n18!c"}, {"SC", "4!a2!n2!n16!n3!a"},
    {"SD", "2!n12!n"}, {"SE", "3!n16!n1!n"}, {"SI", "5!n8!n2!n"}, {"SK", "4!n6!n10!n"}, {"SM", "1!a5!n5!n12!c"},
    {"SO", "4!n3!n12!n"}, {"ST", "4!n4!n11!n2!n"}, {"SV", "4!a20!n"}, {"TL", "3!n14!n2!n"}, {"TN", "2!n3!n13!n2!n"},
    {"TR", "5!n1!n16!c"}, {"UA", "6!n19!c"}, {"VA", "3!n15!n"}, {"VG", "4!a16!n"}, {"XK", "4!n10!n2!n"},
    {"YE", "4!a4!n18!c"},
};

constexpr bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLowercase(char c) { return c >= 'a' && c <= 'z'; }

constexpr std::size_t countryIndex(char first, char second) {
  return static_cast<std::size_t>(first - 'A') * 26 + static_cast<std::size_t>(second - 'A');
}

// What kind of character each byte is, one bit each, so that a walk along a
// BBAN asks the table once per character.
enum : std::uint8_t { kDigit = 1, kCapital = 2, kLowercase = 4, kOther = 8 };
static_assert(kCapital == 2, "a place's wanted capital is the high bit of its two");
constexpr auto kKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    kinds[static_cast<std::size_t>(c)] = isDigit(ch) ? kDigit : isCapital(ch) ? kCapital : isLowercase(ch) ? kLowercase : kOther;
  }
  return kinds;
}();

// A country's structure spelled out at compile time: two bits per BBAN
// position, from the lowest, the kinds it wants: kDigit (n), kCapital (a),
// or none (c, either).
struct Country {
  std::uint64_t wanted = 0;
  unsigned char length = 0;
};
constexpr Country countryOfStructure(const char* bban) {
  Country country{0, 4};
  std::size_t count = 0;
  for (const char* c = bban; *c; ++c) {
    if (isDigit(*c)) {
      count = count * 10 + static_cast<std::size_t>(*c - '0');
    } else if (*c != '!') {
      for (std::size_t i = 0; i < count; ++i, ++country.length) {
        const std::uint64_t kind = *c == 'n' ? kDigit : *c == 'a' ? kCapital : 0;
        country.wanted |= kind << (2 * (country.length - 4));
      }
      count = 0;
    }
  }
  return country;
}
// The structures spelled out, in registry order, and the registry's place
// of each two-letter code (0: not listed): small tables, as the program's
// size counts.
constexpr auto kCountries = [] {
  std::array<Country, std::size(kRegistry)> countries{};
  for (std::size_t i = 0; i < std::size(kRegistry); ++i) {
    countries[i] = countryOfStructure(kRegistry[i].bban);
    if (countries[i].length > 34) throw "an IBAN has at most 34 characters, two bits a place fit 32";
  }
  return countries;
}();
constexpr auto kPlaceByCode = [] {
  static_assert(std::size(kRegistry) < 255);
  std::array<std::uint8_t, 26 * 26> places{};
  for (std::size_t i = 0; i < std::size(kRegistry); ++i)
    places[countryIndex(kRegistry[i].country[0], kRegistry[i].country[1])] = static_cast<std::uint8_t>(i + 1);
  return places;
}();

// The registry's place of `code` from 1, 0 when not listed.
std::size_t placeOf(std::string_view code) {
  if (code.size() != 2 || !isCapital(code[0]) || !isCapital(code[1])) return 0;
  return kPlaceByCode[countryIndex(code[0], code[1])];
}
const Country* countryOf(std::string_view code) {
  const std::size_t place = placeOf(code);
  return place ? &kCountries[place - 1] : nullptr;
}

// What one walk along the BBAN finds, for the checks to decide in their
// order: the kinds of character it holds, whether digits and capitals stand
// where the structure does not want them, and the checksum of the BBAN so
// far (the country and the check digits follow it).
struct BbanWalk {
  unsigned kinds = 0;
  bool misfit = false;
  Mod97 checksum;
};
BbanWalk walkBban(std::string_view bban, const Country& country) {
  BbanWalk walk;
  unsigned misfit = 0;
  std::uint64_t wanted = country.wanted;
  // Most BBANs are digits alone, eight at a time: then only a place that
  // wants a capital misfits.
  std::size_t digits = 0;
  for (std::uint64_t word; digits + 8 <= bban.size(); digits += 8) {
    std::memcpy(&word, bban.data() + digits, 8);
    if (!areEightDigits(word)) break;
  }
  if (digits > 0) {  // at most 24 of a BBAN's 30 places: the shift stays below 64
    walk.kinds = kDigit;
    const std::uint64_t places = (std::uint64_t{1} << (2 * digits)) - 1;
    misfit = (wanted & places & 0xAAAAAAAAAAAAAAAA) != 0;  // the kCapital bit of each place
    wanted >>= 2 * digits;
  }
  for (char c : bban.substr(digits)) {
    const unsigned kind = kKinds[static_cast<unsigned char>(c)];
    walk.kinds |= kind;
    misfit |= static_cast<unsigned>(wanted & 3u) & ~kind;  // what the place wants and lacks
    wanted >>= 2;
  }
  walk.misfit = misfit != 0;
  if (!(walk.kinds & kOther)) walk.checksum.add(bban);
  return walk;
}

// ISO 13616 gives 02 to 98 only: 00, 01 and 99 leave the same remainders as
// 97, 98 and 02 and can pass the mod 97 check, but no IBAN carries them.
bool hasCheckDigitsInRange(std::string_view text) {
  const int digits = (text[2] - '0') * 10 + (text[3] - '0');
  return digits >= 2 && digits <= 98;
}

}  // namespace

std::size_t ibanLengthOf(std::string_view country) {
  const Country* found = countryOf(country);
  return found ? found->length : 0;
}

std::string_view ibanBbanStructureOf(std::string_view country) {
  const std::size_t place = placeOf(country);
  return place ? kRegistry[place - 1].bban : std::string_view();
}

IbanStatus ibanStatus(std::string_view text, Here here) {
  Frame frame(here, "ibanStatus", {text});
  if (text.empty()) return IbanStatus::Empty;
  // The form is the schema's pattern: two capitals, two digits, 1 to 30 letters or digits.
  if (text.size() < 5 || text.size() > 34 || !isCapital(text[0]) || !isCapital(text[1]) || !isDigit(text[2]) ||
      !isDigit(text[3]))
    return IbanStatus::BadForm;
  const Country* country = countryOf(text.substr(0, 2));
  const BbanWalk walk = walkBban(text.substr(4), country ? *country : Country{});
  if (walk.kinds & kOther) return IbanStatus::BadForm;
  if (!country) return IbanStatus::UnknownCountry;
  if (text.size() != country->length) return IbanStatus::WrongLength;
  if (walk.kinds & kLowercase) return IbanStatus::Lowercase;
  if (walk.misfit) return IbanStatus::WrongStructure;
  Mod97 checksum = walk.checksum;
  checksum.add(text.substr(0, 4));
  if (!hasCheckDigitsInRange(text) || checksum.remainder() != 1) return IbanStatus::WrongCheckDigits;
  if (!hasValidNationalCheckDigits(text)) return IbanStatus::WrongNationalCheckDigits;
  return IbanStatus::Valid;
}

bool isValidIban(std::string_view text, Here here) { return ibanStatus(text, here) == IbanStatus::Valid; }

}  // namespace pervedra
