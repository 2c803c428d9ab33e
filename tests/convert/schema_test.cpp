// Outputs of realistic payment files are valid pain.001.001.03 documents by
// the official schema, which must be there: a missing schema fails the test.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
std::string convert(const std::string& input) {
  FakeSystem system;
  system.files["/in/a.mokesis"] = input;
  std::vector<Finding> findings;  // written whatever the bank check finds
  EXPECT_TRUE(MOKESIS2SEPA("/in/a.mokesis", &findings));
  return system.files["/in/a.xml"];
}

TEST(Schema, IsThere) {
  ASSERT_TRUE(std::filesystem::is_regular_file(testing::schemaPath())) << testing::schemaPath();
  ASSERT_NE(testing::painSchema(), nullptr) << "the schema does not load";
}

TEST(Schema, BundledFilesGiveValidDocuments) {
  for (const char* name : {"examples/birzelis.mokesis", "tests/convert/data/small.mokesis"}) {
    SCOPED_TRACE(name);
    const std::string input = readFile(std::filesystem::path(PERVEDRA_SOURCE_DIR) / name);
    ASSERT_FALSE(input.empty());
    EXPECT_EQ(testing::schemaErrors(convert(input)), "");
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
  for (const auto& variation : variations) {
    std::map<int, std::string_view> fields = base;
    for (const auto& [number, text] : variation) fields[number] = text;
    const std::string document = convert(paymentLine(fields) + paymentLine(base));
    EXPECT_EQ(testing::schemaErrors(document), "") << document.substr(0, 3000);
  }
}

}  // namespace
}  // namespace pervedra
