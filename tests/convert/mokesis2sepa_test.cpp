// The conversion command end to end, with the clock fixed and the files in
// memory: the written bytes, the messages, and the failure paths.

#include "convert/finding_list.h"
#include "convert/batch_totals.h"
#include "convert/mokesis2sepa.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "convert/document_text.h"
#include "convert/mokesis_lines.h"
#include "convert/stamp_time.h"
#include "fake_system.h"
#include "payment_text.h"
#include "support/element_values.h"
#include "xml/hash2xml.h"

namespace pervedra {
namespace {

using testing::FakeSystem;
using testing::goodPayment;
using testing::goodPaymentWith;
using testing::paymentLine;
using testing::valuesOf;

std::string readFixture(const char* name) {
  std::ifstream in(std::string(PERVEDRA_SOURCE_DIR "/tests/convert/data/") + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr char kCaption[] = "Pranešimas";
constexpr char kCreated[] = "Sukurtas LITAS-ESIS acc failas\n";
constexpr char kNoPath[] = "Nenurodėte LITAS-ESIS failo";
constexpr char kNotPaymentFile[] = "Gaila Jūsų nurodytas failas nėras LITAS-ESIS  mokesis formato failas";
constexpr char kWriteFailed[] = "Nepavyko įrašyti XML failo\n";
constexpr char kCannotOverwrite[] = "Negalima perrašyti pradinio failo\n";

// Whole files, byte for byte. small: byte-order mark, declaration, group
// header, and every element of two payments that between them use each
// branch (organisation and person, customer identifier, refused BIC, both
// ultimate parties, Strd, escaping, Lithuanian letters, skipped header line).
// two_formats, in both formats: a plain payment, one with everything the 2019
// message leaves out or writes otherwise (empty date, identifier and codes
// that normalise to nothing, a name cut to spaces, a BIC of the 2019 form
// only), and a customer identifier that normalises to nothing. Without a
// format (the dialog's way) the 2009 message is written. The bank would
// refuse two_formats' payments; the file is written all the same, and the
// dialog warns instead of confirming, while the console (findings handed
// over) confirms.
TEST(Mokesis2Sepa, WritesWholeFilesByteForByte) {
  const struct {
    const char* name;
    const MessageFormat* format;  // null: the dialog's conversion
    const char* expected;
    bool confirmed;
  } cases[] = {
      {"small", nullptr, "small.xml", true},
      {"two_formats", nullptr, "two_formats.03.xml", false},
      {"two_formats", &kPain001v03, "two_formats.03.xml", true},
      {"two_formats", &kPain001v09, "two_formats.09.xml", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::string(c.format ? c.format->name : "no format"));
    FakeSystem system;
    const std::string input = "/in/" + std::string(c.name) + ".mokesis", output = "/in/" + std::string(c.name) + ".xml";
    system.files[input] = readFixture((std::string(c.name) + ".mokesis").c_str());

    FindingList findings;
    const bool confirmed = (c.format ? MOKESIS2SEPA(input, *c.format, &findings) : MOKESIS2SEPA(input)).confirmed;
    EXPECT_EQ(confirmed, c.confirmed);

    EXPECT_EQ(system.files[output], readFixture(c.expected));
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].caption, kCaption);
    if (c.confirmed) {
      EXPECT_EQ(system.messages[0].text, kCreated + output);
      EXPECT_EQ(system.messages[0].icon, MessageIcon::Information);
    } else {
      EXPECT_TRUE(system.messages[0].text.starts_with(kCreated + output + "\n")) << system.messages[0].text;
      EXPECT_EQ(system.messages[0].icon, MessageIcon::Warning);
    }
  }
}

// The file is built block by block; it must equal what HASH2XML writes for
// the whole tree at once, group header first.
TEST(Mokesis2Sepa, EqualsTheWholeTreeSerialisedAtOnce) {
  std::string input = readFixture("small.mokesis") + readFixture("two_formats.mokesis");
  for (int i = 0; i < 30; ++i) {
    const std::string amount = std::to_string(i * 1234567 + 3);
    input += paymentLine({{1, "A&B <!--"}, {5, "<![CDATA[x"}, {6, "N\xE0" "ame"}, {21, amount}});
  }
  for (const MessageFormat* format : messageFormats()) {
    SCOPED_TRACE(format->name);
    FakeSystem system;
    system.files["/in/many.mokesis"] = input;
    FindingList findings;  // empty fields: the bank would refuse the file, which is written all the same
    ASSERT_TRUE(MOKESIS2SEPA("/in/many.mokesis", *format, &findings));

    // The tree built as a new process would, so that the clock gives the
    // same stamps: the blocks, then the header stamped after them.
    forgetStampTimes();
    const PaymentFile lines = paymentLinesOf(input);
    BatchTotals totals;
    ListRef blocks = makeMissingList(1);
    for (const PaymentLine& line : lines) blocks->append(makeNode({{"PmtInf", PMTINFNODE(line, totals, *format)}}));
    blocks->set(1, makeNode({{"GrpHdr", GRPHDRNODE(totals)}}));
    EXPECT_EQ(system.files["/in/many.xml"], "\xEF\xBB\xBF" + HASH2XML("Document", documentRoot(blocks, *format)));
  }
}

// A control total hundreds of digits long does not fit the room kept in
// front of the blocks; the document must still come out whole.
TEST(Mokesis2Sepa, HugeControlTotalStillGivesTheWholeDocument) {
  FakeSystem system;
  const std::string digits(1500, '9');  // 0.01 short of 10^1498; the second line adds it
  system.files["/in/huge.mokesis"] = paymentLine({{21, digits}}) + paymentLine({{21, "1"}});
  FindingList findings;
  ASSERT_TRUE(MOKESIS2SEPA("/in/huge.mokesis", kPain001v03, &findings));
  const std::string& out = system.files["/in/huge.xml"];
  EXPECT_EQ(out.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Utf-8\"?>\r\n<Document ", 0), 0u);
  EXPECT_NE(out.find("<CtrlSum>1" + std::string(1498, '0') + ".00</CtrlSum>\r\n      <InitgPty>"), std::string::npos);
  EXPECT_NE(out.find("<PmtInfId>2026121413591704200002</PmtInfId>"), std::string::npos);
  EXPECT_EQ(out.size() - out.rfind("</CstmrCdtTrfInitn>\r\n</Document>\r\n"), 34u);
}

// What cannot be converted: a warning, false, and every file as it was. No
// path; no payment line; an input named *.xml, which would be its own output;
// a write that does not complete, which keeps the old output.
TEST(Mokesis2Sepa, WarnsAndLeavesEveryFileAsItWas) {
  struct Case {
    const char* path;
    const char* content;  // null: no such file
    std::string warning;
    WriteStatus write = WriteStatus::Written;
  };
  const std::string shortLine(23, '\t');  // 24 fields: not a payment
  // 24 fields with text: a payment line that lost its last field. With no
  // payment line in the file, the warning alone, no review.
  const std::string lostFields = "DOK1" + std::string(19, '\t') + "1250\t\t\tMokestis\r\n";
  const std::string payment = paymentLine({{21, "100"}});
  const Case cases[] = {
      {"", nullptr, kNoPath},
      {"   ", nullptr, kNoPath},
      {"/in/missing.mokesis", nullptr, kNotPaymentFile},
      {"/in/empty.mokesis", "", kNotPaymentFile},
      {"/in/short.mokesis", shortLine.c_str(), kNotPaymentFile},
      {"/in/lost.mokesis", lostFields.c_str(), kNotPaymentFile},
      {" /in/empty.mokesis", nullptr, kNotPaymentFile},
      {"/in/payments.xml", payment.c_str(), kCannotOverwrite + std::string("/in/payments.xml")},
      {"/in/payments.XML", payment.c_str(), kCannotOverwrite + std::string("/in/payments.XML")},
      {"/in/a.b.Xml", payment.c_str(), kCannotOverwrite + std::string("/in/a.b.Xml")},
      {"/in/a.mokesis", payment.c_str(), kWriteFailed + std::string("/in/a.xml"), WriteStatus::CannotCreate},
      {"/in/a.mokesis", payment.c_str(), kWriteFailed + std::string("/in/a.xml"), WriteStatus::Incomplete},
      {"/in/a.mokesis", payment.c_str(), kWriteFailed + std::string("/in/a.xml"), WriteStatus::CannotReplace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("path '") + c.path + "', write status " + std::to_string(static_cast<int>(c.write)));
    FakeSystem system;
    if (c.content) system.files[c.path] = c.content;
    system.files["/in/a.xml"] = "old content";  // an earlier conversion's output
    system.writeStatus = c.write;
    const auto filesBefore = system.files;

    EXPECT_FALSE(MOKESIS2SEPA(c.path));

    EXPECT_TRUE(system.files == filesBefore);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].caption, kCaption);
    EXPECT_EQ(system.messages[0].text, c.warning);
    EXPECT_EQ(system.messages[0].icon, MessageIcon::Warning);
  }
}

