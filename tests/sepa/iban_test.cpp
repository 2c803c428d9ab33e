#include "sepa/iban.h"

#include <gtest/gtest.h>

#include <string>

namespace pervedra {
namespace {

struct Case {
  std::string text;
  IbanStatus status;
};

TEST(Iban, StatusOfEachKindOfText) {
  const Case cases[] = {
      // Valid IBANs of several countries, shortest (NO, 15) to longest (RU, 33).
      {"LT121000011101001000", IbanStatus::Valid},
      {"LT737300010012345678", IbanStatus::Valid},
      {"GB82WEST12345698765432", IbanStatus::Valid},
      {"DE89370400440532013000", IbanStatus::Valid},
      {"FR1420041010050500013M02606", IbanStatus::Valid},
      {"NO9386011117947", IbanStatus::Valid},
      {"MT84MALT011000012345MTLCAST001S", IbanStatus::Valid},
      {"LC55HEMM000100010012001200023015", IbanStatus::Valid},
      {"RU0304452522540817810538091310419", IbanStatus::Valid},
      {"EE382200221020145685", IbanStatus::Valid},
      {"LV80BANK0000435195001", IbanStatus::Valid},
      {"PL61109010140000071219812874", IbanStatus::Valid},
      {"YE15CBYE0001018861234567891234", IbanStatus::Valid},
      // Letters of the BBAN count alike in either case, as the registry allows.
      {"GB82west12345698765432", IbanStatus::Valid},
      // The same numbers with one check digit or one account digit changed.
      {"LT131000011101001000", IbanStatus::WrongCheckDigits},
      {"LT121000011101001001", IbanStatus::WrongCheckDigits},
      {"GB83WEST12345698765432", IbanStatus::WrongCheckDigits},
      {"DE89370400440532013001", IbanStatus::WrongCheckDigits},
      {"FR1420041010050500013N02606", IbanStatus::WrongCheckDigits},
      {"NO9386011117948", IbanStatus::WrongCheckDigits},
      // Two digits swapped: the error mod 97 is meant to catch.
      {"DE89370400440532031000", IbanStatus::WrongCheckDigits},
      // A length other than the registry's for the country (a digit missing or extra).
      {"LT12100001110100100", IbanStatus::WrongLength},
      {"LT1210000111010010001", IbanStatus::WrongLength},
      {"DE8937040044053201300", IbanStatus::WrongLength},
      {"NO93860111179470", IbanStatus::WrongLength},
      {"GB82WEST1234569876543", IbanStatus::WrongLength},
      // A country code the registry does not list.
      {"US64SVBKUS6S3300958879", IbanStatus::UnknownCountry},
      {"XX121000011101001000", IbanStatus::UnknownCountry},
      {"ZZ00A", IbanStatus::UnknownCountry},
      // Not the schema's form: a space, lower-case or missing country
      // letters, letters for check digits, a sign, over 34 characters.
      {"LT12 1000 0111 0100 1000", IbanStatus::BadForm},
      {"LT121000011101001000 ", IbanStatus::BadForm},
      {"lt121000011101001000", IbanStatus::BadForm},
      {"Lt121000011101001000", IbanStatus::BadForm},
      {"121000011101001000", IbanStatus::BadForm},
      {"LTAB1000011101001000", IbanStatus::BadForm},
      {"LT12-000011101001000", IbanStatus::BadForm},
      {"LT12100001110100100\xE0", IbanStatus::BadForm},
      {"LT12", IbanStatus::BadForm},
      {"LT12" + std::string(31, '1'), IbanStatus::BadForm},
      {std::string("LT12\0", 5), IbanStatus::BadForm},
      {"", IbanStatus::Empty},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ibanStatus(c.text), c.status) << "[" << c.text << "]";
    EXPECT_EQ(isValidIban(c.text), c.status == IbanStatus::Valid) << "[" << c.text << "]";
  }
}

// The registry's lengths run from 15 (Norway) to 33 (Russia); a few spot
// checks, and nothing for codes that are not two capital letters.
TEST(Iban, RegistryLengths) {
  const struct {
    const char* country;
    std::size_t length;
  } cases[] = {{"LT", 20}, {"LV", 21}, {"EE", 20}, {"DE", 22}, {"PL", 28}, {"NO", 15}, {"RU", 33}, {"LC", 32},
               {"MT", 31}, {"BE", 16}, {"US", 0},  {"lt", 0},  {"L", 0},   {"LTU", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(ibanLengthOf(c.country), c.length) << c.country;
}

}  // namespace
}  // namespace pervedra
