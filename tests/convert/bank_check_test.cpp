// The bank check, rule by rule: for each rule a line where it finds something
// and a near miss where it does not, in both formats.

#include "convert/finding_list.h"
#include "convert/bank_check.h"
#include "convert/bank_formats.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "convert/duplicate_payments.h"
#include "convert/field_reading.h"
#include "convert/mokesis2sepa.h"
#include "convert/payment_block.h"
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
      // Lowercase letters, checksum right.
      {{{13, "NL20ingb0001234567"}}, 13, "didžiosiomis"},
      {{{5, "GB82west12345698765432"}}, 5, "didžiosiomis"},
      {{{13, "NL20INGB0001234567"}}, 0, ""},
      // Not the registry's structure for the country, checksum right.
      {{{13, "AT0904316474A1079314"}}, 13, "sandaros"},
      {{{5, "NL5630030A17164300"}}, 5, "sandaros"},
      {{{13, "AT611904300234573201"}}, 0, ""},
      // Check digits 00, 01 and 99 never occur; 02 and 98 do.
      {{{5, "LT007300035274694379"}}, 5, "kontroliniai"},
      {{{5, "LT017300035274694458"}}, 5, "kontroliniai"},
      {{{13, "LT997300035274694440"}}, 13, "kontroliniai"},
      {{{5, "LT027300035274694440"}}, 0, ""},
      {{{5, "LT987300035274694458"}}, 0, ""},
      // National check digits of BE, ES, ME and NO: wrong and right.
      {{{13, "BE41539007547035"}}, 13, "šalies sąskaitos numerio kontroliniai"},
      {{{13, "BE68539007547034"}}, 0, ""},
      {{{13, "ES2121000418450200051331"}}, 13, "šalies sąskaitos numerio kontroliniai"},
      {{{13, "ES9121000418450200051332"}}, 0, ""},
      {{{13, "ME95505000012345678952"}}, 13, "šalies sąskaitos numerio kontroliniai"},
      {{{13, "ME25505000012345678951"}}, 0, ""},
      {{{13, "NO2386011117946"}}, 13, "šalies sąskaitos numerio kontroliniai"},
      {{{13, "NO9386011117947"}}, 0, ""},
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
      // Check digits outside 02..98, though the remainder holds.
      {{{23, "RF00100079"}}, 23, "RF nuoroda"},
      {{{23, "RF01100061"}}, 23, "RF nuoroda"},
      {{{23, "RF99100043"}}, 23, "RF nuoroda"},
      {{{23, "RF02100043"}}, 0, ""},
      {{{23, "RF98100061"}}, 0, ""},
      // Too short to be one, in any case.
      {{{23, "RF"}}, 23, "RF nuoroda"},
      {{{23, "RF0"}}, 23, "RF nuoroda"},
      {{{23, "rf1"}}, 23, "RF nuoroda"},
      // Written in lowercase or mixed case: refused even where valid in capitals.
      {{{23, "rf18539007547034"}}, 23, "didžiosiomis"},
      {{{23, "Rf18539007547034"}}, 23, "didžiosiomis"},
      {{{23, "RF45g72uur"}}, 23, "didžiosiomis"},
      {{{23, "rf19539007547034"}}, 23, "didžiosiomis"},
      {{{23, "rf18 539007547034"}}, 23, "RF nuoroda"},
      // RF followed by a letter or a sign: an ordinary reference.
      {{{23, "RFQ-123"}}, 0, ""},
      {{{23, "rfq-123"}}, 0, ""},
      {{{23, "RF-1"}}, 0, ""},
      {{{23, "RFAKTURA 17"}}, 0, ""},
  });
}