// The document goes to the file a buffer at a time, never as a whole; a
// write that fails midway (a full disk) ends the work there: no more blocks
// are built than the buffer being filled while the file writes the failed
// one, the user is warned and the old file stays.
TEST(Mokesis2Sepa, StreamsTheDocumentAndStopsAtAFailedWrite) {
  constexpr int kLines = 3000;
  std::string input;
  for (int i = 0; i < kLines; ++i) input += paymentLine({{1, "DOC"}, {6, "UAB Ðiaurë"}, {21, "12345"}, {24, "Mokestis"}});
  std::size_t blockBytes = 0;
  {
    FakeSystem system;
    system.files["/in/a.mokesis"] = input;
    FindingList findings;  // a console's conversion: the bank check is not the point here
    ASSERT_TRUE(MOKESIS2SEPA("/in/a.mokesis", kPain001v03, &findings));
    EXPECT_GT(system.files["/in/a.xml"].size(), 3 * DocumentText::kBufferBytes);
    EXPECT_LT(system.largestWrite, DocumentText::kBufferBytes + 64 * 1024);
    EXPECT_EQ(system.overwrites, 2) << "MsgId and CreDtTm, stamped at the end";
    blockBytes = system.files["/in/a.xml"].size() / kLines;
  }
  FakeSystem system;
  system.files["/in/a.mokesis"] = input;
  system.files["/in/a.xml"] = "old content";
  system.streamRoom = DocumentText::kBufferBytes + 64 * 1024;
  FindingList findings;
  EXPECT_FALSE(MOKESIS2SEPA("/in/a.mokesis", kPain001v03, &findings));
  EXPECT_EQ(system.files["/in/a.xml"], "old content");
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_EQ(system.messages[0].text, std::string(kWriteFailed) + "/in/a.xml");
  // One clock reading per block built: the first buffer is written, the
  // second fails while the third is filled, and no block comes after it;
  // no stamp is put into a file that failed.
  EXPECT_LE(system.clockReads, 3 * (DocumentText::kBufferBytes / blockBytes + 1));
  EXPECT_LT(system.clockReads, kLines);
  EXPECT_EQ(system.overwrites, 0);
}

