// The PmtInf block and the group header: what each payment field becomes.

#include "convert/finding_list.h"
#include "convert/payment_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/mokesis2sepa.h"
#include "convert/stamp_time.h"
#include "fake_system.h"
#include "payment_text.h"

namespace pervedra {
namespace {

using testing::FakeSystem;
using testing::paymentLine;

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Converts one payment line and returns the text of its PmtInf element.
std::string blockOf(const std::map<int, std::string_view>& fields, const MessageFormat& format = kPain001v03) {
  FakeSystem system;
  system.files["/in/p.mokesis"] = paymentLine(fields);
  FindingList findings;  // written whatever the bank check finds
  EXPECT_TRUE(MOKESIS2SEPA("/in/p.mokesis", format, &findings));
  const std::string& out = system.files["/in/p.xml"];
  const std::size_t begin = out.find("    <PmtInf>\r\n");
  const std::size_t end = out.find("    </PmtInf>\r\n");
  if (begin == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << "no PmtInf element in\n" << out;
    return "";
  }
  return out.substr(begin, end + 15 - begin);
}

const std::string& text(const NodeRef& node, std::string_view key) { return std::get<std::string>(node->get(key)); }

// A line of 25 empty fields still gives a complete block.
TEST(PaymentBlock, EmptyFieldsGiveACompleteBlock) {
  EXPECT_EQ(blockOf({}), crlf(R"(    <PmtInf>
      <PmtInfId>2026121413591704200001</PmtInfId>
      <PmtMtd>TRF</PmtMtd>
      <NbOfTxs>1</NbOfTxs>
      <CtrlSum>0.00</CtrlSum>
      <ReqdExctnDt>-  -</ReqdExctnDt>
      <Dbtr>
        <Nm></Nm>
        <Id>
          <OrgId>
            <Othr>
              <Id></Id>
              <SchmeNm>
                <Cd>COID</Cd>
              </SchmeNm>
            </Othr>
          </OrgId>
        </Id>
      </Dbtr>
      <DbtrAcct>
        <Id>
          <IBAN></IBAN>
        </Id>
      </DbtrAcct>
      <DbtrAgt>
        <FinInstnId></FinInstnId>
      </DbtrAgt>
      <CdtTrfTxInf>
        <PmtId>
          <InstrId></InstrId>
          <EndToEndId></EndToEndId>
        </PmtId>
        <Amt>
          <InstdAmt Ccy="EUR">0.00</InstdAmt>
        </Amt>
        <Cdtr>
          <Nm></Nm>
          <Id>
            <OrgId>
              <Othr>
                <Id></Id>
                <SchmeNm>
                  <Cd>COID</Cd>
                </SchmeNm>
              </Othr>
            </OrgId>
          </Id>
        </Cdtr>
        <CdtrAcct>
          <Id>
            <IBAN></IBAN>
          </Id>
        </CdtrAcct>
        <RmtInf>
          <Ustrd>.</Ustrd>
        </RmtInf>
      </CdtTrfTxInf>
    </PmtInf>
)"));
}

struct FieldCase {
  const char* what;
  std::map<int, std::string_view> fields;
  std::vector<std::string> present;  // fragments of the block, LF for CR LF
  std::vector<std::string> absent;
};

const std::string k80(80, 'N'), k150(150, 'u'), k40(40, 'r');

const FieldCase kFieldCases[] = {
    // Ultimate parties exist only with a name; their code only when given.
    {"ultimate debtor code without name", {{12, "110053842"}}, {}, {"UltmtDbtr"}},
    {"ultimate creditor code without name", {{20, "110053842"}}, {}, {"UltmtCdtr"}},
    {"ultimate debtor name only",
     {{11, "UAB Mi\xF0" "kas"}},
     {"      <UltmtDbtr>\n        <Nm>UAB Mi\xC5\xA1kas</Nm>\n      </UltmtDbtr>\n      <CdtTrfTxInf>\n"},
     {}},
    {"ultimate creditor with a personal code",
     {{19, "Jonas"}, {20, "38703181745"}},
     {"        <UltmtCdtr>\n          <Nm>Jonas</Nm>\n          <Id>\n            <PrvtId>\n              <Othr>\n"
      "                <Id>38703181745</Id>\n                <SchmeNm>\n                  <Cd>NIDN</Cd>\n"},
     {}},
    {"blank ultimate names count as empty", {{11, "   "}, {19, " "}, {12, "1"}, {20, "1"}}, {}, {"Ultmt"}},

    // Field 9 replaces the debtor's code; field 7 only picks the kind.
    {"customer id with a personal code",
     {{7, "38703181745"}, {9, "K-1"}},
     {"          <PrvtId>\n            <Othr>\n              <Id>K-1</Id>\n              <SchmeNm>\n"
      "                <Cd>CUST</Cd>\n"},
     {"38703181745", "NIDN"}},
    {"customer id with an organisation code",
     {{7, "302123456"}, {9, "K_2@x"}},
     {"          <OrgId>\n            <Othr>\n              <Id>K-2(at)x</Id>\n              <SchmeNm>\n"
      "                <Cd>CUST</Cd>\n"},
     {"302123456"}},
    {"blank customer id is not used", {{7, "302123456"}, {9, "  "}}, {"<Id>302123456</Id>", "<Cd>COID</Cd>"}, {"CUST"}},
    {"a personal code with a leading space is an organisation's",
     {{15, " 38703181745"}},
     {"<OrgId>\n              <Othr>\n                <Id>38703181745</Id>"},
     {"PrvtId"}},
    {"an invalid 11-digit code is an organisation's", {{15, "38703181746"}}, {"<Cd>COID</Cd>"}, {"PrvtId"}},

    // A structured reference replaces the free text.
    {"Strd instead of Ustrd",
     {{23, "RF18539007547034"}, {24, "Purpose"}},
     {"        <RmtInf>\n          <Strd>\n            <CdtrRefInf>\n              <Tp>\n                <CdOrPrtry>\n"
      "                  <Cd>SCOR</Cd>\n                </CdOrPrtry>\n              </Tp>\n"
      "              <Ref>RF18539007547034</Ref>\n            </CdtrRefInf>\n          </Strd>\n        </RmtInf>\n"},
     {"Purpose", "Ustrd"}},
    {"blank reference leaves the free text", {{23, "  "}, {24, "Purpose"}}, {"<Ustrd>Purpose</Ustrd>"}, {"Strd"}},
    {"blank free text gives a dot", {{24, "   "}}, {"<Ustrd>.</Ustrd>"}, {}},

    // Length cuts count the source characters.
    {"purpose cut to 140", {{24, k150}}, {"<Ustrd>" + std::string(140, 'u') + "</Ustrd>"}, {}},
    {"names cut to 70",
     {{6, k80}, {14, k80}, {11, k80}, {19, k80}},
     {"<Nm>" + std::string(70, 'N') + "</Nm>"},
     {std::string(71, 'N')}},
    {"reference cut to 35", {{23, k40}}, {"<Ref>" + std::string(35, 'r') + "</Ref>"}, {}},
    {"identifier cut to 35 after normalisation",
     {{1, "@@@@@@@@@@"}},
     {"<InstrId>(at)(at)(at)(at)(at)(at)(at)(at)(at</InstrId>", "<EndToEndId>(at)(at)(at)(at)(at)(at)(at)(at)(at</EndToEndId>"},
     {}},
    {"identifier normalised", {{1, "//Nr_\xE0\x01//5/"}}, {"<InstrId>Nr-a?/5</InstrId>"}, {}},

    // The bank code: a BIC child only when it is one.
    {"8-letter BIC", {{8, "HABALT22"}}, {"<FinInstnId>\n          <BIC>HABALT22</BIC>\n        </FinInstnId>"}, {}},
    {"11-letter BIC", {{8, "CBVILT2XXXX"}}, {"<BIC>CBVILT2XXXX</BIC>"}, {}},
    {"five-digit bank code", {{8, "73000"}}, {"<FinInstnId></FinInstnId>"}, {"BIC"}},
    {"lower-case BIC", {{8, "habalt22"}}, {"<FinInstnId></FinInstnId>"}, {"BIC"}},
    {"BIC and a space", {{8, "HABALT22 "}}, {"<FinInstnId></FinInstnId>"}, {"BIC"}},
    {"eight digits (not a BIC to the schema)", {{8, "12345678"}}, {"<FinInstnId></FinInstnId>"}, {"BIC"}},
    {"location starting with 1", {{8, "HABALT1X"}}, {"<FinInstnId></FinInstnId>"}, {"BIC"}},

    // Amount and currency.
    {"amount in hundredths", {{21, "12345"}}, {"<CtrlSum>123.45</CtrlSum>", "<InstdAmt Ccy=\"EUR\">123.45</InstdAmt>"}, {}},
    {"negative amount", {{21, "-250"}}, {"<CtrlSum>-2.50</CtrlSum>", ">-2.50</InstdAmt>"}, {}},
    {"blank currency is EUR", {{22, "   "}}, {"<InstdAmt Ccy=\"EUR\">"}, {}},
    {"other currency", {{22, "USD"}}, {"<InstdAmt Ccy=\"USD\">"}, {}},

    // Text from the file never becomes markup, not even the "<!" that a
    // plain leaf of the program's own would pass through.
    {"IBAN beginning with <!",
     {{5, "<!--x"}, {13, "<![CDATA[y]]>"}},
     {"<IBAN>&lt;!--x</IBAN>", "<IBAN>&lt;![CDATA[y]]&gt;</IBAN>"},
     {"<!"}},
    {"currency beginning with <!", {{22, "<!\""}}, {"Ccy=\"&lt;!&quot;\""}, {"<!"}},
    {"names and texts beginning with <!", {{6, "<!a"}, {24, "<!b"}, {1, "<!c"}}, {"<Nm>&lt;!a</Nm>", "<Ustrd>&lt;!b</Ustrd>"}, {"<!"}},
    {"IBAN trimmed like a plain text", {{5, " \x01LT12 "}}, {"<IBAN>?LT12</IBAN>"}, {}},

    // Dates.
    {"execution date", {{3, "20240229"}}, {"<ReqdExctnDt>2024-02-29</ReqdExctnDt>"}, {}},
    {"invalid date", {{3, "20230229"}}, {"<ReqdExctnDt>-  -</ReqdExctnDt>"}, {}},
};

TEST(PaymentBlock, FieldsBecomeTheirElements) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.what);
    const std::string block = blockOf(c.fields);
    for (const std::string& fragment : c.present) EXPECT_NE(block.find(crlf(fragment)), std::string::npos) << crlf(fragment) << "\nin\n" << block;
    for (const std::string& fragment : c.absent) EXPECT_EQ(block.find(crlf(fragment)), std::string::npos) << fragment << "\nin\n" << block;
  }
}

