#include "sepa/creditor_reference.h"

#include <gtest/gtest.h>

#include <string>

namespace pervedra {
namespace {

struct Case {
  std::string text;
  CreditorReferenceStatus status;
};

TEST(CreditorReference, StatusOfEachKindOfText) {
  const Case cases[] = {
      // Valid references: the standard's example, the shortest (one
      // character) and the longest (25 in all).
      {"RF18539007547034", CreditorReferenceStatus::Valid},
      {"RF18000000000539007547034", CreditorReferenceStatus::Valid},
      {"RF712348231", CreditorReferenceStatus::Valid},
      {"RF45G72UUR", CreditorReferenceStatus::Valid},
      {"RF741", CreditorReferenceStatus::Valid},
      // One digit changed, two swapped.
      {"RF19539007547034", CreditorReferenceStatus::WrongCheckDigits},
      {"RF18539007547035", CreditorReferenceStatus::WrongCheckDigits},
      {"RF18539007574034", CreditorReferenceStatus::WrongCheckDigits},
      // Nothing after the check digits, or more than 25 characters; an RF
      // mark and a digit, or the mark alone, are taken for a broken reference.
      {"RF18", CreditorReferenceStatus::BadLength},
      {"RF", CreditorReferenceStatus::BadLength},
      {"rf", CreditorReferenceStatus::BadLength},
      {"RF0", CreditorReferenceStatus::BadLength},
      {"RF1", CreditorReferenceStatus::BadLength},
      {"RF180000000000539007547034", CreditorReferenceStatus::BadLength},
      // Spaces (the printed form) and signs are not allowed.
      {"RF18 5390 0754 7034", CreditorReferenceStatus::BadCharacter},
      {"RF18539007547034 ", CreditorReferenceStatus::BadCharacter},
      {"RF18-539007547034", CreditorReferenceStatus::BadCharacter},
      {"RF18\xE0", CreditorReferenceStatus::BadCharacter},
      {"rf18 5390 0754 7034", CreditorReferenceStatus::BadCharacter},
      // Capitals only, the mark included, even where the checksum holds.
      {"RF45g72uur", CreditorReferenceStatus::Lowercase},
      {"rf18539007547034", CreditorReferenceStatus::Lowercase},
      {"Rf18539007547034", CreditorReferenceStatus::Lowercase},
      {"rF18539007547034", CreditorReferenceStatus::Lowercase},
      // Check digits that are not two digits.
      {"RF1X539007547034", CreditorReferenceStatus::WrongCheckDigits},
      // Check digits are 98 minus a remainder, 02 to 98: 00, 01 and 99 are
      // refused though the remainder holds (each body is valid with 97, 98
      // and 02, which leave the same remainders).
      {"RF00100079", CreditorReferenceStatus::WrongCheckDigits},
      {"RF97100079", CreditorReferenceStatus::Valid},
      {"RF01100061", CreditorReferenceStatus::WrongCheckDigits},
      {"RF98100061", CreditorReferenceStatus::Valid},
      {"RF99100043", CreditorReferenceStatus::WrongCheckDigits},
      {"RF02100043", CreditorReferenceStatus::Valid},
      // Other references: no RF mark followed by a digit or by nothing.
      {"", CreditorReferenceStatus::NotCreditorReference},
      {"R", CreditorReferenceStatus::NotCreditorReference},
      {"RFX8539007547034", CreditorReferenceStatus::NotCreditorReference},
      {"RFQ-123", CreditorReferenceStatus::NotCreditorReference},
      {"rfq-123", CreditorReferenceStatus::NotCreditorReference},
      {"RF-18", CreditorReferenceStatus::NotCreditorReference},
      {" RF18539007547034", CreditorReferenceStatus::NotCreditorReference},
      {"SF-2026/118", CreditorReferenceStatus::NotCreditorReference},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(creditorReferenceStatus(c.text), c.status) << "[" << c.text << "]";
    EXPECT_EQ(isValidCreditorReference(c.text), c.status == CreditorReferenceStatus::Valid) << "[" << c.text << "]";
  }
}

}  // namespace
}  // namespace pervedra
