// The block writer against its reference: PMTINFNODE's tree through
// HASH2XML. Lines of random awkward content, in both formats, must come out
// byte for byte the same, and count and sum alike.

#include "convert/block_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "convert/finding_list.h"
#include "convert/mokesis2sepa.h"
#include "convert/salary_groups.h"
#include "convert/stamp_time.h"
#include "xml/hash2xml.h"
#include "fake_system.h"
#include "payment_text.h"
#include "support/block_reference.h"

namespace pervedra {
namespace {

using testing::FakeSystem;
using testing::paymentLine;
using testing::referenceBlockText;
using testing::writtenBlockText;

// Texts that take a block's every branch: empty and blank fields, slashes
// that SEPATXT drops, markup and entities, control and high bytes, long
// texts that the cut shortens, personal and company codes, BICs of both
// schemas' forms, IBANs and creditor references.
const std::vector<std::string> kPieces = {
    "", " ", "   ", "/", "//", "a/b", "A&B", "<!--", "<![CDATA[x", "x>y", "'q'", "\"d\"", "\x01\x02", "\t",
    "\xC0\xE8\xE6\xEB\xE1\xF0\xF8\xFB\xFE", "\x80\x81\xFF", "@", "_", "UAB \xD0iaur\xEB", std::string(80, 'x'),
    std::string(200, 'y'), "38703181745", "48703181745", "302456789", "HABALT22", "HABALT22XXX", "1234LT22",
    "habalt22", "LT737300010012345678", "RF18539007547034", "RF00", "2026-0601", "EUR", "USD", " EUR "};
const std::vector<std::string> kAmounts = {"", "0", "1250", "185000", "-250", "0.5", "12.345", "123456789012345",
                                           "1234567890123456", std::string(30, '9'), " 100 ", "abc", "+7", "000001"};
const std::vector<std::string> kDates = {"", "20260605", "20261231", "20260230", "00000101", "abc", "2026060512"};

std::string randomField(std::mt19937& random) {
  const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  switch (random() % 4) {
    case 0: return "";
    case 1: return pick(kPieces);
    default: {
      std::string text;
      for (int n = static_cast<int>(random() % 40); n > 0; --n)
        text += random() % 3 == 0 ? pick(kPieces) : std::string(1, static_cast<char>(32 + random() % 224));
      return text;
    }
  }
}

std::vector<std::string> randomFields(std::mt19937& random) {
  std::vector<std::string> fields(26);
  for (int n = 1; n <= 25; ++n) fields[n] = randomField(random);
  fields[3] = kDates[random() % kDates.size()];
  fields[21] = kAmounts[random() % kAmounts.size()];
  // The optional parties and the customer identifier present now and then.
  if (random() % 2) fields[11] = fields[19] = "";
  if (random() % 2) fields[9] = "";
  return fields;
}

// Fields 1 to 25 of `fields` as a payment line.
std::string lineOf(const std::vector<std::string>& fields) {
  std::map<int, std::string_view> byNumber;
  for (int n = 1; n <= 25; ++n) byNumber[n] = fields[n];
  return paymentLine(byNumber);
}

std::string randomLine(std::mt19937& random) { return lineOf(randomFields(random)); }

TEST(BlockWriter, WritesWhatHash2xmlWritesForTheTree) {
  FakeSystem system;
  std::mt19937 random(20);
  std::string input;
  for (int i = 0; i < 3000; ++i) input += randomLine(random);
  const PaymentFile lines = paymentLinesOf(input);
  for (const MessageFormat* format : messageFormats()) {
    SCOPED_TRACE(format->name);
    PaymentBlockWriter writer(*format);
    BatchTotals reference, written;
    std::set<std::uint32_t> shapes;
    for (const PaymentLine& line : lines) {
      // The fixed clock gives both the same stamp when each is a
      // conversion's first (the first payment takes a stamp of its own).
      forgetStampTimes();
      const std::string text = writtenBlockText(writer, line, written);
      forgetStampTimes();
      ASSERT_EQ(text, referenceBlockText(line, reference, *format)) << "line " << line.fileLine();
      BlockParts parts;
      BatchTotals ignored;
      readBlockParts(parts, line, ignored, *format);
      shapes.insert(parts.shape);
    }
    EXPECT_EQ(written.count, reference.count);
    EXPECT_EQ(amountText(written.total()), amountText(reference.total()));
    // Enough shapes that every optional element is written and left out
    // (the 2009 message writes the parties' names and identifications always).
    std::uint32_t seen = 0, always = ~0u;
    for (std::uint32_t shape : shapes) seen |= shape, always &= shape;
    EXPECT_EQ(seen, kBlockShapes - 1);
    EXPECT_EQ(always, format->leavesOutEmpty ? 0u : kDebtorName | kDebtorId | kCreditorName | kCreditorId);
  }
}

// The template of a usual block: the fixed markup merged between its slots,
// each slot named by its element for a report.
TEST(BlockWriter, TemplateMergesTheMarkupBetweenSlots) {
  const BlockTemplate usual(BlockPiece::Whole, kDebtorName | kDebtorId | kDebtorBic | kPaymentIdWritten | kCreditorName | kCreditorId,
                            kPain001v03);
  std::vector<std::string> elements;
  for (const BlockTemplate::Piece& piece : usual.pieces()) elements.emplace_back(piece.element);
  EXPECT_EQ(elements, (std::vector<std::string>{"PmtInfId", "CtrlSum", "ReqdExctnDt", "Nm", "Id", "IBAN", "BIC",
                                                "InstrId", "EndToEndId", "InstdAmt", "InstdAmt", "Nm", "Id", "IBAN",
                                                "Ustrd"}));
  EXPECT_EQ(usual.text().find('\x7F'), std::string::npos);
  EXPECT_TRUE(usual.text().starts_with("    <PmtInf>\r\n      <PmtInfId>"));
  EXPECT_NE(usual.text().find("</PmtInfId>\r\n      <PmtMtd>TRF</PmtMtd>\r\n      <NbOfTxs>1</NbOfTxs>\r\n      <CtrlSum>"),
            std::string::npos);
}

// A salary file: lines of a few random debtor sides (fields 3, 5 to 9, 11
// and 12), each with a random transaction of its own, so that blocks of
// several transactions of every shape come out. The file written block by
// block through the three templates must be what HASH2XML writes for the
// document of SALARYBLOCKNODE's trees, and counted and summed alike.
TEST(BlockWriter, WritesSalaryBlocksAsHash2xmlWritesTheirTrees) {
  std::mt19937 random(27);
  std::vector<std::vector<std::string>> debtors;
  for (int i = 0; i < 12; ++i) {
    debtors.push_back(randomFields(random));
    for (std::string& field : debtors.back()) std::replace(field.begin(), field.end(), '\t', ' ');
  }
  std::string input;
  for (int i = 0; i < 1500; ++i) {
    std::vector<std::string> fields = randomFields(random);
    const std::vector<std::string>& debtor = debtors[random() % debtors.size()];
    for (int n : {3, 5, 6, 7, 8, 9, 11, 12}) fields[n] = debtor[n];
    // No tab inside a field: the debtor's fields stay where they were put.
    for (std::string& field : fields) std::replace(field.begin(), field.end(), '\t', ' ');
    input += lineOf(fields);
  }
  for (const MessageFormat* format : messageFormats()) {
    SCOPED_TRACE(format->name);
    FakeSystem system;
    system.files["/in/salary.mokesis"] = input;
    FindingList findings;
    ASSERT_TRUE(MOKESIS2SEPA("/in/salary.mokesis", *format, &findings, PaymentForm::Salary).written);

    // The tree built as a new process would, so that the clock gives the
    // same stamps: the blocks, then the header stamped after them.
    forgetStampTimes();
    const PaymentFile lines = paymentLinesOf(input);
    const SalaryGroups groups(lines, *format);
    EXPECT_GE(groups.size(), 6u);
    EXPECT_LE(groups.size(), debtors.size());
    BatchTotals totals;
    ListRef blocks = makeMissingList(1);
    for (std::size_t group = 0; group < groups.size(); ++group) {
      std::vector<PaymentLine> its;
      for (long long index = 0; index < groups.totals(group).count; ++index)
        its.push_back(groups.line(group, static_cast<std::size_t>(index)));
      const long long number = static_cast<long long>(group) + 1;
      blocks->append(makeNode({{"PmtInf", SALARYBLOCKNODE(its, number, totals, *format)}}));
    }
    blocks->set(1, makeNode({{"GrpHdr", GRPHDRNODE(totals)}}));
    const std::string& file = system.files["/in/salary.xml"];
    ASSERT_EQ(file, "\xEF\xBB\xBF" + HASH2XML("Document", documentRoot(blocks, *format)));
    EXPECT_EQ(totals.count, 1500);
  }
}

}  // namespace
}  // namespace pervedra