// What the 2019 message writes otherwise than the 2009 one: the date in Dt,
// the BIC by the 2019 form in BICFI, and no element whose text would be
// written empty (Id of any party, Nm of Dbtr and Cdtr, InstrId). "Empty" is
// the text as written: after SEPATXT where it applies, the cut and the trim.
struct DifferenceCase {
  const char* what;
  std::map<int, std::string_view> fields;
  std::vector<std::string> in03;  // fragments of the 2009 block
  std::vector<std::string> in09;  // fragments of the 2019 block
  std::vector<std::string> notIn09;
};

const std::string k70Spaces(70, ' '), k35Spaces(35, ' ');
const std::string kSpacesThenName = k70Spaces + "Jonas", kSpacesThenCode = k35Spaces + "1";

const DifferenceCase kDifferenceCases[] = {
    // The requested execution date, in Dt; the empty date leaves Dt empty.
    {"date",
     {{3, "20240229"}},
     {"<ReqdExctnDt>2024-02-29</ReqdExctnDt>"},
     {"      <ReqdExctnDt>\n        <Dt>2024-02-29</Dt>\n      </ReqdExctnDt>\n      <Dbtr>"},
     {}},
    {"empty date", {}, {"<ReqdExctnDt>-  -</ReqdExctnDt>"}, {"<ReqdExctnDt>\n        <Dt></Dt>\n      </ReqdExctnDt>"}, {"-  -"}},
    {"invalid date", {{3, "20230229"}}, {"<ReqdExctnDt>-  -</ReqdExctnDt>"}, {"<Dt></Dt>"}, {"-  -"}},

    // The bank code: GERASBIC, then each schema's own form.
    {"BIC of both forms",
     {{8, "HABALT22"}},
     {"<FinInstnId>\n          <BIC>HABALT22</BIC>\n        </FinInstnId>"},
     {"<FinInstnId>\n          <BICFI>HABALT22</BICFI>\n        </FinInstnId>"},
     {"<BIC>"}},
    {"11-character BIC", {{8, "CBVILT2XXXX"}}, {"<BIC>CBVILT2XXXX</BIC>"}, {"<BICFI>CBVILT2XXXX</BICFI>"}, {}},
    {"digits in the institution: the 2019 form only",
     {{8, "1234LT22"}},
     {"<FinInstnId></FinInstnId>"},
     {"<BICFI>1234LT22</BICFI>"},
     {}},
    {"location starting with 1: the 2019 form only", {{8, "HABALT1X"}}, {"<FinInstnId></FinInstnId>"}, {"<BICFI>HABALT1X</BICFI>"}, {}},
    {"location ending in O: the 2019 form only", {{8, "HABALT2O"}}, {"<FinInstnId></FinInstnId>"}, {"<BICFI>HABALT2O</BICFI>"}, {}},
    {"passes GERASBIC, digits in the country",
     {{8, "HABA12XX"}},
     {"<FinInstnId></FinInstnId>"},
     {"<FinInstnId></FinInstnId>"},
     {"BIC"}},
    {"eight digits", {{8, "12345678"}}, {"<FinInstnId></FinInstnId>"}, {"<FinInstnId></FinInstnId>"}, {"BIC"}},
    {"lower case", {{8, "habalt22"}}, {"<FinInstnId></FinInstnId>"}, {"<FinInstnId></FinInstnId>"}, {"BIC"}},
    {"BIC and a space", {{8, "HABALT22 "}}, {"<FinInstnId></FinInstnId>"}, {"<FinInstnId></FinInstnId>"}, {"BIC"}},

    // Identifications whose Id would be empty are left out, whole.
    {"debtor code of slashes",
     {{6, "UAB A"}, {7, "///"}},
     {"<Nm>UAB A</Nm>\n        <Id>\n          <OrgId>\n            <Othr>\n              <Id></Id>"},
     {"      <Dbtr>\n        <Nm>UAB A</Nm>\n      </Dbtr>\n"},
     {"<Id></Id>", "COID"}},
    {"debtor code of spaces", {{6, "UAB A"}, {7, "   "}}, {"<Id></Id>"}, {"      <Dbtr>\n        <Nm>UAB A</Nm>\n      </Dbtr>\n"}, {}},
    {"debtor code cut to spaces",
     {{6, "UAB A"}, {7, kSpacesThenCode}},
     {"<Id></Id>"},
     {"      <Dbtr>\n        <Nm>UAB A</Nm>\n      </Dbtr>\n"},
     {}},
    {"customer id of slashes: no fall-back to field 7",
     {{6, "UAB A"}, {7, "302123456"}, {9, "//"}},
     {"<Id></Id>\n              <SchmeNm>\n                <Cd>CUST</Cd>"},
     {"      <Dbtr>\n        <Nm>UAB A</Nm>\n      </Dbtr>\n"},
     {"302123456", "CUST"}},
    {"customer id with text",
     {{6, "UAB A"}, {7, "302123456"}, {9, "K-1"}},
     {"<Id>K-1</Id>"},
     {"<Nm>UAB A</Nm>\n        <Id>\n          <OrgId>\n            <Othr>\n              <Id>K-1</Id>"},
     {"302123456"}},
    {"creditor code empty", {{14, "Jonas"}}, {"<Nm>Jonas</Nm>\n          <Id>"}, {"        <Cdtr>\n          <Nm>Jonas</Nm>\n        </Cdtr>\n"}, {}},
    {"creditor code of a stray sign that normalises to nothing",
     {{14, "Jonas"}, {15, "/ /"}},
     {"<Nm>Jonas</Nm>\n          <Id>"},
     {"        <Cdtr>\n          <Nm>Jonas</Nm>\n        </Cdtr>\n"},
     {}},
    {"ultimate debtor code of slashes",
     {{11, "Ona"}, {12, "/"}},
     {"      <UltmtDbtr>\n        <Nm>Ona</Nm>\n        <Id>"},
     {"      <UltmtDbtr>\n        <Nm>Ona</Nm>\n      </UltmtDbtr>\n"},
     {}},
    {"ultimate creditor code of slashes",
     {{19, "Ona"}, {20, "//"}},
     {"        <UltmtCdtr>\n          <Nm>Ona</Nm>\n          <Id>"},
     {"        <UltmtCdtr>\n          <Nm>Ona</Nm>\n        </UltmtCdtr>\n"},
     {}},
    {"codes with text stay",
     {{7, "302123456"}, {12, "110053842"}, {11, "Ona"}, {15, "38703181745"}},
     {"<Id>302123456</Id>", "<Id>110053842</Id>", "<Id>38703181745</Id>"},
     {"<Id>302123456</Id>", "<Id>110053842</Id>", "<Id>38703181745</Id>"},
     {}},

    // Names of Dbtr and Cdtr that would be empty are left out; a party with
    // neither name nor identification is an empty element.
    {"debtor name empty",
     {{7, "302123456"}},
     {"      <Dbtr>\n        <Nm></Nm>\n        <Id>"},
     {"      <Dbtr>\n        <Id>\n          <OrgId>"},
     {}},
    {"creditor name of 70 spaces and a word",
     {{14, kSpacesThenName}, {15, "302123456"}},
     {"        <Cdtr>\n          <Nm></Nm>\n          <Id>"},
     {"        <Cdtr>\n          <Id>\n            <OrgId>"},
     {"Jonas"}},
    {"debtor and creditor with neither",
     {},
     {"<Dbtr>\n        <Nm></Nm>", "<Cdtr>\n          <Nm></Nm>"},
     {"      <ReqdExctnDt>\n        <Dt></Dt>\n      </ReqdExctnDt>\n      <Dbtr></Dbtr>\n      <DbtrAcct>",
      "        </Amt>\n        <Cdtr></Cdtr>\n        <CdtrAcct>"},
     {"<Nm>", "<OrgId>"}},
    // Only the names of Dbtr and Cdtr: an ultimate party's name stays.
    {"ultimate debtor name written empty",
     {{11, kSpacesThenName}},
     {"      <UltmtDbtr>\n        <Nm></Nm>\n      </UltmtDbtr>"},
     {"      <UltmtDbtr>\n        <Nm></Nm>\n      </UltmtDbtr>"},
     {}},

    // A payment identifier that would be empty: no InstrId, EndToEndId NOTPROVIDED.
    {"identifier of slashes",
     {{1, "///"}},
     {"        <PmtId>\n          <InstrId></InstrId>\n          <EndToEndId></EndToEndId>\n        </PmtId>"},
     {"        <PmtId>\n          <EndToEndId>NOTPROVIDED</EndToEndId>\n        </PmtId>"},
     {"InstrId"}},
    {"identifier empty", {}, {"<EndToEndId></EndToEndId>"}, {"<EndToEndId>NOTPROVIDED</EndToEndId>"}, {"InstrId"}},
    {"identifier of spaces", {{1, "   "}}, {"<EndToEndId></EndToEndId>"}, {"<EndToEndId>NOTPROVIDED</EndToEndId>"}, {"InstrId"}},
    {"identifier of a slash, a space and a slash",
     {{1, "/ /"}},
     {"<InstrId></InstrId>"},
     {"<EndToEndId>NOTPROVIDED</EndToEndId>"},
     {"InstrId"}},
    {"identifier with text",
     {{1, "SF_1"}},
     {"<InstrId>SF-1</InstrId>\n          <EndToEndId>SF-1</EndToEndId>"},
     {"<InstrId>SF-1</InstrId>\n          <EndToEndId>SF-1</EndToEndId>"},
     {"NOTPROVIDED"}},
};