// Nothing is sized from one line: a first line with a field of 10 MB
// before thousands of ordinary lines converts with the memory it needs.
TEST(Mokesis2Sepa, AHugeFirstLineSizesNothing) {
  FakeSystem system;
  const std::string iban(10 << 20, '7');
  std::string input = paymentLine({{5, iban}, {21, "100"}});
  for (int i = 0; i < 5000; ++i) input += paymentLine({{5, "LT107300010000000000"}, {21, "100"}});
  system.files["/in/a.mokesis"] = input;
  FindingList findings;  // the 10 MB IBAN is one, and the test's point is the memory
  ASSERT_TRUE(MOKESIS2SEPA("/in/a.mokesis", kPain001v03, &findings));
  const std::string& out = system.files["/in/a.xml"];
  EXPECT_NE(out.find("<IBAN>" + iban + "</IBAN>"), std::string::npos);
  EXPECT_NE(out.find("<NbOfTxs>5001</NbOfTxs>"), std::string::npos);
  EXPECT_TRUE(out.ends_with("</PmtInf>\r\n  </CstmrCdtTrfInitn>\r\n</Document>\r\n"));
}

// Converting twice replaces the first output; the time stamps follow the clock.
TEST(Mokesis2Sepa, ConvertingAgainReplacesTheOutput) {
  FakeSystem system;
  system.files["/in/a.mokesis"] = paymentLine(goodPayment());
  ASSERT_TRUE(MOKESIS2SEPA("/in/a.mokesis"));
  const std::string first = system.files["/in/a.xml"];
  system.now.second = 18;
  ASSERT_TRUE(MOKESIS2SEPA("/in/a.mokesis"));
  const std::string& second = system.files["/in/a.xml"];

  EXPECT_NE(first, second);
  EXPECT_NE(second.find("<MsgId>20261214135918042</MsgId>"), std::string::npos);
  EXPECT_NE(second.find("<CreDtTm>2026-12-14T13:59:18</CreDtTm>"), std::string::npos);
  EXPECT_NE(second.find("<PmtInfId>2026121413591804200001</PmtInfId>"), std::string::npos);
  EXPECT_EQ(second.size(), first.size());
}

