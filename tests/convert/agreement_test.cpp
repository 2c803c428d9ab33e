// The bank check and the official schema agree: over a few hundred generated
// payment files, good lines mixed with lines that carry one or two tricky
// field values, wherever the schema refuses the written file the check has
// a finding (equally: wherever the check finds nothing, the file is valid).
// The check may find more than the schema: IBAN check digits, the currency,
// a zero amount and RF references are rules of the bank.
//
// A file holds at most one tricky line, so that a finding the check owes for
// it is not hidden by a finding about another line. Every tricky value is
// first tried alone, after a good line; then 300 files of one to three lines
// mix good lines with a line of one or two tricky values.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "convert/finding_list.h"
#include "convert/bank_check.h"
#include "convert/mokesis2sepa.h"
#include "fake_system.h"
#include "payment_text.h"
#include "xml_check.h"

namespace pervedra {
namespace {

using testing::goodPayment;
using testing::goodPaymentWith;
using testing::paymentLine;
using Fields = std::map<int, std::string_view>;

const std::string k35 = std::string(35, ' ') + "X", k34 = std::string(34, ' ') + "X";
const std::string k70 = std::string(70, ' ') + "Vardas", k69 = std::string(69, ' ') + "V";
const std::string k140 = std::string(140, ' ') + "x", kLong(200, 'a'), kLongIban = "LT12" + std::string(31, '1');
const std::string kReference35 = std::string(35, ' ') + "RF18539007547034";
const std::string kBig = "1" + std::string(20, '0'), kHuge = std::string(19, '9');

// Lines the bank takes, each a realistic variation.
const std::vector<Fields> kGoodVariations = {
    {},
    {{8, "CBVILT2XXXX"}, {22, "EUR"}},
    {{8, "12345678"}, {22, " EUR "}},
    {{7, "38703181745"}, {9, "KL-000125"}},
    {{11, "Ona Kazlauskien\xEB"}, {12, "49001011238"}},
    {{11, "UAB Filialas"}},
    {{19, "Kauno vaik\xF8 centras"}, {20, "300112233"}},
    {{23, "RF18539007547034"}},
    {{23, "SF-2026/118"}, {24, k140}},
    {{24, ""}},
    {{13, "GB82WEST12345698765432"}, {21, "1"}},
    {{5, " LT121000011101001000 "}, {21, "99999999999"}},
    {{1, "@"}, {6, k69}},
};

// Tricky values, by field: some the schema or the bank refuses, some near misses.
const std::map<int, std::vector<std::string>> kTricky = {
    {1, {"", "///", "  ", k35, k34, "A&B", std::string(40, 'n'), "Nr_1/\xE0"}},
    {3, {"", "20230229", "00000101", "00010101", "99991231", "2026-06-15", "20260615x", "2026061"}},
    {5, {"", "  ", "LT12 1000 0111 0100 1000", "lt121000011101001000", "LT131000011101001000", "US64SVBKUS6S3300958879",
         "LT12", kLongIban, "LT12100001110100100\xE0", "GB82west12345698765432", "LT12-000011101001000"}},
    {6, {"", "   ", k70, k69, "A&B <x> \"q\" 'a'", kLong, "\x81\x83\x01"}},
    {7, {"", "/", "  /  ", "38703181745", "49001011238 ", k35, "\xC0@"}},
    {8, {"", "habalt22", "AAAALT0X", "HABALT22 "}},
    {9, {"", "//", "KL_1", k35, " "}},
    {11, {"", "  ", k70, k69, kLong}},
    {12, {"", "/", k35, "38703181745"}},
    {13, {"", "LT12 1000", "XX121000011101001000", "LT12100001110100100", "DE89370400440532031000", "A"}},
    {14, {"", k70, k69, "\x7F"}},
    {15, {"", "/", "  ", k35, "302456789"}},
    {19, {"", k70, "Jonas"}},
    {20, {"", "//", k35, "1"}},
    {21, {"", "0", "000", "12.50", "12,50", "-5", "+5", "5 EUR", "100000000000", "99999999999", "0.5", "1e5", kHuge, kBig,
          " 1250 "}},
    {22, {"", "eur", "USD", "EURO", "E", " ", "EU R"}},
    {23, {"", "RF19539007547034", kReference35, "RF18 5390", "<&>", "RF18", "RF18000000000539007547034"}},
    {24, {"", k140, kLong, "&<>"}},
};

struct Outcome {
  int files = 0, refused = 0, clean = 0, cleanButRefused = 0;
};

// A generated payment file and what makes it tricky.
struct Generated {
  std::string file, what;
};

std::vector<Generated> generateFiles(unsigned seed) {
  std::vector<Generated> files;
  for (const auto& [field, values] : kTricky) {
    for (const std::string& value : values) {
      files.push_back({"LITAS-ESIS\tmokesis\r\n" + paymentLine(goodPayment()) +
                           paymentLine(goodPaymentWith({{field, value}})),
                       "field " + std::to_string(field) + " = [" + value.substr(0, 40) + "]"});
    }
  }
  std::mt19937 random(seed);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  std::vector<int> trickyFields;
  for (const auto& [field, values] : kTricky) trickyFields.push_back(field);
  for (int round = 0; round < 300; ++round) {
    Generated generated{"LITAS-ESIS\tmokesis\r\n", "good lines only"};
    const std::size_t lines = 1 + pick(3), tricky = pick(lines + 1);  // tricky == lines: none
    for (std::size_t i = 0; i < lines; ++i) {
      Fields fields = goodPaymentWith(kGoodVariations[pick(kGoodVariations.size())]);
      if (i == tricky) {
        generated.what.clear();
        for (std::size_t n = 1 + pick(2); n > 0; --n) {
          const int field = trickyFields[pick(trickyFields.size())];
          const std::string& value = kTricky.at(field)[pick(kTricky.at(field).size())];
          fields[field] = value;
          generated.what += "field " + std::to_string(field) + " = [" + value.substr(0, 40) + "] ";
        }
      }
      generated.file += paymentLine(fields);
    }
    files.push_back(generated);
  }
  return files;
}

Outcome runAgreement(const MessageFormat& format, unsigned seed) {
  Outcome outcome;
  for (const auto& [file, what] : generateFiles(seed)) {
    testing::FakeSystem system;
    system.files["/in/a.mokesis"] = file;
    FindingList findings;  // written whatever the check finds
    EXPECT_TRUE(MOKESIS2SEPA("/in/a.mokesis", format, &findings));
    const std::string errors = testing::schemaErrors(system.files["/in/a.xml"], format.name);
    ++outcome.files;
    outcome.refused += !errors.empty();
    // Cautions are about what the user meant, not the schema: only refusals count.
    bool refusal = false;
    for (const Finding& finding : findings.all) refusal = refusal || finding.kind == FindingKind::Refusal;
    outcome.clean += !refusal;
    if (!refusal && !errors.empty()) {
      ++outcome.cleanButRefused;
      ADD_FAILURE() << format.name << ": the schema refuses what the check passes: " << what
                    << "\n" << errors;
    }
  }
  return outcome;
}

// The generator must give both kinds in numbers: files the schema refuses
// and files the check passes.
void expectBothKinds(const Outcome& outcome) {
  EXPECT_GE(outcome.refused, 50) << "too few files refused by the schema to test anything";
  EXPECT_GE(outcome.clean, 50) << "too few clean files to test anything";
  EXPECT_EQ(outcome.cleanButRefused, 0);
}

TEST(Agreement, CheckAndSchemaAgreeFor03) {
  ASSERT_NE(testing::painSchema("pain.001.001.03"), nullptr);
  expectBothKinds(runAgreement(kPain001v03, 20261214));
}

TEST(Agreement, CheckAndSchemaAgreeFor09) {
  ASSERT_NE(testing::painSchema("pain.001.001.09"), nullptr);
  expectBothKinds(runAgreement(kPain001v09, 20261215));
}

}  // namespace
}  // namespace pervedra