// DEL and each byte Windows-1257 leaves undefined below A0 become control
// characters (U+007F, U+0080-U+009F) in the written names and texts.
TEST(BankCheck, ControlCharacters) {
  const std::string undefined = "\x7F\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F";
  std::vector<std::string> texts;
  for (char byte : undefined) texts.push_back(std::string("UAB Med") + byte + "ia");
  std::vector<Case> cases;
  for (const std::string& text : texts) {
    for (int field : {6, 14, 24}) cases.push_back({{{field, text}}, field, "valdymo ženklas"});
    cases.push_back({{{11, text}}, 11, "valdymo ženklas"});
    cases.push_back({{{19, text}}, 19, "valdymo ženklas"});
  }
  const std::string afterTheCut = std::string(70, 'x') + "\x7F";
  const std::string referenceWithDel = "SF-2026\x7F";
  cases.push_back({{{23, referenceWithDel}}, 23, "valdymo ženklas"});
  // The defined bytes around them (the euro sign, quotes, letters, a no-break
  // space), controls the writer turns into "?", and a DEL cut away or in a
  // purpose that the reference replaces stay clean.
  cases.push_back({{{6, "UAB \x80\x82\x84\x8B\x8D\x8E\x8F\x9B\x9D\x9E\xA0\xA1\xA5\xE0"}}, 0, ""});
  cases.push_back({{{14, "Jonas\x01\x1F"}}, 0, ""});
  cases.push_back({{{6, afterTheCut}}, 0, ""});
  cases.push_back({{{24, "Mok\x7F" "estis"}, {23, "SF-1"}}, 0, ""});
  runCases(cases);
}

std::vector<Finding> checkFile(const std::string& bytes, const MessageFormat& format = k03) {
  return checkPayments(paymentLinesOf(bytes), format);
}

std::string describeAll(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings)
    text += std::to_string(f.line) + ":" + std::to_string(f.field) + (f.kind == FindingKind::Caution ? " caution" : "") +
            "\n";
  return text.empty() ? "no finding" : text;
}

// SEB (70440 in a Lithuanian debtor IBAN) refuses pain.001.001.03: once per
// file, at its first line, whether or not the IBAN is otherwise valid;
// pain.001.001.09, another bank, SEB as the creditor's bank, and the code
// elsewhere in the IBAN stay clean.
TEST(BankCheck, BanksThatRefuseTheFormat) {
  const std::string seb = paymentLine(goodPaymentWith({{5, "LT287044006000123456"}, {1, "A"}}));
  const std::string sebBroken = paymentLine(goodPaymentWith({{5, "LT007044006000123456"}, {1, "B"}}));
  const std::string other = paymentLine(goodPaymentWith({{1, "C"}}));
  const std::string lowercase = paymentLine(goodPaymentWith({{5, "lt287044006000123456"}, {1, "D"}}));
  const std::string elsewhere = paymentLine(goodPaymentWith({{5, "LT887300070440123456"}, {1, "E"}}));

  std::vector<Finding> findings = checkFile("LITAS-ESIS\r\n" + other + seb + seb + sebBroken, k03);
  ASSERT_EQ(describeAll(findings), "3:5\n4:0 caution\n5:5\n") << describe(findings);
  EXPECT_EQ(findings[0].text,
            "SEB nuo 2026-11-15 nepriima pain.001.001.03 failų. Pasirinkite pain.001.001.09 programos sistemos meniu "
            "(Alt+Tarpas) arba --format=09 ir formuokite iš naujo.");
  EXPECT_NE(findings[2].text.find("kontroliniai"), std::string::npos);  // the broken IBAN's own refusal

  findings = checkFile(sebBroken + seb, k03);
  EXPECT_EQ(describeAll(findings), "1:5\n1:5\n") << describe(findings);  // the IBAN's refusal, then SEB's
  EXPECT_EQ(describe(checkFile(seb + sebBroken, k09)), "2:5: " + std::string(check({{5, "LT007044006000123456"}}, k09)[0].text) + "\n");
  EXPECT_EQ(describe(checkFile(other + elsewhere, k03)), "no finding");
  EXPECT_EQ(describeAll(checkFile(lowercase, k03)), "1:5\n");  // not the capitals LT: its form alone
}

