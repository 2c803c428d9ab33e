// Exact decimals: reading, sums, rounding halves away from zero, and text.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "value/decimal.h"
#include "support/decimal_text.h"

namespace pervedra {
namespace {

using testing::number;

TEST(Decimal, ParseReadsPlainNotationOnly) {
  struct Case {
    const char* text;
    bool ok;
    const char* asText;  // toText of the result
  };
  const Case cases[] = {
      {"12.50", true, "12.50"},
      {"-12.50", true, "-12.50"},
      {"+3", true, "3"},
      {".5", true, "0.5"},
      {"5.", true, "5"},
      {"007.10", true, "7.10"},
      {"-0.00", true, "0.00"},  // no negative zero
      {"0", true, "0"},
      {"123456789012345678901234567890.123", true, "123456789012345678901234567890.123"},
      // Not numbers: the whole text must be one.
      {"", false, "0"},
      {"-", false, "0"},
      {".", false, "0"},
      {"1.2.3", false, "0"},
      {"1e5", false, "0"},
      {" 1", false, "0"},
      {"1 ", false, "0"},
      {"1,5", false, "0"},
      {"--1", false, "0"},
  };
  for (const Case& c : cases) {
    Decimal d = Decimal::fromInteger(99);
    EXPECT_EQ(Decimal::parse(c.text, d), c.ok) << c.text;
    EXPECT_EQ(toText(d), c.asText) << c.text;
  }
}

// A text of gigabytes could carry more decimals than an int counts. parse
// refuses past its limit (lowered here, instead of a 2 GiB text), and moving
// the point stops at the largest scale instead of overflowing.
TEST(Decimal, ScaleNeverOverflows) {
  Decimal d = Decimal::fromInteger(99);
  EXPECT_TRUE(Decimal::parse("-1.2345", d, 4));
  EXPECT_EQ(toText(d), "-1.2345");
  EXPECT_FALSE(Decimal::parse("-1.23456", d, 4));
  EXPECT_TRUE(d.isZero());
  EXPECT_FALSE(Decimal::parse(".00000", d, 4));
  EXPECT_TRUE(Decimal::parse(".0000", d, 4));

  Decimal deep;
  deep.digits = "5";
  deep.scale = std::numeric_limits<int>::max() - 1;
  const Decimal moved = shiftRight(deep, 2);
  EXPECT_EQ(moved.scale, std::numeric_limits<int>::max());
  EXPECT_EQ(moved.digits, "5");
  EXPECT_EQ(toText(roundHalfAway(moved, 2)), "0.00");
}

TEST(Decimal, FromIntegerCoversTheWholeRange) {
  EXPECT_EQ(toText(Decimal::fromInteger(0)), "0");
  EXPECT_EQ(toText(Decimal::fromInteger(-7)), "-7");
  EXPECT_EQ(toText(Decimal::fromInteger(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(toText(Decimal::fromInteger(std::numeric_limits<std::int64_t>::max())), "9223372036854775807");
}

TEST(Decimal, AddIsExact) {
  struct Case {
    const char* a;
    const char* b;
    const char* sum;
  };
  const Case cases[] = {
      {"10.00", "0.05", "10.05"},
      {"0.1", "0.2", "0.3"},  // what binary floating point gets wrong
      {"1", "-3", "-2"},
      {"-1.25", "0.5", "-0.75"},
      {"-2.5", "2.5", "0.0"},  // zero is never negative
      {"2.5", "-2.5", "0.0"},
      {"-1", "-1", "-2"},
      {"99999999999999999999", "1", "100000000000000000000"},
      {"0.001", "1000", "1000.001"},
      // Around 18 digits, where sums of small numbers go by machine arithmetic.
      {"999999999999999999", "999999999999999999", "1999999999999999998"},
      {"-999999999999999999", "1", "-999999999999999998"},
      {"999999999999999999", "1000000000000000000", "1999999999999999999"},
      {"0.000000000000000001", "1", "1.000000000000000001"},
      {"0.00000000000000001", "-1", "-0.99999999999999999"},
  };
  for (const Case& c : cases) EXPECT_EQ(toText(add(number(c.a), number(c.b))), c.sum) << c.a << " + " << c.b;
}

TEST(Decimal, RoundHalfAwayFromZero) {
  struct Case {
    const char* value;
    int places;
    const char* rounded;
  };
  const Case cases[] = {
      {"2.345", 2, "2.35"},   {"-2.345", 2, "-2.35"}, {"2.3449", 2, "2.34"}, {"9.995", 2, "10.00"},
      {"-9.995", 2, "-10.00"}, {"0.005", 2, "0.01"},  {"0.004", 2, "0.00"},  {"-0.004", 2, "0.00"},
      {"0.0004", 2, "0.00"},  {"0.5", 0, "1"},        {"-0.5", 0, "-1"},     {"0.05", 0, "0"},
      {"1.5", 0, "2"},        {"123", 2, "123.00"},   {"1.2", -3, "1"},      {"0", 3, "0.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(toText(roundHalfAway(number(c.value), c.places)), c.rounded) << c.value;
}

TEST(Decimal, ShiftRightMovesThePoint) {
  EXPECT_EQ(toText(shiftRight(number("12345"), 2)), "123.45");
  EXPECT_EQ(toText(shiftRight(number("5"), 3)), "0.005");
  EXPECT_EQ(toText(shiftRight(number("-5"), 1)), "-0.5");
  EXPECT_EQ(toText(shiftRight(number("5"), -2)), "5");
}

TEST(Decimal, EqualityIsNumeric) {
  EXPECT_TRUE(number("2.5") == number("2.50"));
  EXPECT_TRUE(number("0") == number("-0.000"));
  EXPECT_FALSE(number("1") == number("-1"));
  EXPECT_FALSE(number("1.01") == number("1.1"));
  EXPECT_FALSE(number("10") == number("1"));
}

}  // namespace
}  // namespace pervedra
