// The bank check, rule by rule: for each rule a line where it finds something
// and a near miss where it does not, in both formats.

#include "convert/bank_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "convert/mokesis2sepa.h"
#include "fake_system.h"
#include "payment_text.h"

namespace pervedra {
namespace {

using testing::goodPayment;
using testing::goodPaymentWith;
using testing::paymentLine;
using Fields = std::map<int, std::string_view>;

const MessageFormat& k03 = kPain001v03;
const MessageFormat& k09 = kPain001v09;

std::vector<Finding> check(const Fields& changes, const MessageFormat& format) {
  return checkPayments(paymentLinesOf(paymentLine(goodPaymentWith(changes))), format);
}

std::string describe(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings)
    text += std::to_string(f.line) + ":" + std::to_string(f.field) + ": " + std::string(f.text) + "\n";
  return text.empty() ? "no finding" : text;
}

TEST(BankCheck, TheGoodPaymentHasNoFinding) {
  EXPECT_EQ(describe(check({}, k03)), "no finding");
  EXPECT_EQ(describe(check({}, k09)), "no finding");
}

enum class In { Both, Only03 };

struct Case {
  Fields changes;
  int field;            // the one field with a finding, 0: none
  const char* keyword;  // a part of the finding's text that names the rule
  In formats = In::Both;
};

// Each case: either exactly one finding, for `field`, whose text holds
// `keyword` (in pain.001.001.03, and in pain.001.001.09 unless Only03), or
// no finding at all in either format.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string what;
    for (const auto& [number, text] : c.changes) what += std::to_string(number) + "=[" + std::string(text) + "] ";
    SCOPED_TRACE(what);
    for (const MessageFormat* format : {&k03, &k09}) {
      SCOPED_TRACE(format == &k03 ? "pain.001.001.03" : "pain.001.001.09");
      const std::vector<Finding> findings = check(c.changes, *format);
      const bool expected = c.field != 0 && (format == &k03 || c.formats == In::Both);
      if (!expected) {
        EXPECT_EQ(describe(findings), "no finding");
        continue;
      }
      ASSERT_EQ(findings.size(), 1u) << describe(findings);
      EXPECT_EQ(findings[0].line, 1u);
      EXPECT_EQ(findings[0].field, static_cast<std::size_t>(c.field));
      EXPECT_NE(findings[0].text.find(c.keyword), std::string_view::npos) << findings[0].text;
    }
  }
}

const std::string k70Spaces(70, ' '), k35Spaces(35, ' '), k140Spaces(140, ' ');
const std::string kNameAfter70 = k70Spaces + "Jonas", kNameAt70 = std::string(69, ' ') + "J";
const std::string kCodeAfter35 = k35Spaces + "302456789", kTextAfter140 = k140Spaces + "x";
const std::string kLongReference = "RF18" + std::string(22, '0') + "539007547034";

TEST(BankCheck, Accounts) {
  runCases({
      // Empty, as the element would hold it.
      {{{5, ""}}, 5, "Nenurodyta sąskaita"},
      {{{13, "   "}}, 13, "Nenurodyta sąskaita"},
      // Spaces around are trimmed when written; inside they break the form.
      {{{5, "  LT121000011101001000  "}}, 0, ""},
      {{{5, "LT12 1000 0111 0100 1000"}}, 5, "ne IBAN formos"},
      {{{13, "lt121000011101001000"}}, 13, "ne IBAN formos"},
      {{{13, "LT12-000011101001000"}}, 13, "ne IBAN formos"},
      // Countries the registry does not list.
      {{{5, "US64SVBKUS6S3300958879"}}, 5, "šalies kodas"},
      {{{13, "XX121000011101001000"}}, 13, "šalies kodas"},
      // The registry's length for the country, one character short or over.
      {{{5, "LT12100001110100100"}}, 5, "ilgis"},
      {{{13, "DE893704004405320130001"}}, 13, "ilgis"},
      {{{13, "NO938601111794"}}, 13, "ilgis"},
      // Check digits: right for other countries too, wrong by one digit.
      {{{13, "GB82WEST12345698765432"}}, 0, ""},
      {{{13, "FR1420041010050500013M02606"}}, 0, ""},
      {{{13, "NO9386011117947"}}, 0, ""},
      {{{5, "DE89370400440532013000"}}, 0, ""},
      {{{5, "LT131000011101001000"}}, 5, "kontroliniai"},
      {{{13, "GB83WEST12345698765432"}}, 13, "kontroliniai"},
      {{{13, "DE89370400440532031000"}}, 13, "kontroliniai"},
  });
}