// Every bank of the table in each format: refused once per file at its
// first debtor line, with the format that suits every debtor bank of the
// file; a file whose banks want different formats is told to split.
TEST(BankCheck, BankProfiles) {
  const auto debtorAt = [](std::string_view iban, std::string_view id) {
    return paymentLine(goodPaymentWith({{5, iban}, {1, id}}));
  };
  const std::string seb = debtorAt("LT287044006000123456", "S");
  const std::string sebAgain = debtorAt("LT287044006000123456", "T");
  const std::string paysera = debtorAt("LT923500010000012345", "P");
  const std::string payseraAgain = debtorAt("LT923500010000012345", "Q");
  const std::string swedbank = debtorAt("LT347300010000012345", "W");
  const std::string sebCreditor = paymentLine(goodPaymentWith({{13, "LT287044006000123456"}, {1, "C"}}));
  const std::string sebThenPaysera = "SEB nuo 2026-11-15 nepriima pain.001.001.03 failų, o Paysera – pain.001.001.09 "
                                     "failų, todėl vienas failas abiem bankams netinka. Kiekvieno banko mokėjimus "
                                     "perkelkite į atskirą failą ir formuokite kiekvieną iš naujo.";
  const struct {
    std::string file;
    const MessageFormat* format;
    std::string expected;  // the findings, "line:field: text" a line
    const MessageFormat* takenByAll;
  } cases[] = {
      {swedbank + seb + sebAgain, &k03,
       "2:5: SEB nuo 2026-11-15 nepriima pain.001.001.03 failų. Pasirinkite pain.001.001.09 programos sistemos meniu "
       "(Alt+Tarpas) arba --format=09 ir formuokite iš naujo.\n",
       &k09},
      {swedbank + seb + sebAgain, &k09, "no finding", nullptr},
      {paysera + payseraAgain, &k09,
       "1:5: Paysera nepriima pain.001.001.09 failų. Pasirinkite pain.001.001.03 programos sistemos meniu "
       "(Alt+Tarpas) arba --format=03 ir formuokite iš naujo.\n",
       &k03},
      {paysera + swedbank, &k03, "no finding", nullptr},
      {swedbank, &k03, "no finding", nullptr},
      {swedbank, &k09, "no finding", nullptr},
      {sebCreditor, &k03, "no finding", nullptr},
      {sebCreditor, &k09, "no finding", nullptr},
      // Both banks: whichever format, one of them refuses it, and the text
      // is known before the other bank's line is reached.
      {seb + paysera + sebAgain, &k03, "1:5: " + sebThenPaysera + "\n", nullptr},
      {seb + paysera + sebAgain, &k09,
       "2:5: Paysera nepriima pain.001.001.09 failų, o SEB – pain.001.001.03 failų, todėl vienas failas abiem "
       "bankams netinka. Kiekvieno banko mokėjimus perkelkite į atskirą failą ir formuokite kiekvieną iš naujo.\n",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 40) + " " + std::string(c.format->name));
    const std::vector<Finding> findings = checkFile(c.file, *c.format);
    EXPECT_EQ(describe(findings), c.expected);
    for (const Finding& finding : findings) {
      EXPECT_NE(finding.refusingBank, nullptr);
      EXPECT_EQ(finding.takenByAll, c.takenByAll);
    }
  }
  // Every bank takes some format, so that a file of its payments alone can be made.
  for (const BankProfile& bank : bankProfiles())
    EXPECT_TRUE(takes(&bank, k03) || takes(&bank, k09)) << bank.name;
}

// The text of the first finding for `file`, "" when there is none.
std::string firstText(const std::string& file) {
  const std::vector<Finding> findings = checkFile(file);
  return findings.empty() ? std::string() : findings[0].text;
}

// A line of `count` fields: those of the good payment as far as they go,
// then empty ones, the last holding `last` (when there are more than 25).
std::string lineOfFields(std::size_t count, std::string_view last = "") {
  std::string line = paymentLine(goodPayment());
  line.resize(line.size() - 2);  // without its CR LF
  std::size_t fields = 25;
  while (fields > count) line.resize(line.rfind('\t')), --fields;
  for (; fields < count; ++fields) line += "\t" + std::string(fields + 1 == count ? last : "");
  return line + "\r\n";
}