// One process converting again while the clock stands still (or after it
// went back) takes the millisecond after the last stamp used, carried into
// the next year when it must; a clock that moves on is followed again. The
// payments of one conversion share its stamp; the identifiers keep their form.
TEST(Mokesis2Sepa, ConversionsNeverReuseAStamp) {
  FakeSystem system;
  system.files["/in/a.mokesis"] = paymentLine(goodPaymentWith({{21, "100"}})) + paymentLine(goodPaymentWith({{21, "200"}}));
  const DateTime lastMilliseconds{Date{2026, 12, 31}, 23, 59, 59, 998};
  const struct {
    DateTime clock;
    const char* stamp;
    const char* created;
  } conversions[] = {
      {lastMilliseconds, "20261231235959998", "2026-12-31T23:59:59"},
      {lastMilliseconds, "20261231235959999", "2026-12-31T23:59:59"},
      {lastMilliseconds, "20270101000000000", "2027-01-01T00:00:00"},
      {DateTime{Date{2026, 12, 31}, 23, 59, 58, 0}, "20270101000000001", "2027-01-01T00:00:00"},
      {DateTime{Date{2027, 1, 1}, 0, 0, 5, 250}, "20270101000005250", "2027-01-01T00:00:05"},
  };
  for (const auto& c : conversions) {
    SCOPED_TRACE(c.stamp);
    system.now = c.clock;
    ASSERT_TRUE(MOKESIS2SEPA("/in/a.mokesis"));
    const std::string& xml = system.files["/in/a.xml"];
    EXPECT_EQ(valuesOf(xml, "MsgId"), std::vector<std::string>{c.stamp});
    EXPECT_EQ(valuesOf(xml, "CreDtTm"), std::vector<std::string>{c.created});
    EXPECT_EQ(valuesOf(xml, "PmtInfId"), (std::vector<std::string>{c.stamp + std::string("00001"),
                                                                   c.stamp + std::string("00002")}));
  }
}

// A clock that moves on a millisecond at every reading.
class TickingSystem final : public QuietSystem {
 public:
  DateTime localTime() override {
    if (++now.millisecond == 1000) now.millisecond = 0, ++now.second;
    return now;
  }
};

// The group header's stamp is taken after the last payment line, though the
// header stands first: MsgId is not earlier than any block's stamp, and
// CreDtTm is MsgId to the second. The file is long enough that the header
// reached the file a megabyte before its stamp was known.
TEST(Mokesis2Sepa, HeaderIsStampedAfterTheLastBlock) {
  for (const MessageFormat* format : messageFormats()) {
    SCOPED_TRACE(format->name);
    TickingSystem system;
    std::string input;
    // Each its own document number: the same payment twice draws a caution.
    for (int i = 0; i < 3000; ++i) input += paymentLine(goodPaymentWith({{1, "SF-" + std::to_string(i)}, {21, "100"}}));
    system.files["/in/a.mokesis"] = input;
    ASSERT_TRUE(MOKESIS2SEPA("/in/a.mokesis", *format));
    const std::string& xml = system.files["/in/a.xml"];
    ASSERT_GT(xml.size(), 3 * DocumentText::kBufferBytes);
    const std::vector<std::string> ids = valuesOf(xml, "PmtInfId");
    const std::vector<std::string> messageId = valuesOf(xml, "MsgId"), created = valuesOf(xml, "CreDtTm");
    ASSERT_EQ(ids.size(), 3000u);
    ASSERT_EQ(messageId.size(), 1u);
    ASSERT_EQ(created.size(), 1u);
    const std::string lastBlock = ids.back().substr(0, 17), firstBlock = ids.front().substr(0, 17);
    EXPECT_LT(firstBlock, lastBlock) << "the clock moved during the conversion";
    EXPECT_GE(messageId[0], lastBlock);
    ASSERT_EQ(messageId[0].size(), 17u);
    const std::string& m = messageId[0];
    EXPECT_EQ(created[0], m.substr(0, 4) + "-" + m.substr(4, 2) + "-" + m.substr(6, 2) + "T" + m.substr(8, 2) + ":" +
                              m.substr(10, 2) + ":" + m.substr(12, 2));
  }
}

// The path in the confirmation comes from the path itself, in UTF-8: a
// folder named in Russian shows as it is.
TEST(Mokesis2Sepa, ConfirmationShowsAPathOutsideTheCodePage) {
  FakeSystem system;
  const std::filesystem::path input(u8"/платежи/birželis.mokesis");
  system.files[input] = paymentLine(goodPayment());
  ASSERT_TRUE(MOKESIS2SEPA(input));
  EXPECT_EQ(system.files.count(std::filesystem::path(u8"/платежи/birželis.xml")), 1u);
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_EQ(system.messages[0].text, std::string(kCreated) + "/платежи/birželis.xml");
}