TEST(PaymentBlock, FormatsDifferOnlyWhereTheyShould) {
  for (const DifferenceCase& c : kDifferenceCases) {
    SCOPED_TRACE(c.what);
    const std::string v03 = blockOf(c.fields, kPain001v03), v09 = blockOf(c.fields, kPain001v09);
    EXPECT_EQ(blockOf(c.fields), v03) << "the default is the 2009 message";
    for (const std::string& fragment : c.in03) EXPECT_NE(v03.find(crlf(fragment)), std::string::npos) << fragment << "\nin\n" << v03;
    for (const std::string& fragment : c.in09) EXPECT_NE(v09.find(crlf(fragment)), std::string::npos) << fragment << "\nin\n" << v09;
    for (const std::string& fragment : c.notIn09) EXPECT_EQ(v09.find(crlf(fragment)), std::string::npos) << fragment << "\nin\n" << v09;
  }
}

// The count is raised before it goes into PmtInfId: at least five digits,
// written in full from 100,000 on; payments of the same millisecond differ.
TEST(PaymentBlock, PaymentInfoIdCountsThePayments) {
  FakeSystem system;
  const PaymentFile lines = paymentLinesOf(paymentLine({}));
  const struct {
    long long countBefore;
    const char* id;
  } cases[] = {
      {0, "2026121413591704200001"},
      {1, "2026121413591704200002"},
      {11, "2026121413591704200012"},
      {99998, "2026121413591704299999"},
      {99999, "20261214135917042100000"},
      {1234566, "202612141359170421234567"},
  };
  for (const auto& c : cases) {
    BatchTotals totals{c.countBefore, {}};
    EXPECT_EQ(text(PMTINFNODE(lines[0], totals), "PmtInfId"), c.id);
    EXPECT_EQ(totals.count, c.countBefore + 1);
  }
  // A new process, whose clock alone gives the stamp.
  forgetStampTimes();
  system.now = DateTime{Date{987, 1, 2}, 3, 4, 5, 6};
  BatchTotals totals;
  EXPECT_EQ(text(PMTINFNODE(lines[0], totals), "PmtInfId"), "0987010203040500600001");
}

