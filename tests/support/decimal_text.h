#pragma once
// Exact decimals written as text in tests: "12.50" rather than a mantissa
// and a scale.

#include <gtest/gtest.h>

#include "value/decimal.h"

namespace pervedra::testing {

// The decimal `text` reads as; a text that does not read fails the test.
inline Decimal number(const char* text) {
  Decimal d;
  EXPECT_TRUE(Decimal::parse(text, d)) << text;
  return d;
}

}  // namespace pervedra::testing
