// Whatever bytes the payment file holds, the output of either format is
// well-formed XML and its control total is the sum of the amounts it writes.

#include <gtest/gtest.h>

#include <random>

#include "convert/finding_list.h"
#include "convert/mokesis2sepa.h"
#include "fake_system.h"
#include "xml_check.h"

namespace pervedra {
namespace {

using testing::FakeSystem;

// Random payment files from a fixed seed: lines of 20 to 30 fields of any
// bytes (a stray tab or line feed in a "field" only reshapes the lines), with
// the bytes that break markup or number reading drawn more often.
std::string randomPaymentFile(std::mt19937& random) {
  static constexpr char kTricky[] = "<>&\"'!-[]?/ \x01\x1F\x7F\x81\xFF\xE0" "0123456789.+-";
  std::uniform_int_distribution<int> lines(1, 6), fields(20, 30), length(0, 24), byte(0, 255), coin(0, 3),
      tricky(0, sizeof kTricky - 2);
  std::string text;
  for (int l = lines(random); l > 0; --l) {
    for (int f = fields(random); f > 0; --f) {
      for (int n = length(random); n > 0; --n)
        text.push_back(static_cast<char>(coin(random) == 0 ? kTricky[tricky(random)] : byte(random)));
      if (coin(random) == 0) text.insert(text.size() - std::min<std::size_t>(text.size(), 3), "<!");
      text.push_back('\t');
    }
    text.append(coin(random) == 0 ? "\n" : "\r\n");
  }
  return text;
}

// The texts between every <CtrlSum> and </CtrlSum>, in order.
std::vector<std::string> controlSums(const std::string& document) {
  std::vector<std::string> sums;
  for (std::size_t at = document.find("<CtrlSum>"); at != std::string::npos; at = document.find("<CtrlSum>", at + 1)) {
    const std::size_t begin = at + 9;
    sums.push_back(document.substr(begin, document.find("</CtrlSum>", begin) - begin));
  }
  return sums;
}

TEST(WellFormed, AnyInputBytesGiveWellFormedXml) {
  std::mt19937 random(20261214);
  int converted = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string input = randomPaymentFile(random);
    for (const MessageFormat* format : messageFormats()) {
      FakeSystem system;
      system.files["/in/r.mokesis"] = input;
      FindingList findings;  // written whatever the bank check finds
      if (!MOKESIS2SEPA("/in/r.mokesis", *format, &findings)) continue;
      ++converted;
      const std::string& document = system.files["/in/r.xml"];
      const std::string where = "round " + std::to_string(round) + " in " + std::string(format->name);

      std::string errors;
      EXPECT_TRUE(testing::parseXml(document, errors)) << where << ": " << errors;

      const std::vector<std::string> sums = controlSums(document);
      ASSERT_GE(sums.size(), 2u) << where;
      Decimal total, sum;
      ASSERT_TRUE(Decimal::parse(sums[0], total)) << sums[0];
      for (std::size_t i = 1; i < sums.size(); ++i) {
        Decimal amount;
        ASSERT_TRUE(Decimal::parse(sums[i], amount)) << sums[i];
        sum = add(sum, amount);
      }
      EXPECT_EQ(total, sum) << where;
    }
  }
  // Most random files hold a payment line; a run that converts none proves nothing.
  EXPECT_GT(converted, 400);
}

}  // namespace
}  // namespace pervedra
