// The salary form: payment lines grouped into one PmtInf block per debtor
// side as the chosen format writes it (date, debtor, account, bank, ultimate
// debtor), blocks in the order of their first line, transactions in file
// order; the head booked as one sum with the category purpose SALA. Every
// output is checked against its format's schema; the messages say what was
// formed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/finding_list.h"
#include "convert/batch_totals.h"
#include "convert/mokesis2sepa.h"
#include "convert/mokesis_lines.h"
#include "convert/salary_groups.h"
#include "fake_system.h"
#include "payment_text.h"
#include "support/element_values.h"
#include "xml_check.h"

namespace pervedra {
namespace {

using testing::FakeSystem;
using testing::goodPaymentWith;
using testing::paymentLine;
using testing::valuesOf;
using Fields = std::map<int, std::string_view>;

// Each block as "number count sum: identifiers": its PmtInfId after the
// 17-digit stamp, NbOfTxs, CtrlSum and its transactions' EndToEndIds.
std::vector<std::string> blocksOf(const std::string& xml) {
  std::vector<std::string> blocks;
  const std::string open = "<PmtInf>";
  for (std::size_t at = xml.find(open); at != std::string::npos;) {
    const std::size_t next = xml.find(open, at + open.size());
    const std::string block = xml.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::string text = valuesOf(block, "PmtInfId")[0].substr(17) + " " + valuesOf(block, "NbOfTxs")[0] + " " +
                       valuesOf(block, "CtrlSum")[0] + ":";
    for (const std::string& id : valuesOf(block, "EndToEndId")) text += " " + id;
    blocks.push_back(text);
    at = next;
  }
  return blocks;
}

struct Converted {
  bool confirmed = false, written = false;
  std::string xml;
  std::vector<testing::Message> messages;
};

Converted convert(const std::string& input, const MessageFormat& format, PaymentForm form,
                  FindingSink* findings = nullptr) {
  FakeSystem system;
  system.files["/in/alga.mokesis"] = input;
  Converted result;
  const Conversion conversion = MOKESIS2SEPA("/in/alga.mokesis", format, findings, form);
  result.confirmed = conversion.confirmed;
  result.written = conversion.written;
  result.xml = system.files["/in/alga.xml"];
  result.messages = system.messages;
  return result;
}

const Fields kPayerB = {{5, "LT121000011101001000"}, {6, "UAB Kitas"}, {7, "110053842"}};

Fields with(Fields fields, const Fields& more) {
  for (const auto& [number, text] : more) fields[number] = text;
  return fields;
}

// Payment number `id` (field 1, its EndToEndId) of the good payment with
// `changes`, paying `cents`.
std::string line(std::string_view id, std::string_view cents, const Fields& changes = {}) {
  return paymentLine(goodPaymentWith(with(changes, {{1, id}, {21, cents}})));
}

TEST(Salary, GroupsLinesByTheirWrittenDebtorSide) {
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> blocks03, blocks09;  // blocks09 empty: as blocks03
  } cases[] = {
      {"one payer and date: one block",
       line("p1", "185000") + line("p2", "99") + line("p3", "120001"),
       {"00001 3 3051.00: p1 p2 p3"}, {}},
      {"two dates",
       line("p1", "100") + line("p2", "200", {{3, "20260610"}}) + line("p3", "300"),
       {"00001 2 4.00: p1 p3", "00002 1 2.00: p2"}, {}},
      {"two payers interleaved: blocks by first line, transactions in file order",
       line("p1", "100", kPayerB) + line("p2", "200") + line("p3", "300", kPayerB) + line("p4", "400") +
           line("p5", "500", kPayerB),
       {"00001 3 9.00: p1 p3 p5", "00002 2 6.00: p2 p4"}, {}},
      {"only the debtor's bank differs",
       line("p1", "100") + line("p2", "200", {{8, "CBVILT2X"}}) + line("p3", "300"),
       {"00001 2 4.00: p1 p3", "00002 1 2.00: p2"}, {}},
      {"only the ultimate debtor differs (none, a name, a name and code)",
       line("p1", "100") + line("p2", "200", {{11, "UAB Filialas"}}) +
           line("p3", "300", {{11, "UAB Filialas"}, {12, "110053842"}}) + line("p4", "400", {{11, "UAB Filialas"}}),
       {"00001 1 1.00: p1", "00002 2 6.00: p2 p4", "00003 1 3.00: p3"}, {}},
      {"a customer identifier in place of the code",
       line("p1", "100") + line("p2", "200", {{9, "KL-000125"}}) + line("p3", "300", {{9, "KL-000125 "}}),
       {"00001 1 1.00: p1", "00002 2 5.00: p2 p3"}, {}},
      {"texts written the same: trimmed, cut, normalised",
       line("p1", "100") + line("p2", "200", {{6, "UAB Med\xFE" "io namai   "}}) +
           line("p3", "300", {{5, " LT737300010012345678"}}) + line("p4", "400", {{7, "302456789/"}}),
       {"00001 4 10.00: p1 p2 p3 p4"}, {}},
      // The 2009 schema has no place for a BIC of the 2019 form only: it
      // writes FinInstnId empty for both lines, the 2019 message the code.
      {"a BIC of the 2019 form: one block in 2009, two in 2019",
       line("p1", "100", {{8, "1234LT22"}}) + line("p2", "200", {{8, ""}}),
       {"00001 2 3.00: p1 p2"},
       {"00001 1 1.00: p1", "00002 1 2.00: p2"}},
  };
  for (const auto& c : cases) {
    for (const MessageFormat* format : messageFormats()) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::string(format->name));
      FindingList findings;
      const Converted salary = convert("LITAS-ESIS\tmokesis\r\n" + c.file, *format, PaymentForm::Salary, &findings);
      ASSERT_TRUE(salary.written);
      EXPECT_EQ(blocksOf(salary.xml),
                format == &kPain001v09 && !c.blocks09.empty() ? c.blocks09 : c.blocks03);
      EXPECT_EQ(testing::schemaErrors(salary.xml, format->name), "") << salary.xml.substr(0, 4000);
      // The group header counts every payment line.
      EXPECT_EQ(valuesOf(salary.xml, "NbOfTxs")[0], std::to_string(valuesOf(salary.xml, "EndToEndId").size()));
      // The default conversion of the same file: one block per line, as ever.
      const Converted ordinary = convert("LITAS-ESIS\tmokesis\r\n" + c.file, *format, PaymentForm::Ordinary, &findings);
      EXPECT_EQ(ordinary.xml.find("SALA"), std::string::npos);
      EXPECT_EQ(valuesOf(ordinary.xml, "PmtInfId").size(), valuesOf(ordinary.xml, "EndToEndId").size());
    }
  }
}