// A file the bank will refuse, or one it takes with cautions, is written all
// the same, byte for byte as the console writes it. The dialog gets a warning
// instead of the confirmation, the findings under its heading, and stays open
// (false); the console gets the findings and the confirmation.
TEST(Mokesis2Sepa, WarnsOfFindingsInTheDialogAndHandsThemToTheConsole) {
  struct Expected {
    std::size_t line, field;
    const char* place;  // as the warning names it
  };
  const std::string payment = paymentLine(goodPayment());
  const struct {
    const char* what;
    std::string input;
    FindingKind kind;
    std::vector<Expected> findings;
    const char* heading;
  } cases[] = {
      {"refusals", "LITAS-ESIS\r\n" + payment + paymentLine(goodPaymentWith({{21, "12,50"}, {13, "LT131000011101001000"}})),
       FindingKind::Refusal, {{3, 13, "3 eilutė, 13 laukas"}, {3, 21, "3 eilutė, 21 laukas"}},
       "Tačiau bankas šio failo nepriims. Pataisykite mokėjimų failą ir formuokite iš naujo:"},
      {"cautions", "LITAS-ESIS\r\n" + payment + payment, FindingKind::Caution, {{3, 0, "3 eilutė"}},
       "Bankas failą priims, tačiau prieš siųsdami jį patikrinkite:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem dialog;
    dialog.files["/in/a.mokesis"] = c.input;
    EXPECT_FALSE(MOKESIS2SEPA("/in/a.mokesis"));

    FakeSystem console;
    console.files["/in/a.mokesis"] = c.input;
    FindingList findings;
    EXPECT_TRUE(MOKESIS2SEPA("/in/a.mokesis", kPain001v03, &findings));

    ASSERT_EQ(dialog.files.count("/in/a.xml"), 1u);
    EXPECT_EQ(dialog.files["/in/a.xml"], console.files["/in/a.xml"]);
    ASSERT_EQ(findings.all.size(), c.findings.size());
    std::string warning = kCreated + std::string("/in/a.xml\n") + c.heading;
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
      EXPECT_EQ(findings.all[i].kind, c.kind);
      EXPECT_EQ(findings.all[i].line, c.findings[i].line);
      EXPECT_EQ(findings.all[i].field, c.findings[i].field);
      warning += "\n" + std::string(c.findings[i].place) + ": " + findings.all[i].text;
    }

    ASSERT_EQ(dialog.messages.size(), 1u);
    EXPECT_EQ(dialog.messages[0].caption, kCaption);
    EXPECT_EQ(dialog.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialog.messages[0].text, warning);

    ASSERT_EQ(console.messages.size(), 1u);
    EXPECT_EQ(console.messages[0].text, std::string(kCreated) + "/in/a.xml");
    EXPECT_EQ(console.messages[0].icon, MessageIcon::Information);
  }
}

