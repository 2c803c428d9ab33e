#include "sepa/bic.h"

#include <gtest/gtest.h>

#include <string>

namespace pervedra {
namespace {

struct Case {
  std::string text;
  bool valid;
};

TEST(Bic, OutwardForm) {
  const Case cases[] = {
      // 8 or 11 characters of the two classes, in any order.
      {"AAAALT2X", true},
      {"AAAALT2XXXX", true},
      {"12345678", true},
      {"HABALT22XXX", true},
      // Any other length.
      {"AAAALT2", false},
      {"AAAALT2XX", false},
      {"AAAALT2XXX", false},
      {"AAAALT2XXXXX", false},
      {"", false},
      // A character of neither class anywhere: lower case, blank, Lithuanian
      // letter (\xD0 is Š), a sign, a zero byte.
      {"aaaalt2x", false},
      {"AAAALt2X", false},
      {"AAAALT2X   ", false},
      {" AAAALT2X", false},
      {"AAAALT2\xD0", false},
      {"AAAA-T2X", false},
      {std::string("AAAALT2\0", 8), false},
  };
  for (const Case& c : cases) EXPECT_EQ(GERASBIC(c.text), c.valid) << "[" << c.text << "]";
}

}  // namespace
}  // namespace pervedra