// Lines are grouped by their debtor side's text, never by its hash alone:
// under a hash that gives every text the same value, the groups are those
// the real hash gives, each line compared with the groups' first lines.
TEST(Salary, GroupsByTheTextWhenHashesCollide) {
  const Fields payerC = {{5, "LT601010012345678901"}, {6, "UAB Trecias"}};
  const std::string file = line("p1", "100") + line("p2", "200", kPayerB) + line("p3", "300", payerC) +
                           line("p4", "400", kPayerB) + line("p5", "500") + line("p6", "600", payerC);
  const PaymentFile lines = paymentLinesOf(file);
  const auto described = [](const SalaryGroups& groups) {
    std::vector<std::string> text;
    for (std::size_t group = 0; group < groups.size(); ++group) {
      std::string ids;
      for (long long index = 0; index < groups.totals(group).count; ++index)
        ids += std::string(groups.line(group, static_cast<std::size_t>(index)).field(1)) + " ";
      text.push_back(ids + amountText(groups.totals(group).total()));
    }
    return text;
  };
  const auto collide = [](std::string_view) -> std::size_t { return 7; };
  for (const MessageFormat* format : messageFormats()) {
    SCOPED_TRACE(format->name);
    const std::vector<std::string> expected = {"p1 p5 6.00", "p2 p4 6.00", "p3 p6 9.00"};
    EXPECT_EQ(described(SalaryGroups(lines, *format)), expected);
    EXPECT_EQ(described(SalaryGroups(lines, *format, collide)), expected);
  }
}

