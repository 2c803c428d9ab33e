// The conversion command end to end, with the clock fixed and the files in
// memory: the written bytes, the messages, and the failure paths.

#include "convert/mokesis2sepa.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "convert/mokesis_lines.h"
#include "fake_system.h"
#include "payment_text.h"
#include "xml/hash2xml.h"

namespace pervedra {
namespace {

using testing::FakeSystem;
using testing::paymentLine;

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

// The whole of a small file, byte for byte: byte-order mark, declaration,
// group header, and every element of two payments that between them use each
// branch (organisation and person, customer identifier, refused BIC, both
// ultimate parties, Strd, escaping, Lithuanian letters, skipped header line).
TEST(Mokesis2Sepa, WritesTheWholeSmallFileByteForByte) {
  FakeSystem system;
  system.files["/in/small.mokesis"] = readFixture("small.mokesis");

  EXPECT_TRUE(MOKESIS2SEPA("/in/small.mokesis"));

  ASSERT_EQ(system.files.count("/in/small.xml"), 1u);
  EXPECT_EQ(system.files["/in/small.xml"], readFixture("small.xml"));
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_EQ(system.messages[0].caption, kCaption);
  EXPECT_EQ(system.messages[0].text, std::string(kCreated) + "/in/small.xml");
  EXPECT_EQ(system.messages[0].icon, MessageIcon::Information);
}

// One payment file in both formats, byte for byte: a plain payment, one with
// everything the 2019 message leaves out or writes otherwise (empty date,
// identifier and codes that normalise to nothing, a name cut to spaces, a
// BIC of the 2019 form only), and a customer identifier that normalises to
// nothing. Without a format the 2009 message is written.
TEST(Mokesis2Sepa, WritesEachFormatByteForByte) {
  const struct {
    const MessageFormat* format;
    const char* expected;
  } cases[] = {{nullptr, "two_formats.03.xml"}, {&kPain001v03, "two_formats.03.xml"}, {&kPain001v09, "two_formats.09.xml"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format ? c.format->name : "default");
    FakeSystem system;
    system.files["/in/two_formats.mokesis"] = readFixture("two_formats.mokesis");

    EXPECT_TRUE(c.format ? MOKESIS2SEPA("/in/two_formats.mokesis", *c.format) : MOKESIS2SEPA("/in/two_formats.mokesis"));

    EXPECT_EQ(system.files["/in/two_formats.xml"], readFixture(c.expected));
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, std::string(kCreated) + "/in/two_formats.xml");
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
    ASSERT_TRUE(MOKESIS2SEPA("/in/many.mokesis", *format));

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
  ASSERT_TRUE(MOKESIS2SEPA("/in/huge.mokesis"));
  const std::string& out = system.files["/in/huge.xml"];
  EXPECT_EQ(out.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Utf-8\"?>\r\n<Document ", 0), 0u);
  EXPECT_NE(out.find("<CtrlSum>1" + std::string(1498, '0') + ".00</CtrlSum>\r\n      <InitgPty>"), std::string::npos);
  EXPECT_NE(out.find("<PmtInfId>2026121413591704200002</PmtInfId>"), std::string::npos);
  EXPECT_EQ(out.size() - out.rfind("</CstmrCdtTrfInitn>\r\n</Document>\r\n"), 34u);
}

// No payment line: a warning, false, and nothing written.
TEST(Mokesis2Sepa, WarnsWhenThereIsNoPaymentLine) {
  struct Case {
    const char* path;
    const char* content;  // null: no such file
    const char* warning;
  };
  const std::string shortLine(23, '\t');  // 24 fields: not a payment
  const Case cases[] = {
      {"", nullptr, kNoPath},
      {"   ", nullptr, kNoPath},
      {"/in/missing.mokesis", nullptr, kNotPaymentFile},
      {"/in/empty.mokesis", "", kNotPaymentFile},
      {"/in/short.mokesis", shortLine.c_str(), kNotPaymentFile},
      {" /in/empty.mokesis", nullptr, kNotPaymentFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("path '") + c.path + "'");
    FakeSystem system;
    if (c.content) system.files[c.path] = c.content;
    const std::size_t filesBefore = system.files.size();

    EXPECT_FALSE(MOKESIS2SEPA(c.path));

    EXPECT_EQ(system.files.size(), filesBefore);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].caption, kCaption);
    EXPECT_EQ(system.messages[0].text, c.warning);
    EXPECT_EQ(system.messages[0].icon, MessageIcon::Warning);
  }
}

// An input named *.xml would be its own output: refused, input untouched.
TEST(Mokesis2Sepa, RefusesToOverwriteItsInput) {
  for (const char* path : {"/in/payments.xml", "/in/payments.XML", "/in/a.b.Xml"}) {
    SCOPED_TRACE(path);
    FakeSystem system;
    const std::string input = paymentLine({{21, "100"}});
    system.files[path] = input;

    EXPECT_FALSE(MOKESIS2SEPA(path));

    ASSERT_EQ(system.files.size(), 1u);
    EXPECT_EQ(system.files[path], input);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, std::string(kCannotOverwrite) + path);
    EXPECT_EQ(system.messages[0].icon, MessageIcon::Warning);
  }
}

// A write that does not complete: no confirmation, false, the old file stays.
TEST(Mokesis2Sepa, ReportsAFailedWrite) {
  for (WriteStatus status : {WriteStatus::CannotCreate, WriteStatus::Incomplete, WriteStatus::CannotReplace}) {
    SCOPED_TRACE(static_cast<int>(status));
    FakeSystem system;
    system.files["/in/a.mokesis"] = paymentLine({{21, "100"}});
    system.files["/in/a.xml"] = "old content";
    system.writeStatus = status;

    EXPECT_FALSE(MOKESIS2SEPA("/in/a.mokesis"));

    EXPECT_EQ(system.files["/in/a.xml"], "old content");
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, std::string(kWriteFailed) + "/in/a.xml");
    EXPECT_EQ(system.messages[0].icon, MessageIcon::Warning);
  }
}

// Converting twice replaces the first output; the time stamps follow the clock.
TEST(Mokesis2Sepa, ConvertingAgainReplacesTheOutput) {
  FakeSystem system;
  system.files["/in/a.mokesis"] = paymentLine({{21, "100"}});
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

// The path in the confirmation comes from the path itself, in UTF-8: a
// folder named in Russian shows as it is.
TEST(Mokesis2Sepa, ConfirmationShowsAPathOutsideTheCodePage) {
  FakeSystem system;
  const std::filesystem::path input(u8"/платежи/birželis.mokesis");
  system.files[input] = paymentLine({{21, "100"}});
  ASSERT_TRUE(MOKESIS2SEPA(input));
  EXPECT_EQ(system.files.count(std::filesystem::path(u8"/платежи/birželis.xml")), 1u);
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_EQ(system.messages[0].text, std::string(kCreated) + "/платежи/birželis.xml");
}

}  // namespace
}  // namespace pervedra