// Lines that lost fields (20 to 24, not all empty) are skipped: a caution;
// fewer fields, or empty ones, are no payment line and stay silent.
TEST(BankCheck, LinesThatLostFields) {
  const struct {
    std::string line;
    const char* expected;  // describeAll of the file: the line, then a good payment
  } cases[] = {
      {lineOfFields(24), "1:0 caution\n"},
      {lineOfFields(20), "1:0 caution\n"},
      {lineOfFields(19), "no finding"},
      {"LITAS-ESIS\tmokesis\r\n", "no finding"},
      {"\r\n", "no finding"},
      {std::string(23, '\t') + "\r\n", "no finding"},                 // 24 empty fields
      {std::string(20, '\t') + "   \t  \t \r\n", "no finding"},   // 23 fields of spaces
      {std::string(22, '\t') + "1\r\n", "1:0 caution\n"},         // 23 fields, one filled
      {"\x1A", "no finding"},                                          // an end-of-file mark
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<Finding> findings = checkFile(c.line + paymentLine(goodPayment()));
    EXPECT_EQ(describeAll(findings), c.expected) << describe(findings);
  }
  const std::vector<Finding> findings = checkFile(paymentLine(goodPayment()) + lineOfFields(22));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_TRUE(findings[0].text.starts_with("Eilutėje 22 laukai, o mokėjimo eilutei reikia 25,")) << findings[0].text;
  EXPECT_TRUE(firstText(paymentLine(goodPayment()) + lineOfFields(21)).starts_with("Eilutėje 21 laukas, o"));
  EXPECT_TRUE(firstText(paymentLine(goodPayment()) + lineOfFields(20)).starts_with("Eilutėje 20 laukų, o"));
}

