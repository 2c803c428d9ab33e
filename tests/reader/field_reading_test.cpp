#include "convert/field_reading.h"

#include <gtest/gtest.h>

#include <string>

namespace pervedra {
namespace {

TEST(FieldReading, Amounts) {
  struct Case {
    std::string field;
    std::string amount;
  };
  const Case cases[] = {
      {"12345", "123.45"},
      {"5", "0.05"},
      {"-250", "-2.50"},
      {"12345.5", "123.46"},
      {"0.5", "0.01"},  // 0.005, half away from zero
      {"-0.5", "-0.01"},
      {"  100", "1.00"},
      {"+100", "1.00"},
      {"12,34", "0.12"},  // reading stops at the comma
      {"abc", "0.00"},
      {"", "0.00"},
      // What follows the number is ignored, a second point included.
      {"100 EUR", "1.00"},
      {"1.2.3", "0.01"},
      {"1e5", "0.01"},
      {".5", "0.01"},
      {"5.", "0.05"},
      {"0.49", "0.00"},
      {"-1.5", "-0.02"},
      {"007", "0.07"},
      // Only spaces lead: a tab, or a space after the sign, ends the number.
      {"\t5", "0.00"},
      {"- 5", "0.00"},
      {"+-5", "0.00"},
      // A zero is never negative, however it was written.
      {"-0", "0.00"},
      {"-0.4", "0.00"},
      {"-", "0.00"},
      {"   ", "0.00"},
      // Forty digits stay exact, and a carry runs through all of them.
      {"1234567890123456789012345678901234567890", "12345678901234567890123456789012345678.90"},
      {"9999999999999999999999999999999999999999.5", "100000000000000000000000000000000000000.00"},
      {"-0.000000000000000000000000000000000000005", "0.00"},
      // Only the first decimal decides; a field of any length reads the same.
      {"12345.4" + std::string(100000, '9'), "123.45"},
      {"-1.5" + std::string(100000, '0'), "-0.02"},
  };
  for (const Case& c : cases) {
    Decimal amount = readAmount(c.field);
    EXPECT_EQ(toText(amount), c.amount) << "[" << c.field << "]";
    EXPECT_EQ(amount.decimals(), 2) << "[" << c.field << "]";
  }
}

TEST(FieldReading, Dates) {
  struct Case {
    std::string field;
    Date date;
  };
  const Date empty;
  const Case cases[] = {
      {"20240229", {2024, 2, 29}},
      {"20240315x", {2024, 3, 15}},  // characters after the eighth are ignored
      {"20241231 and more", {2024, 12, 31}},
      {"20000229", {2000, 2, 29}},  // divisible by 400
      {"00000101", {0, 1, 1}},
      {"99991231", {9999, 12, 31}},
      {"20230229", empty},
      {"19000229", empty},  // divisible by 100, not by 400
      {"20241301", empty},
      {"20240001", empty},
      {"20240100", empty},
      {"20240431", empty},
      {"2024031", empty},
      {"", empty},
      {" 20240315", empty},
      {"2024-03-15", empty},
      {"2024031x", empty},
      {"+2024031", empty},
  };
  for (const Case& c : cases) EXPECT_EQ(readDate(c.field), c.date) << "[" << c.field << "]";
}

// The eight digits are recognised together: any other byte, at any of the
// eight places, leaves the date empty, and any digit there gives the date
// those digits spell, where the calendar has it.
TEST(FieldReading, DatesTakeDigitsAloneAtEveryPlace) {
  for (std::size_t place = 0; place < 8; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string field = "20240315";
      field[place] = static_cast<char>(byte);
      const Date date = readDate(field);
      if (byte < '0' || byte > '9') {
        EXPECT_TRUE(date.isEmpty()) << place << " " << byte;
        continue;
      }
      const int year = std::stoi(field.substr(0, 4)), month = std::stoi(field.substr(4, 2)),
                day = std::stoi(field.substr(6, 2));
      const bool exists = month >= 1 && month <= 12 && day >= 1 && day <= (month == 3 ? 31 : 30);
      const Date spelt = exists ? Date{year, month, day} : Date{};
      EXPECT_EQ(date, spelt) << field;
    }
  }
}

TEST(FieldReading, EmptyIsOnlySpaces) {
  EXPECT_TRUE(isEmptyField(""));
  EXPECT_TRUE(isEmptyField("    "));
  EXPECT_FALSE(isEmptyField(" a "));
  EXPECT_FALSE(isEmptyField("\t"));
  EXPECT_FALSE(isEmptyField("0"));
}

// 33309240064 is a valid code; every character counts toward the 11.
TEST(FieldReading, PersonalOrOrganisationCode) {
  EXPECT_TRUE(isPersonalCode("33309240064"));
  EXPECT_FALSE(isPersonalCode(" 33309240064"));
  EXPECT_FALSE(isPersonalCode("33309240064 "));
  EXPECT_FALSE(isPersonalCode("3330924006 "));
  EXPECT_FALSE(isPersonalCode("33309240065"));
  EXPECT_FALSE(isPersonalCode("3330924006"));
  EXPECT_FALSE(isPersonalCode("304050607"));
  EXPECT_FALSE(isPersonalCode(""));
}

}  // namespace
}  // namespace pervedra