// A file refused only because its debtor bank does not take the format:
// the dialog asks whether to form it in the format every debtor bank takes,
// the cautions listed below, and hands the answer back (the dialog then
// chooses that format and converts again). A file whose banks want
// different formats, another refusal, or the console: nothing is asked.
TEST(Mokesis2Sepa, OffersTheFormatTheBankTakes) {
  const std::string seb = paymentLine(goodPaymentWith({{5, "LT287044006000123456"}, {1, "A"}}));
  const std::string paysera = paymentLine(goodPaymentWith({{5, "LT923500010000012345"}, {1, "B"}}));
  const std::string lostFields = "a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to\tp\tq\tr\ts\tt\r\n";
  const std::string zeroAmount = paymentLine(goodPaymentWith({{21, "0"}, {1, "Z"}}));
  const std::string sebQuestion = "SEB nepriima pain.001.001.03 failų. Formuoti pain.001.001.09 formatu?";
  const struct {
    std::string file;
    const MessageFormat* format;
    bool yes;
    std::string asked;  // the question box's text; empty: the usual warning, nothing asked
    const MessageFormat* takenInstead;
  } cases[] = {
      {seb, &kPain001v03, true, sebQuestion, &kPain001v09},
      {seb, &kPain001v03, false, sebQuestion, nullptr},
      {seb + lostFields, &kPain001v03, true,
       sebQuestion + "\nBe to, prieš siųsdami failą patikrinkite:\n2 eilutė: Eilutėje 20 laukų, o mokėjimo eilutei "
                     "reikia 25, todėl ji praleista ir mokėjimas į XML failą neįtrauktas. Gal redaktorius ar "
                     "skaičiuoklė nutrynė tuščius laukus eilutės gale? Pataisykite eilutę ir formuokite iš naujo.",
       &kPain001v09},
      {paysera, &kPain001v09, true, "Paysera nepriima pain.001.001.09 failų. Formuoti pain.001.001.03 formatu?",
       &kPain001v03},
      {seb + paysera, &kPain001v03, true, "", nullptr},
      {seb + paysera, &kPain001v09, true, "", nullptr},
      {seb + zeroAmount, &kPain001v03, true, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 30) + " " + std::string(c.format->name) + (c.yes ? " yes" : " no"));
    FakeSystem system;
    system.answerYes = c.yes;
    system.files["/in/p.mokesis"] = c.file;
    const Conversion conversion = MOKESIS2SEPA("/in/p.mokesis", *c.format);
    EXPECT_FALSE(conversion.confirmed);
    EXPECT_TRUE(conversion.written);
    EXPECT_EQ(conversion.takenInstead, c.takenInstead);
    // The file is written in the format asked for, whatever the answer.
    EXPECT_NE(system.files["/in/p.xml"].find(c.format->xmlNamespace), std::string::npos);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].icon, MessageIcon::Warning);
    const bool asked = !c.asked.empty();
    EXPECT_EQ(system.messages[0].question, asked);
    if (asked) {
      EXPECT_EQ(system.messages[0].text, c.asked);
    } else {
      EXPECT_TRUE(system.messages[0].text.starts_with(kCreated + std::string("/in/p.xml\n")));
    }
    // Formed again in the format taken: no format refusal, no question.
    if (!c.takenInstead) continue;
    system.messages.clear();
    const Conversion again = MOKESIS2SEPA("/in/p.mokesis", *c.takenInstead);
    EXPECT_EQ(again.takenInstead, nullptr);
    EXPECT_NE(system.files["/in/p.xml"].find(c.takenInstead->xmlNamespace), std::string::npos);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_FALSE(system.messages[0].question);
    EXPECT_EQ(again.confirmed, system.messages[0].icon == MessageIcon::Information);
  }

  // The console is never asked: the refusal names --format=09, and the file
  // stays in the format asked for.
  FakeSystem system;
  system.answerYes = true;
  system.files["/in/p.mokesis"] = seb;
  FindingList findings;
  const Conversion conversion = MOKESIS2SEPA("/in/p.mokesis", kPain001v03, &findings);
  EXPECT_TRUE(conversion.confirmed);
  EXPECT_EQ(conversion.takenInstead, nullptr);
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_FALSE(system.messages[0].question);
  ASSERT_EQ(findings.all.size(), 1u);
  EXPECT_NE(findings.all[0].text.find("--format=09"), std::string::npos);
}

// Refusals and cautions together: the refusals first, the cautions after
// them under a heading of their own.
TEST(Mokesis2Sepa, ListsRefusalsBeforeCautions) {
  const std::string payment = paymentLine(goodPayment());
  FakeSystem system;
  system.files["/in/a.mokesis"] =
      "LITAS-ESIS\r\n" + payment + payment + paymentLine(goodPaymentWith({{1, "X"}, {21, "0"}}));
  FindingList findings;
  EXPECT_TRUE(MOKESIS2SEPA("/in/a.mokesis", kPain001v03, &findings));
  const auto caution = std::find_if(findings.all.begin(), findings.all.end(),
                                    [](const Finding& f) { return f.kind == FindingKind::Caution; });
  ASSERT_NE(caution, findings.all.end());

  EXPECT_FALSE(MOKESIS2SEPA("/in/a.mokesis"));
  ASSERT_EQ(system.messages.size(), 2u);
  EXPECT_TRUE(system.messages[1].text.ends_with("Pataisykite mokėjimų failą ir formuokite iš naujo:\n"
                                                "4 eilutė, 21 laukas: Suma lygi nuliui. Įrašykite sumą centais.\n"
                                                "Be to, prieš siųsdami failą patikrinkite:\n"
                                                "3 eilutė: " + caution->text))
      << system.messages[1].text;
}