// A file that stops in the middle of a payment line (a copy or a download
// cut short): its last line, with a tab but fewer than 20 fields and no line
// feed, is a caution. A line that ends the file complete, a short line that
// has its line feed, and a last line without a tab stay as they were.
TEST(BankCheck, AFileCutOffInALine) {
  const std::string payment = paymentLine(goodPayment());
  const std::string withoutEnd = payment.substr(0, payment.size() - 2);
  // The first `count` fields of a payment line, without its line end.
  const auto cutAt = [](std::size_t count) {
    const std::string line = lineOfFields(count);
    return line.substr(0, line.size() - 2);
  };
  const std::string sevenFields = cutAt(7);
  const struct {
    std::string tail;  // after a header and two payment lines
    const char* expected;
  } cases[] = {
      {sevenFields, "4:0 caution\n"},
      {withoutEnd.substr(0, withoutEnd.find('\t') + 1), "4:0 caution\n"},  // cut right after the first tab
      {"LITAS-ESIS\tmokesis", "4:0 caution\n"},  // a trailer without its line feed looks the same
      {sevenFields + "\r", "4:0 caution\n"},     // cut between CR and LF
      {cutAt(19), "4:0 caution\n"},
      {cutAt(22), "4:0 caution\n"},  // lost fields, as ever
      {withoutEnd, "no finding"},                          // a complete payment: converted
      {withoutEnd.substr(0, 5), "no finding"},             // cut inside the first field: no tab
      {"", "no finding"},                                  // cut right after a line feed
      {sevenFields + "\r\n", "no finding"},                // a short line with its line feed
      {sevenFields + "\r\n\x1A", "no finding"},            // then an end-of-file mark
      {"\t  \t\t", "no finding"},                          // empty fields
  };
  const std::string first = paymentLine(goodPaymentWith({{1, "A"}})), second = paymentLine(goodPaymentWith({{1, "B"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.tail));
    const PaymentFile file = paymentLinesOf("LITAS-ESIS\r\n" + first + second + c.tail);
    EXPECT_EQ(file.size(), c.tail == withoutEnd ? 3u : 2u);
    const std::vector<Finding> findings = checkPayments(file, k03);
    EXPECT_EQ(describeAll(findings), c.expected) << describe(findings);
  }
  EXPECT_EQ(firstText(payment + sevenFields),
            "Failas baigiasi nepilna eilute: joje tik 7 laukai ir nėra eilutės pabaigos, todėl ji praleista. Gal "
            "failas įrašytas ar nukopijuotas ne iki galo? Jei tai mokėjimas, paimkite visą failą ir formuokite iš "
            "naujo.");
  EXPECT_TRUE(firstText(payment + "A\tB").starts_with("Failas baigiasi nepilna eilute: joje tik 2 laukai ir"));
  EXPECT_TRUE(firstText(payment + cutAt(12)).starts_with("Failas baigiasi nepilna eilute: joje tik 12 laukų ir"));
  EXPECT_TRUE(firstText(payment + cutAt(22)).starts_with("Eilutėje 22 laukai, o mokėjimo eilutei reikia 25,"));
}

// Two or more payment lines read as one (line ends of CR alone): a caution
// from 49 fields on when a field after the 25th holds something.
TEST(BankCheck, MergedPaymentLines) {
  const std::string payment = paymentLine(goodPayment());
  const std::string withoutEnd = payment.substr(0, payment.size() - 2);
  const struct {
    std::string line;
    const char* expected;
  } cases[] = {
      {lineOfFields(49, "x"), "1:0 caution\n"},
      {lineOfFields(101, "x"), "1:0 caution\n"},
      {lineOfFields(48, "x"), "no finding"},
      {lineOfFields(101), "no finding"},
      {lineOfFields(101, "   "), "no finding"},
      {lineOfFields(60, "\t"), "no finding"},
      // Twenty payment lines with CR line ends: one line, one payment.
      {[&] {
         std::string file;
         for (int i = 0; i < 20; ++i) file += withoutEnd + "\r";
         return file + "\n";
       }(),
       "1:0 caution\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(c.line.size() - 10));
    const std::vector<Finding> findings = checkFile(c.line);
    EXPECT_EQ(describeAll(findings), c.expected) << describe(findings);
  }
  EXPECT_TRUE(firstText(lineOfFields(101, "x")).starts_with("Eilutėje 101 laukas: k"));
  EXPECT_TRUE(firstText(lineOfFields(49, "x")).starts_with("Eilutėje 49 laukai: k"));
}

// A UTF-8 file (with or without a byte-order mark) beside Windows-1257 ones.
// UTF-8 letters whose bytes hold 8C, 98 or 9C are control characters to
// Windows-1257 as well: both are said.
TEST(BankCheck, Utf8Files) {
  const auto withName = [](std::string_view name) { return paymentLine(goodPaymentWith({{14, name}})); };
  const struct {
    std::string file;
    const char* expected;
  } cases[] = {
      {withName("Birut\xC4\x97 Paulauskien\xC4\x97"), "0:0 caution\n"},
      {"\xEF\xBB\xBF" + withName("Jonas"), "0:0 caution\n"},
      {"\xEF\xBB\xBF" + withName("Birut\xC4\x97"), "0:0 caution\n"},
      {withName("\xC4\x8C" "epas"), "0:0 caution\n1:14\n"},
      {withName("Birut\xEB Paulauskien\xEB"), "no finding"},  // Windows-1257
      {withName("Jonas"), "no finding"},                         // ASCII: both, and fine
      {withName("Birut\xC4\x97 \xEB"), "no finding"},           // not valid UTF-8 as a whole
      {withName("\xC0\x80"), "no finding"},                      // an overlong form is not UTF-8
      // Carriage returns mean nothing to the reading, but they are the
      // file's bytes: a CR before the would-be mark, or inside what would be
      // one UTF-8 letter, leaves a Windows-1257 file.
      {"\r\xEF\xBB\xBF" + withName("Birut\xEB"), "no finding"},
      {withName("\xC4\r\x8D" "epas"), "no finding"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 12));
    // The good payment holds a Windows-1257 letter in fields 6 and 24: without them.
    std::string file = c.file;
    for (std::string_view own : {std::string_view("Med\xFEio"), std::string_view("u\xFEmokestis")})
      if (const std::size_t at = file.find(own); at != std::string::npos) file.replace(at, own.size(), "x");
    const std::vector<Finding> findings = checkFile(file);
    EXPECT_EQ(describeAll(findings), c.expected) << describe(findings);
  }
  EXPECT_NE(checkFile("\xEF\xBB\xBF" + paymentLine({{21, "1"}}))[0].text.find("Windows-1257 (ANSI)"), std::string::npos);
}

// The same payment again, as the conversion writes the seven fields: each
// later copy names the first; a difference in any one of them, or only in
// fields the comparison leaves out, decides.
TEST(BankCheck, DuplicatePayments) {
  static const std::string kIdentifierOf36 = std::string(35, 'A') + "B";  // cut to 35: "SF-1" it is not
  const Fields base = {{1, "SF-1"}, {23, ""}, {24, "Nuoma"}};
  const auto line = [&](const Fields& changes) {
    Fields fields = base;
    for (const auto& [number, text] : changes) fields[number] = text;
    return paymentLine(goodPaymentWith(fields));
  };
  const struct {
    Fields second;
    const char* expected;
  } cases[] = {
      {{}, "2:0 caution\n"},
      // The same as written: spaces, the normalised identifier, the
      // amount's leading zeros, EUR for an empty currency, the name and
      // the date, which are not compared.
      {{{1, "  SF-1   "}}, "2:0 caution\n"},
      {{{1, "SF_1"}}, "2:0 caution\n"},
      {{{21, "00185000"}}, "2:0 caution\n"},
      {{{21, "+185000"}}, "2:21\n2:0 caution\n"},  // read as 1850.00 too, and refused
      {{{22, "EUR"}}, "2:0 caution\n"},
      {{{14, "Kitas gav\xEBjas"}, {3, "20260606"}}, "2:0 caution\n"},
      {{{1, "  SF/1"}}, "no finding"},
      // One of the seven fields differs.
      {{{1, "SF-2"}}, "no finding"},
      {{{5, "LT121000011101001000"}}, "no finding"},
      {{{13, "LT601010012345678901"}}, "no finding"},
      {{{21, "185001"}}, "no finding"},
      {{{23, "RF18539007547034"}}, "no finding"},
      {{{24, "Nuoma bir\xFE" "elio"}}, "no finding"},
      {{{1, kIdentifierOf36}}, "no finding"},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const auto& [number, text] : c.second) what += std::to_string(number) + "=[" + std::string(text) + "] ";
    SCOPED_TRACE(what);
    const std::vector<Finding> findings = checkFile(line({}) + line(c.second));
    EXPECT_EQ(describeAll(findings), c.expected) << describe(findings);
  }
  // No purpose is written as ".", the same as a purpose ".".
  EXPECT_EQ(describeAll(checkFile(line({{24, ""}}) + line({{24, " . "}}))), "2:0 caution\n");
  // Identifiers normalised alike: slashes that SEPA forbids go.
  EXPECT_EQ(describeAll(checkFile(line({{1, "SF/1/"}}) + line({{1, "/SF//1"}}))), "2:0 caution\n");
  // Written only without a reference: purposes that differ under one reference are the same payment.
  EXPECT_EQ(describeAll(checkFile(line({{23, "SF-9"}, {24, "A"}}) + line({{23, "SF-9"}, {24, "B"}}))), "2:0 caution\n");
  // A currency that differs is refused and compared alike.
  EXPECT_EQ(describeAll(checkFile(line({{22, "USD"}}) + line({}))), "1:22\n");

  // Three copies among other lines: the second and the third name the first.
  const std::vector<Finding> findings =
      checkFile("LITAS-ESIS\r\n" + line({}) + line({{1, "SF-2"}}) + line({}) + "\r\n" + line({}));
  ASSERT_EQ(describeAll(findings), "4:0 caution\n6:0 caution\n") << describe(findings);
  EXPECT_TRUE(findings[0].text.starts_with("Toks pat mokėjimas kaip 2 eilutėje")) << findings[0].text;
  EXPECT_TRUE(findings[1].text.starts_with("Toks pat mokėjimas kaip 2 eilutėje")) << findings[1].text;

  // Cents of digits alone are compared by the text the conversion writes.
  for (std::string_view amount : {"0", "5", "05", "123", "000123", " 7 ", "100", "999999999999999", "1000000000000000",
                                 "0000000000000000123", "99999999999999999999999", "12.5", "-7", ""}) {
    const std::string key = duplicateKeyOf(paymentLinesOf(line({{21, amount}}))[0]);
    EXPECT_NE(key.find("\t" + amountText(readAmount(amount)) + "\t"), std::string::npos) << amount << ": " << key;
  }

  // Past the first sizes of the table that remembers the lines.
  std::string many;
  for (int i = 1; i <= 5000; ++i) many += line({{1, "SF-" + std::to_string(i)}});
  many += line({{1, "SF-3000"}});
  const std::vector<Finding> ofMany = checkFile(many);
  ASSERT_EQ(describeAll(ofMany), "5001:0 caution\n");
  EXPECT_TRUE(ofMany[0].text.starts_with("Toks pat mokėjimas kaip 3000 eilutėje")) << ofMany[0].text;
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
