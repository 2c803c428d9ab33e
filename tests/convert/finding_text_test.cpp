#include "convert/finding_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pervedra {
namespace {

TEST(FindingText, PlacesAndCompilerLines) {
  const Finding inLine{12, 5, "Neteisingi IBAN kontroliniai skaitmenys."}, inFile{0, 0, "Bendra suma per didelė."};
  EXPECT_EQ(findingText(inLine), "12 eilutė, 5 laukas: Neteisingi IBAN kontroliniai skaitmenys.");
  EXPECT_EQ(findingText(inFile), "Bendra suma per didelė.");
  EXPECT_EQ(compilerLine("mok\xC4\x97jimai/b.mokesis", inLine),
            "mok\xC4\x97jimai/b.mokesis:12:5: Neteisingi IBAN kontroliniai skaitmenys.");
  EXPECT_EQ(compilerLine("b.mokesis", inFile), "b.mokesis:0:0: Bendra suma per didelė.");
}

// The box lists 15 findings; the rest are counted in the right form of
// "klaida" for the number.
TEST(FindingText, TheBoxCountsWhatItDoesNotShow) {
  const struct {
    std::size_t findings;
    const char* ending;  // "" when all are shown
  } cases[] = {{1, ""},  {15, ""}, {16, "\nIr dar 1 klaida."}, {17, "\nIr dar 2 klaidos."}, {24, "\nIr dar 9 klaidos."},
               {25, "\nIr dar 10 klaidų."}, {26, "\nIr dar 11 klaidų."}, {35, "\nIr dar 20 klaidų."},
               {36, "\nIr dar 21 klaida."}, {37, "\nIr dar 22 klaidos."}, {115, "\nIr dar 100 klaidų."},
               {126, "\nIr dar 111 klaidų."}, {116, "\nIr dar 101 klaida."}};
  for (const auto& c : cases) {
    std::vector<Finding> findings;
    for (std::size_t i = 1; i <= c.findings; ++i) findings.push_back({i, 21, "Suma lygi nuliui."});
    const std::string text = refusalMessage("Sukurtas\n/in/a.xml", findings);
    std::string expected = "Sukurtas\n/in/a.xml\nTačiau bankas šio failo nepriims. Pataisykite mokėjimų failą ir "
                           "formuokite iš naujo:";
    for (std::size_t i = 1; i <= std::min<std::size_t>(c.findings, kFindingsShown); ++i)
      expected += "\n" + std::to_string(i) + " eilutė, 21 laukas: Suma lygi nuliui.";
    EXPECT_EQ(text, expected + c.ending) << c.findings;
  }
}

}  // namespace
}  // namespace pervedra