// The box lists 15 findings and counts the rest.
TEST(Mokesis2Sepa, ListsFifteenFindingsAndCountsTheRest) {
  FakeSystem system;
  std::string input;
  for (int i = 0; i < 20; ++i) {
    const std::string identifier = "DOK-" + std::to_string(i);  // not the same payment twice
    input += paymentLine(goodPaymentWith({{1, identifier}, {21, "0"}}));
  }
  system.files["/in/a.mokesis"] = input;
  EXPECT_FALSE(MOKESIS2SEPA("/in/a.mokesis"));
  ASSERT_EQ(system.messages.size(), 1u);
  const std::string& text = system.messages[0].text;
  EXPECT_NE(text.find("\n15 eilutė, 21 laukas: "), std::string::npos) << text;
  EXPECT_EQ(text.find("\n16 eilutė"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nIr dar 5 klaidos.")) << text;
}

// A failed write is the one thing told; the console still gets the findings.
TEST(Mokesis2Sepa, AFailedWriteOutranksTheFindings) {
  for (bool console : {false, true}) {
    FakeSystem system;
    system.files["/in/a.mokesis"] = paymentLine(goodPaymentWith({{21, "0"}}));
    system.writeStatus = WriteStatus::CannotCreate;
    FindingList findings;
    EXPECT_FALSE(MOKESIS2SEPA("/in/a.mokesis", kPain001v03, console ? &findings : nullptr));
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, std::string(kWriteFailed) + "/in/a.xml");
    EXPECT_EQ(findings.all.size(), console ? 1u : 0u);
  }
}

// The check alone writes nothing, and warns as the conversion does when
// there is nothing to check.
TEST(Mokesis2Sepa, ChecksWithoutWriting) {
  FakeSystem system;
  system.files["/in/a.mokesis"] = paymentLine(goodPaymentWith({{22, "USD"}}));
  system.files["/in/good.xml"] = paymentLine(goodPayment());  // an input named .xml can be checked
  FindingList findings;
  EXPECT_TRUE(checkPaymentFile("/in/a.mokesis", kPain001v03, findings));
  ASSERT_EQ(findings.all.size(), 1u);
  EXPECT_EQ(findings.all[0].field, 22u);
  findings.all.clear();
  EXPECT_TRUE(checkPaymentFile("/in/good.xml", kPain001v03, findings));
  EXPECT_TRUE(findings.all.empty());
  EXPECT_FALSE(checkPaymentFile("/in/missing.mokesis", kPain001v03, findings));
  EXPECT_FALSE(checkPaymentFile("  ", kPain001v03, findings));

  EXPECT_EQ(system.files.size(), 2u);
  ASSERT_EQ(system.messages.size(), 2u);
  EXPECT_EQ(system.messages[0].text, kNotPaymentFile);
  EXPECT_EQ(system.messages[1].text, kNoPath);
}

}  // namespace
}  // namespace pervedra

