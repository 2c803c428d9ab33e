// Outputs of realistic payment files are valid documents by the official
// schema of their format, which must be there: a missing schema fails the test.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "convert/finding_list.h"
#include "convert/mokesis2sepa.h"
#include "fake_system.h"
#include "payment_text.h"
#include "xml_check.h"

namespace pervedra {
namespace {

using testing::FakeSystem;
using testing::paymentLine;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Converts `input` with a fixed clock and returns the written bytes.
std::string convert(const std::string& input, const MessageFormat& format) {
  FakeSystem system;
  system.files["/in/a.mokesis"] = input;
  FindingList findings;  // written whatever the bank check finds
  EXPECT_TRUE(MOKESIS2SEPA("/in/a.mokesis", format, &findings));
  return system.files["/in/a.xml"];
}

TEST(Schema, IsThere) {
  for (const MessageFormat* format : messageFormats()) {
    ASSERT_TRUE(std::filesystem::is_regular_file(testing::schemaPath(format->name))) << testing::schemaPath(format->name);
    ASSERT_NE(testing::painSchema(format->name), nullptr) << format->name << ": the schema does not load";
  }
}

TEST(Schema, BundledFilesGiveValidDocuments) {
  for (const char* name : {"examples/birzelis.mokesis", "tests/convert/data/small.mokesis"}) {
    const std::string input = readFile(std::filesystem::path(PERVEDRA_SOURCE_DIR) / name);
    ASSERT_FALSE(input.empty()) << name;
    for (const MessageFormat* format : messageFormats()) {
      SCOPED_TRACE(std::string(name) + " as " + std::string(format->name));
      EXPECT_EQ(testing::schemaErrors(convert(input, *format), format->name), "");
    }
  }
}

// One realistic payment, then the variations a real file holds.
TEST(Schema, RealisticPaymentsGiveValidDocuments) {
  const std::map<int, std::string_view> base = {
      {1, "2026-0601"}, {3, "20260605"},   {5, "LT737300010012345678"}, {6, "UAB Med\xFE" "io namai"},
      {7, "302456789"}, {8, "HABALT22"},   {13, "LT287044006000123456"}, {14, "Jonas Petraitis"},
      {15, "38703181745"}, {21, "185000"}, {24, "Darbo u\xFEmokestis"}};
  const std::map<int, std::string_view> variations[] = {
      {},
      {{8, "CBVILT2XXXX"}, {22, "EUR"}},
      {{8, ""}},
      {{8, "12345678"}},
      {{8, "73000"}},
      {{7, "38703181745"}, {9, "KL-000125"}},
      {{9, "KL_1@2"}},
      {{11, "I\xE1mon\xEB \x84\xDE" "emait\xEBs knygos\x93"}, {12, "110053842"}},
      {{11, "Ona Kazlauskien\xEB"}, {12, "49001011238"}},
      {{11, "UAB Filialas"}},
      {{19, "Kauno vaik\xF8 centras"}, {20, "300112233"}},
      {{19, "Jonas Jonaitis"}, {20, "38703181745"}},
      {{19, "Be kodo"}},
      {{23, "RF18539007547034"}},
      {{24, ""}},
      {{24, std::string_view("Nuoma & <komunaliniai> \"mokes\xE8iai\" 'gegu\xFE\xEB' ........................"
                             "................................................................................")}},
      {{6, "UAB \"Labai ilgas pavadinimas, kuris netelpa \xE1 septyniasde\xF0imt simboli\xF8 lauk\xE0\""}},
      {{1, "SF/2026//118/\xE0\xE8\xE6"}},
      {{21, "1"}},
      {{21, "999999999999"}},
  };
  for (const MessageFormat* format : messageFormats()) {
    for (const auto& variation : variations) {
      std::map<int, std::string_view> fields = base;
      for (const auto& [number, text] : variation) fields[number] = text;
      const std::string document = convert(paymentLine(fields) + paymentLine(base), *format);
      EXPECT_EQ(testing::schemaErrors(document, format->name), "") << document.substr(0, 3000);
    }
  }
}

// What only the 2019 message can hold validly: texts that would be written
// empty are left out there, and a BIC of the 2019 form only is written.
// (The 2009 schema takes no empty text either; that message keeps writing
// the empty elements, as the bank check will report.)
TEST(Schema, EmptyTextsLeftOutGiveValid2019Documents) {
  const std::map<int, std::string_view> base = {
      {1, "2026-0601"}, {3, "20260605"},   {5, "LT737300010012345678"}, {6, "UAB Medzio namai"},
      {7, "302456789"}, {8, "HABALT22"},   {13, "LT287044006000123456"}, {14, "Jonas Petraitis"},
      {15, "38703181745"}, {21, "185000"}, {24, "Darbo uzmokestis"}};
  const std::string spacesThenName = std::string(70, ' ') + "UAB Vardas";
  const std::map<int, std::string_view> variations[] = {
      {{1, "///"}},
      {{1, ""}},
      {{1, " / "}},
      {{6, ""}},
      {{6, spacesThenName}},
      {{14, "   "}},
      {{7, ""}},
      {{7, "//"}},
      {{7, "38703181745"}, {9, "///"}},
      {{15, ""}},
      {{15, "/"}},
      {{6, ""}, {7, ""}},
      {{14, ""}, {15, "//"}},
      {{11, "UAB Filialas"}, {12, "//"}},
      {{19, "Be kodo"}, {20, " / "}},
      {{8, "1234LT22"}},
      {{8, "HABALT1X"}},
      {{8, "HABA12XX"}},
  };
  for (const auto& variation : variations) {
    std::map<int, std::string_view> fields = base;
    for (const auto& [number, text] : variation) fields[number] = text;
    const std::string document = convert(paymentLine(fields) + paymentLine(base), kPain001v09);
    EXPECT_EQ(testing::schemaErrors(document, kPain001v09.name), "") << document.substr(0, 3000);
  }
}

}  // namespace
}  // namespace pervedra