// The control total is the plain sum of the rounded amounts.
TEST(PaymentBlock, GroupHeaderCountsAndSums) {
  FakeSystem system;
  const struct {
    std::vector<const char*> amounts;
    const char* count;
    const char* total;
  } cases[] = {
      {{"1000", "5", "12345"}, "3", "133.50"},
      {{"0.5", "0.5"}, "2", "0.02"},  // each rounds to 0.01; the raw sum would give 0.01
      {{"-250", "100"}, "2", "-1.50"},
      {{}, "0", "0.00"},
  };
  for (const auto& c : cases) {
    forgetStampTimes();  // each case as a process of its own, with the same clock
    std::string input;
    for (const char* amount : c.amounts) input += paymentLine({{21, amount}});
    const PaymentFile lines = paymentLinesOf(input);
    BatchTotals totals;
    for (const PaymentLine& line : lines) PMTINFNODE(line, totals);
    // The header takes a conversion's first stamp; here it comes after the
    // blocks, so the stamps start afresh for it.
    forgetStampTimes();
    const NodeRef header = GRPHDRNODE(totals);

    std::vector<std::string> keys;
    for (const auto& pair : *header) keys.push_back(pair.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"MsgId", "CreDtTm", "NbOfTxs", "CtrlSum", "InitgPty"}));
    EXPECT_EQ(text(header, "MsgId"), "20261214135917042");
    EXPECT_EQ(text(header, "CreDtTm"), "2026-12-14T13:59:17");
    EXPECT_EQ(text(header, "NbOfTxs"), c.count);
    EXPECT_EQ(text(header, "CtrlSum"), c.total);
    EXPECT_EQ(text(header, "InitgPty"), "");
  }
}

// Time stamps and amounts, as texts.
TEST(PaymentBlock, StampAndAmountTexts) {
  EXPECT_EQ(timeStampText(DateTime{Date{2026, 12, 14}, 13, 59, 17, 42}), "20261214135917042");
  EXPECT_EQ(timeStampText(DateTime{Date{2026, 1, 2}, 3, 4, 5, 0}), "20260102030405000");
  const struct {
    const char* number;
    const char* text;
  } amounts[] = {{"123.45", "123.45"}, {"100", "100.00"}, {"0", "0.00"}, {"-2.5", "-2.50"}, {"0.125", "0.13"}, {"-0.001", "0.00"}};
  for (const auto& a : amounts) {
    Decimal d;
    ASSERT_TRUE(Decimal::parse(a.number, d)) << a.number;
    EXPECT_EQ(amountText(d), a.text) << a.number;
  }
}

}  // namespace
}  // namespace pervedra