namespace pervedra {
namespace {

using testing::FakeSystem;
using testing::goodPaymentWith;
using testing::paymentLine;

// A sink that keeps each finding with the thread that handed it over, and
// whether that thread took the signals sent from outside and those of its
// own faults.
class ThreadedFindings final : public FindingSink {
 public:
  void take(const Finding& finding) override {
    all.push_back(finding);
    threads.push_back(std::this_thread::get_id());
#ifndef _WIN32
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    takesStops = takesStops && !sigismember(&blocked, SIGTERM) && !sigismember(&blocked, SIGINT);
    blocksStops = blocksStops && sigismember(&blocked, SIGTERM) && sigismember(&blocked, SIGINT);
    takesFaults = takesFaults && !sigismember(&blocked, SIGSEGV) && !sigismember(&blocked, SIGBUS);
#endif
  }
  std::vector<Finding> all;
  std::vector<std::thread::id> threads;
  bool takesStops = true, blocksStops = true, takesFaults = true;
};

// What one conversion gave the user.
struct Outcome {
  Conversion conversion;
  std::string written;  // the output file, "-" when there is none
  std::vector<Finding> findings;
  std::vector<std::string> messages;
  std::set<std::thread::id> checkThreads;
  bool stopsBlocked = false, faultsTaken = false;  // on every finding's thread
};

// Thousands of lines, one in seven spoilt one way or another, so that the
// check's findings come while the blocks are being made.
std::string spoiltPayments() {
  std::string file = "Antra\xF0t\xEB\r\n";
  for (int i = 1; i <= 3000; ++i) {
    const std::string number = "D-" + std::to_string(i), amount = std::to_string(100 + i % 997);
    std::map<int, std::string_view> fields = goodPaymentWith({{1, number}, {21, amount}});
    if (i % 7 == 1) fields[13] = "LT287044006000123457";  // wrong check digits
    if (i % 7 == 2) fields[22] = "USD";
    if (i % 7 == 3) fields[1] = "2026-0601";  // the same payment as the first one...
    if (i % 7 == 3) fields[21] = "101";
    if (i % 7 == 4) fields[14] = "";  // no creditor name
    std::string line = paymentLine(fields);
    if (i % 7 == 5) {  // lost its last four fields
      std::size_t end = 0;
      for (int tab = 0; tab < 21; ++tab) end = line.find('\t', end) + 1;
      line = line.substr(0, end - 1) + "\r\n";
    }
    if (i % 7 == 6) fields[5] = "LT117300010012345678";
    file += i % 7 == 6 ? paymentLine(fields) : line;
  }
  return file;
}

Outcome convertOnce(const std::string& input, bool oneThread, const MessageFormat* format, PaymentForm form,
                    bool console, std::size_t streamRoom) {
  FakeSystem system;
  if (oneThread) system.environmentValues["PERVEDRA_THREADS"] = "1";
  system.files["/in/p.mokesis"] = input;
  system.streamRoom = streamRoom;
  ThreadedFindings findings;
  Outcome outcome;
  outcome.conversion = MOKESIS2SEPA("/in/p.mokesis", format ? *format : kPain001v03, console ? &findings : nullptr, form);
  const auto written = system.files.find("/in/p.xml");
  outcome.written = written == system.files.end() ? "-" : written->second;
  outcome.findings = findings.all;
  outcome.checkThreads.insert(findings.threads.begin(), findings.threads.end());
  outcome.stopsBlocked = findings.blocksStops && !findings.takesStops;
  outcome.faultsTaken = findings.takesFaults;
  for (const auto& message : system.messages) outcome.messages.push_back(message.text);
  return outcome;
}

// The check made beside the blocks, on a thread of its own, gives what the
// same conversion on one thread gives (a machine of one core, or
// PERVEDRA_THREADS=1): every byte, every finding in the same order, the
// same messages; a full disk fails both alike.
TEST(Mokesis2Sepa, TheCheckBesideTheBlocksGivesWhatOneThreadGives) {
  const std::string spoilt = spoiltPayments();
  const std::string utf8 = "\xEF\xBB\xBF" + paymentLine(goodPaymentWith({{6, "UAB \xC5\xBEibutis"}}));
  const struct {
    const char* what;
    const std::string& input;
    const MessageFormat* format;
    PaymentForm form;
    bool console;
    std::size_t streamRoom;
  } cases[] = {
      {"console, 2009", spoilt, &kPain001v03, PaymentForm::Ordinary, true, static_cast<std::size_t>(-1)},
      {"console, 2019", spoilt, &kPain001v09, PaymentForm::Ordinary, true, static_cast<std::size_t>(-1)},
      {"console, salaries", spoilt, &kPain001v09, PaymentForm::Salary, true, static_cast<std::size_t>(-1)},
      {"dialog", spoilt, nullptr, PaymentForm::Ordinary, false, static_cast<std::size_t>(-1)},
      {"dialog, salaries", spoilt, nullptr, PaymentForm::Salary, false, static_cast<std::size_t>(-1)},
      {"UTF-8 file", utf8, &kPain001v03, PaymentForm::Ordinary, true, static_cast<std::size_t>(-1)},
      {"full disk", spoilt, &kPain001v03, PaymentForm::Ordinary, true, std::size_t{1} << 20},
      {"full disk, dialog", spoilt, nullptr, PaymentForm::Ordinary, false, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome two = convertOnce(c.input, false, c.format, c.form, c.console, c.streamRoom);
    const Outcome one = convertOnce(c.input, true, c.format, c.form, c.console, c.streamRoom);
    EXPECT_EQ(two.conversion.confirmed, one.conversion.confirmed);
    EXPECT_EQ(two.conversion.written, one.conversion.written);
    EXPECT_EQ(two.conversion.takenInstead, one.conversion.takenInstead);
    EXPECT_EQ(two.written, one.written);
    EXPECT_EQ(two.findings, one.findings);
    EXPECT_EQ(two.messages, one.messages);
    if (!c.console) continue;
    EXPECT_FALSE(two.findings.empty());
    // Where the threads are: the check's own, then the caller's. Salaries
    // are checked on the caller's thread before their blocks.
    const std::set<std::thread::id> caller{std::this_thread::get_id()};
    EXPECT_EQ(one.checkThreads, caller);
    if (c.form == PaymentForm::Salary) {
      EXPECT_EQ(two.checkThreads, caller);
      continue;
    }
    EXPECT_EQ(two.checkThreads.size(), 1u);
    EXPECT_EQ(two.checkThreads.count(std::this_thread::get_id()), 0u);
#ifndef _WIN32
    // A stop from outside goes to the main thread, as in a program of one
    // thread; a fault of the check's own goes to the crash handler there.
    EXPECT_TRUE(two.stopsBlocked);
    EXPECT_TRUE(two.faultsTaken);
    EXPECT_FALSE(one.stopsBlocked);
#endif
  }
}

}  // namespace
}  // namespace pervedra