TEST(BankCheck, Amounts) {
  runCases({
      {{{21, "1250"}}, 0, ""},
      {{{21, " 1250"}}, 0, ""},
      {{{21, "1250  "}}, 0, ""},
      {{{21, "99999999999"}}, 0, ""},    // 999,999,999.99, the largest
      {{{21, "000000000000001"}}, 0, ""},  // leading zeros: 0.01
      {{{21, ""}}, 21, "Nenurodyta suma"},
      {{{21, "   "}}, 21, "Nenurodyta suma"},
      // The reading would take a different amount than the one meant.
      {{{21, "12.50"}}, 21, "vien skaitmenimis"},
      {{{21, "12,50"}}, 21, "vien skaitmenimis"},
      {{{21, "-5"}}, 21, "vien skaitmenimis"},
      {{{21, "+5"}}, 21, "vien skaitmenimis"},
      {{{21, "5 EUR"}}, 21, "vien skaitmenimis"},
      {{{21, "12 50"}}, 21, "vien skaitmenimis"},
      {{{21, "0"}}, 21, "nuliui"},
      {{{21, "0000"}}, 21, "nuliui"},
      {{{21, "100000000000"}}, 21, "999 999 999,99"},
      {{{21, "0100000000000"}}, 21, "999 999 999,99"},
  });
}

TEST(BankCheck, CurrencyAndDate) {
  runCases({
      {{{22, ""}}, 0, ""},
      {{{22, "   "}}, 0, ""},
      {{{22, "EUR"}}, 0, ""},
      {{{22, " EUR "}}, 0, ""},
      {{{22, "eur"}}, 22, "tik eurais"},
      {{{22, "USD"}}, 22, "tik eurais"},
      {{{22, "EURO"}}, 22, "tik eurais"},
      {{{3, "20240229"}}, 0, ""},
      {{{3, "20260615 pirmadienis"}}, 0, ""},  // the first eight characters count
      {{{3, "00010101"}}, 0, ""},
      {{{3, ""}}, 3, "data"},
      {{{3, "2026-06-15"}}, 3, "data"},
      {{{3, "20230229"}}, 3, "data"},
      {{{3, "2026061"}}, 3, "data"},
      {{{3, "00000101"}}, 3, "data"},  // the schemas know no year zero
  });
}

TEST(BankCheck, Names) {
  runCases({
      {{{6, ""}}, 6, "mokėtojo vardas"},
      {{{14, "  "}}, 14, "gavėjo vardas"},
      {{{6, kNameAfter70}}, 6, "mokėtojo vardas"},
      {{{14, kNameAfter70}}, 14, "gavėjo vardas"},
      {{{6, kNameAt70}}, 0, ""},
      {{{14, "J"}}, 0, ""},
  });
}

// Empty identifications are written by pain.001.001.03 only, whose schema
// refuses them; pain.001.001.09 leaves them out.
TEST(BankCheck, IdentificationsOnlyIn03) {
  runCases({
      {{{1, ""}}, 1, "dokumento numeris", In::Only03},
      {{{1, "///"}}, 1, "dokumento numeris", In::Only03},   // nothing left after normalisation
      {{{1, kCodeAfter35}}, 1, "dokumento numeris", In::Only03},
      {{{1, "@"}}, 0, ""},                                    // becomes "(at)"
      {{{7, ""}}, 7, "kodas", In::Only03},
      {{{7, "/"}}, 7, "kodas", In::Only03},
      {{{7, ""}, {9, "KL-000125"}}, 0, ""},                  // the customer identifier replaces it
      {{{9, "//"}}, 9, "Kliento identifikatorius", In::Only03},
      {{{9, kCodeAfter35}}, 9, "Kliento identifikatorius", In::Only03},
      {{{9, "KL-000125"}}, 0, ""},
      {{{15, ""}}, 15, "kodas", In::Only03},
      {{{15, "  /  "}}, 15, "kodas", In::Only03},
      {{{11, "Ona"}, {12, "/"}}, 12, "kodas", In::Only03},
      {{{11, "Ona"}, {12, ""}}, 0, ""},                      // no code, no Id element
      {{{11, ""}, {12, "/"}}, 0, ""},                        // no ultimate debtor at all
      {{{19, "Jonas"}, {20, "//"}}, 20, "kodas", In::Only03},
      {{{19, ""}, {20, "//"}}, 0, ""},
      {{{19, "Jonas"}, {20, "300112233"}}, 0, ""},
  });
}