// The head of a salary block, element by element, before its debtor side.
TEST(Salary, BlockHeadIsBookedAsOneSumWithCategoryPurposeSala) {
  const std::string file = line("p1", "185000") + line("p2", "4999");
  for (const MessageFormat* format : messageFormats()) {
    SCOPED_TRACE(format->name);
    FindingList findings;
    const std::string xml = convert(file, *format, PaymentForm::Salary, &findings).xml;
    EXPECT_NE(xml.find("<PmtInfId>2026121413591704200001</PmtInfId>\r\n"
                       "      <PmtMtd>TRF</PmtMtd>\r\n"
                       "      <BtchBookg>true</BtchBookg>\r\n"
                       "      <NbOfTxs>2</NbOfTxs>\r\n"
                       "      <CtrlSum>1899.99</CtrlSum>\r\n"
                       "      <PmtTpInf>\r\n"
                       "        <SvcLvl>\r\n"
                       "          <Cd>SEPA</Cd>\r\n"
                       "        </SvcLvl>\r\n"
                       "        <CtgyPurp>\r\n"
                       "          <Cd>SALA</Cd>\r\n"
                       "        </CtgyPurp>\r\n"
                       "      </PmtTpInf>\r\n"
                       "      <ReqdExctnDt>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(valuesOf(xml, "Dbtr").size(), 1u);
    EXPECT_EQ(valuesOf(xml, "CdtTrfTxInf").size(), 2u);
  }
}

// 100,001 payers: block numbers past 99999 are written in full, as a
// payment's block count is; the document is valid all the same.
TEST(Salary, BlockNumbersPast99999AreWrittenInFull) {
  std::string file;
  file.reserve(100'001 * 160);
  for (int i = 1; i <= 100'001; ++i) {
    const std::string number = std::to_string(i), name = "Moketojas " + number;
    file += paymentLine(goodPaymentWith({{1, number}, {6, name}, {21, "1"}}));
  }
  for (const MessageFormat* format : messageFormats()) {
    SCOPED_TRACE(format->name);
    FindingList findings;
    const std::string xml = convert(file, *format, PaymentForm::Salary, &findings).xml;
    const std::vector<std::string> ids = valuesOf(xml, "PmtInfId");
    ASSERT_EQ(ids.size(), 100'001u);
    EXPECT_EQ(ids[0].substr(17), "00001");
    EXPECT_EQ(ids[99'998].substr(17), "99999");
    EXPECT_EQ(ids[99'999].substr(17), "100000");
    EXPECT_EQ(ids[100'000].substr(17), "100001");
    EXPECT_EQ(testing::schemaErrors(xml, format->name), "");
  }
}

// The confirmation says the file was formed as salaries, with its counts;
// the dialog's warning (findings) says it too. A conversion that writes
// nothing tells it written nowhere.
TEST(Salary, MessagesSayTheFileWasFormedAsSalaries) {
  const std::string twoPayers = line("p1", "100") + line("p2", "200", kPayerB) + line("p3", "300");
  Converted clean = convert(twoPayers, kPain001v09, PaymentForm::Salary);
  EXPECT_TRUE(clean.confirmed);
  EXPECT_TRUE(clean.written);
  ASSERT_EQ(clean.messages.size(), 1u);
  EXPECT_EQ(clean.messages[0].text,
            "Sukurtas LITAS-ESIS acc failas\n/in/alga.xml\n"
            "Suformuota kaip atlyginimų mokėjimai (SALA): 3 mokėjimai, 2 blokai");
  EXPECT_EQ(clean.messages[0].icon, MessageIcon::Information);

  // Every payment its own number: the same payment twice would be a caution.
  const auto numbered = [](int count) {
    std::string file;
    for (int i = 1; i <= count; ++i) file += line("p" + std::to_string(i), "100");
    return file;
  };
  const std::string many = numbered(21);
  EXPECT_EQ(convert(many, kPain001v03, PaymentForm::Salary).messages[0].text,
            "Sukurtas LITAS-ESIS acc failas\n/in/alga.xml\n"
            "Suformuota kaip atlyginimų mokėjimai (SALA): 21 mokėjimas, 1 blokas");
  EXPECT_NE(convert(numbered(12), kPain001v03, PaymentForm::Salary).messages[0].text.find("12 mokėjimų, 1 blokas"),
            std::string::npos);

  // Refused by the bank (a zero amount): written, with the warning.
  const Converted refused = convert(line("p1", "0") + line("p2", "200"), kPain001v03, PaymentForm::Salary);
  EXPECT_FALSE(refused.confirmed);
  EXPECT_TRUE(refused.written);
  ASSERT_EQ(refused.messages.size(), 1u);
  EXPECT_EQ(refused.messages[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(refused.messages[0].text.starts_with("Sukurtas LITAS-ESIS acc failas\n/in/alga.xml\n"
                                                   "Suformuota kaip atlyginimų mokėjimai (SALA): 2 mokėjimai, 1 blokas\n"))
      << refused.messages[0].text;

  // Nothing to convert: no file, not written.
  const Converted nothing = convert("LITAS-ESIS\tmokesis\r\n", kPain001v03, PaymentForm::Salary);
  EXPECT_FALSE(nothing.written);
  EXPECT_EQ(nothing.xml, "");
  // The default form's confirmation is as it always was.
  EXPECT_EQ(convert(twoPayers, kPain001v03, PaymentForm::Ordinary).messages[0].text,
            "Sukurtas LITAS-ESIS acc failas\n/in/alga.xml");
}

}  // namespace
}  // namespace pervedra
