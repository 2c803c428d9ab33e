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
      // Capitals only: a lowercase letter in the BBAN is refused though the
      // checksum, which counts letters alike in either case, holds.
      {"GB82west12345698765432", IbanStatus::Lowercase},
      {"NL20ingb0001234567", IbanStatus::Lowercase},
      {"LT12100001110100100a", IbanStatus::Lowercase},
      // The registry's structure of the BBAN, checksum right: a letter where
      // it wants digits (n), a digit where it wants capitals (a).
      {"AT0904316474A1079314", IbanStatus::WrongStructure},
      {"NL5630030A17164300", IbanStatus::WrongStructure},
      {"GB20WES212345698765432", IbanStatus::WrongStructure},
      // Brazil wants a capital after 23 digits: a digit there misfits, though
      // every one of the first 24 places is a digit (they are read in words).
      {"BR1800360305000010009795493C1", IbanStatus::Valid},
      {"BR180036030500001000979549311", IbanStatus::WrongStructure},
      // Check digits from 02 to 98 only: 00, 01 and 99 pass mod 97 exactly
      // when 97, 98 and 02 do.
      {"LT977300035274694379", IbanStatus::Valid},
      {"LT007300035274694379", IbanStatus::WrongCheckDigits},
      {"LT987300035274694458", IbanStatus::Valid},
      {"LT017300035274694458", IbanStatus::WrongCheckDigits},
      {"LT027300035274694440", IbanStatus::Valid},
      {"LT997300035274694440", IbanStatus::WrongCheckDigits},
      // National check digits inside the BBAN, the IBAN's own check digits
      // right: each country's published example, then a digit changed.
      {"BE68539007547034", IbanStatus::Valid},
      {"BE71096123456769", IbanStatus::Valid},
      {"BE54000000000097", IbanStatus::Valid},  // remainder 0: check 97
      {"BE41539007547035", IbanStatus::WrongNationalCheckDigits},
      {"ES9121000418450200051332", IbanStatus::Valid},
      {"ES8200000000000000000000", IbanStatus::Valid},  // 11 gives 0
      {"ES2121000418450200051331", IbanStatus::WrongNationalCheckDigits},
      {"ES2921000418460200051332", IbanStatus::WrongNationalCheckDigits},
      {"ME25505000012345678951", IbanStatus::Valid},
      {"ME95505000012345678952", IbanStatus::WrongNationalCheckDigits},
      {"NO9386011117947", IbanStatus::Valid},
      {"NO2386011117946", IbanStatus::WrongNationalCheckDigits},
      {"NO7586011117980", IbanStatus::WrongNationalCheckDigits},  // 10: no such account
      {"RS35260005601001611379", IbanStatus::Valid},
      {"RS62260005601001611378", IbanStatus::WrongNationalCheckDigits},
      {"PT50000201231234567890154", IbanStatus::Valid},
      {"PT23000201231234567890155", IbanStatus::WrongNationalCheckDigits},
      {"SI56263300012039086", IbanStatus::Valid},
      {"SI29263300012039087", IbanStatus::WrongNationalCheckDigits},
      {"BA391290079401028494", IbanStatus::Valid},
      {"BA121290079401028495", IbanStatus::WrongNationalCheckDigits},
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

// Where an independent validator (python-stdnum 1.18, Debian's
// python3-stdnum, iban.is_valid) answers otherwise on generated IBANs of every
// registry country, and why; the validator's answer is noted beside ours. On
// everything else (valid numbers, typos, broken structures, lengths,
// unknown countries, ES, ME and NO national digits) the two agree.
TEST(Iban, WhereAnIndependentValidatorDiffers) {
  const struct {
    const char* text;
    IbanStatus status;
    bool otherAccepts;
  } cases[] = {
      // ISO 13616 gives check digits 02 to 98; the other checks mod 97 alone.
      {"AD0060384996SKCG7R1D9I2R", IbanStatus::WrongCheckDigits, true},
      {"AD0145615473JD5G6E7SZ6C7", IbanStatus::WrongCheckDigits, true},
      {"AD9986764584NY8BPJCKX4VR", IbanStatus::WrongCheckDigits, true},
      // The other upper-cases before it checks; an XML file gets the text as written.
      {"ad5621753377buitgcg7kxbf", IbanStatus::BadForm, true},
      {"AD5621753377buitgcg7kxbf", IbanStatus::Lowercase, true},
      // Countries the registry added after the other's copy of it (Falkland
      // Islands, Honduras, Mongolia, Nicaragua, Oman, Somalia, Yemen).
      {"FK90ND549002823534", IbanStatus::Valid, false},
      {"HN10LQOR40853690634390788119", IbanStatus::Valid, false},
      {"MN817639571948718475", IbanStatus::Valid, false},
      {"NI88FMNB55449633588078763928", IbanStatus::Valid, false},
      {"OM0698604LE29CF5APMZAJU", IbanStatus::Valid, false},
      {"SO109469964512271708834", IbanStatus::Valid, false},
      {"YE10KCDO2366CF7B31BIEQIZYZORWI", IbanStatus::Valid, false},
      // The other also wants a Belgian bank code from its own list of banks,
      // which lacks the code of the standard's own example.
      {"BE68539007547034", IbanStatus::Valid, false},
      // National check digits the other does not know: BA, PT, RS, SI.
      {"BA064699049782586474", IbanStatus::WrongNationalCheckDigits, true},
      {"PT84770670278015935335190", IbanStatus::WrongNationalCheckDigits, true},
      {"RS66366612951273854053", IbanStatus::WrongNationalCheckDigits, true},
      {"SI61663202340342496", IbanStatus::WrongNationalCheckDigits, true},
      // A Norwegian account of bank 0000: the other drops the zeros and
      // checks the seven-digit form (Luhn) instead of the mod 11 digit.
      {"NO4900001000004", IbanStatus::Valid, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ibanStatus(c.text), c.status) << c.text;
    EXPECT_NE(c.status == IbanStatus::Valid, c.otherAccepts) << c.text << ": listed as a difference";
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