// Filled fields whose element would still be empty: spaces up to the cut.
TEST(BankCheck, TextsCutToNothing) {
  const std::string referenceAfter35 = k35Spaces + "RF18539007547034";
  runCases({
      {{{11, kNameAfter70}}, 11, "tarpų"},
      {{{11, kNameAt70}}, 0, ""},
      {{{11, "   "}}, 0, ""},  // empty: no ultimate debtor
      {{{19, kNameAfter70}}, 19, "tarpų"},
      {{{23, referenceAfter35}}, 23, "tarpų"},
      {{{24, kTextAfter140}}, 24, "tarpų"},
      {{{24, kTextAfter140}, {23, "SF-2026/118"}}, 0, ""},  // the reference takes its place
      {{{24, ""}}, 0, ""},                                   // written as "."
  });
}

TEST(BankCheck, CreditorReferences) {
  runCases({
      {{{23, "RF18539007547034"}}, 0, ""},
      {{{23, " RF18539007547034 "}}, 0, ""},
      {{{23, "RF18000000000539007547034"}}, 0, ""},  // 25 characters
      {{{23, "SF-2026/118"}}, 0, ""},                // another kind of reference
      {{{23, "RF-18"}}, 0, ""},
      {{{23, "RF19539007547034"}}, 23, "RF nuoroda"},
      {{{23, "RF18539007547043"}}, 23, "RF nuoroda"},
      {{{23, "RF18 5390 0754 7034"}}, 23, "RF nuoroda"},
      {{{23, kLongReference}}, 23, "RF nuoroda"},
      {{{23, "RF18"}}, 23, "RF nuoroda"},
  });
}

// Findings carry the line's number in the file, skipped lines counted, and
// come by line, then by field, then those of the file.
TEST(BankCheck, FindingsByFileLineThenField) {
  const std::string file = "LITAS-ESIS\t2\r\n" + paymentLine(goodPayment()) + "\r\n" +
                           paymentLine({{21, "12,50"}, {3, ""}, {5, "LT12"}, {6, "A"}, {13, "LT121000011101001000"}, {14, "B"}}) +
                           paymentLine({{21, "1" + std::string(18, '0')}, {1, "X"}, {3, "20260605"}, {5, "LT121000011101001000"},
                                        {6, "A"}, {7, "1"}, {13, "LT121000011101001000"}, {14, "B"}, {15, "2"}});
  std::vector<Finding> findings = checkPayments(paymentLinesOf(file), k09);
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (const Finding& f : findings) places.emplace_back(f.line, f.field);
  EXPECT_EQ(places, (std::vector<std::pair<std::size_t, std::size_t>>{{4, 3}, {4, 5}, {4, 21}, {5, 21}, {0, 0}}))
      << describe(findings);
  EXPECT_NE(findings.back().text.find("18 skaitmenų"), std::string_view::npos);
}

// The file's rule: the group's control sum, as the conversion writes it,
// has more than 18 digits. Decided against the written document itself,
// amounts of every form mixed, the sum crossing the line both ways.
TEST(BankCheck, ControlSumAgreesWithTheWrittenDocument) {
  const std::string nines15(15, '9');
  const struct {
    std::vector<std::string> amounts;
    int repeat;
  } cases[] = {
      {{"999999999999999999"}, 1},                     // 9,999,999,999,999,999.99: 18 digits
      {{"1000000000000000000"}, 1},                    // 19 digits
      {{"999999999999999999", "1"}, 1},                // crosses by a cent
      {{"999999999999999999", "1", "-1"}, 1},          // and back
      {{"999999999999999999", "0.5"}, 1},              // 0.005 rounds to a cent
      {{"999999999999999999", "0.4"}, 1},              // 0.004 rounds to nothing
      {{nines15}, 1000},                               // just under, as whole cents
      {{nines15}, 1001},                               // just over
      {{nines15}, 9500},                               // past the running total's room
      {{"-" + std::string(19, '9')}, 1},               // negative: digits count alike
      {{"12.34", "12,50", "abc", "1250"}, 3},
  };
  for (const auto& c : cases) {
    std::string file;
    for (int i = 0; i < c.repeat; ++i)
      for (const std::string& amount : c.amounts) file += paymentLine({{21, amount}});
    testing::FakeSystem system;
    system.files["/in/a.mokesis"] = file;
    MOKESIS2SEPA("/in/a.mokesis");
    const std::string& xml = system.files["/in/a.xml"];
    const std::size_t start = xml.find("<CtrlSum>") + 9;
    std::size_t digits = 0;
    for (std::size_t i = start; xml[i] != '<'; ++i) digits += xml[i] >= '0' && xml[i] <= '9';

    bool fileFinding = false;
    for (const Finding& f : checkPayments(paymentLinesOf(file), k09)) fileFinding = fileFinding || f.line == 0;
    EXPECT_EQ(fileFinding, digits > 18) << c.amounts[0] << " x" << c.repeat << ": " << digits << " digits";
  }
}

}  // namespace
}  // namespace pervedra
