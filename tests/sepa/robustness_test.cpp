// One table of junk run against every check and every reading of a field:
// each must answer, within its contract, and never crash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/field_reading.h"
#include "sepa/asmens_kodas.h"
#include "sepa/bic.h"
#include "sepa/calendar.h"
#include "sepa/creditor_reference.h"
#include "sepa/iban.h"
#include "sepa/sepatxt.h"

namespace pervedra {
namespace {

// Builds the texts that the single test below feeds to every function it calls. The blanket
// expectations there limit what may be added: no entry may be a valid IBAN, creditor reference or
// personal code, and no 11-byte entry may be all digits.
std::vector<std::string> junk() {
  std::vector<std::string> texts = {
      "", " ", "\t", "\n", "\r\n", std::string(1, '\0'), std::string(11, '\0'), std::string(8, '\0'),
      std::string(11, ' '), std::string(8, ' '), "-", "+", ".", "-.", "+.", "..", "-+1", "1e5", "0x1F",
      "-0", "-0.00", "-0.001", "00000000", "99999999", "99991231", "00000229", "-2024010",
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "12345678\xFF\xFF\xFF", "1234567890\x80",
      "///////////", "@@@@@@@@@@@", std::string(10000, '@'), std::string(10000, '/'),
      std::string(400, '9'), "-" + std::string(400, '9') + ".5", "." + std::string(400, '0') + "5",
      "\xEF\xBB\xBF", "RF", "RF00", "RF00" + std::string(10000, 'Z'), "LT00", "LT00" + std::string(10000, '9'),
      "ZZ00" + std::string(30, 'z'), "\xE0\xE8\xE6\xEB\xE1\xF0\xF8\xFB\xFE\xC0\xC8"};
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  texts.push_back(everyByte);
  return texts;
}

// A NUL is refused too: the view's length leaves out the literal's terminator, so find cannot
// match it.
bool isSepaCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view(" '()+,-./:?").find(c) != std::string_view::npos;
}

TEST(Robustness, EveryCheckAnswersJunk) {
  for (const std::string& text : junk()) {
    SCOPED_TRACE(testing::Message() << "junk of " << text.size() << " bytes: [" << text.substr(0, 40) << "]");

    std::string sepa = SEPATXT(text);
    // The bound is reached by '@', which becomes the four characters "(at)": 10000 of them give
    // 40000.
    EXPECT_LE(sepa.size(), 4 * text.size());
    for (char c : sepa) ASSERT_TRUE(isSepaCharacter(c)) << static_cast<int>(static_cast<unsigned char>(c));
    EXPECT_EQ(sepa.find("//"), std::string::npos);
    // Junk made only of slashes comes back empty, and front() or back() of an empty string is
    // undefined.
    if (!sepa.empty()) {
      EXPECT_NE(sepa.front(), '/');
      EXPECT_NE(sepa.back(), '/');
    }

    // Checked one way only: "99999999" fits both conditions, so either answer passes, while
    // accepting "-2024010" would fail on its sign.
    if (GERASBIC(text)) {
      EXPECT_TRUE(text.size() == 8 || text.size() == 11);
      EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
    }
    // No 11-byte junk is all digits; other lengths are not examined.
    EXPECT_EQ(ASM_KOD_GERAS(text), text.size() != 11);
    EXPECT_FALSE(isPersonalCode(text));

    Decimal amount = readAmount(text);
    EXPECT_EQ(amount.decimals(), 2);
    // "-0.001" is zero at two decimals, so its sign must not survive.
    EXPECT_FALSE(amount.negative && amount.isZero());

    Date date = readDate(text);
    if (!date.isEmpty()) {
      EXPECT_TRUE(isCalendarDate(date.year, date.month, date.day));
    }

    // No junk is a valid IBAN or creditor reference; what the status names
    // must hold of the text.
    const IbanStatus iban = ibanStatus(text);
    EXPECT_NE(iban, IbanStatus::Valid);
    EXPECT_EQ(iban == IbanStatus::Empty, text.empty());
    // Both statuses are reserved for lengths 5 to 34. "ZZ00" with 30 letters sits on the upper
    // edge; "LT00" with 10000 digits must get another status.
    if (iban == IbanStatus::UnknownCountry || iban == IbanStatus::WrongLength) {
      EXPECT_TRUE(text.size() >= 5 && text.size() <= 34);
    }
    const CreditorReferenceStatus reference = creditorReferenceStatus(text);
    EXPECT_NE(reference, CreditorReferenceStatus::Valid);
    if (!text.starts_with("RF")) {
      EXPECT_EQ(reference, CreditorReferenceStatus::NotCreditorReference);
    }

    // Only spaces count as empty, so a tab or a NUL is content.
    EXPECT_EQ(isEmptyField(text), text.find_first_not_of(' ') == std::string::npos);
  }
}

}  // namespace
}  // namespace pervedra
