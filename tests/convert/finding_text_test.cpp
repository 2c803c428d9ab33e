/*
 * Checks the Lithuanian wording of findings in two layers. Single findings are turned into a
 * sentence for the user and into a line of the path:line:field form. Then findings are taken one
 * by one into a summary, whose message is compared whole with a text built up piece by piece from
 * the same constants. The expected texts are exact, so a change to a heading, a line break or a
 * plural form in the code under test must be made here too.
 */
#include "convert/finding_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pervedra {
namespace {

TEST(FindingText, PlacesAndCompilerLines) {
  const Finding inField{12, 5, "Neteisingi IBAN kontroliniai skaitmenys."}, inFile{0, 0, "Bendra suma per didelė."};
  const Finding wholeLine{7, 0, "Eilutėje 24 laukai.", FindingKind::Caution};
  const Finding fileCaution{0, 0, "Failas įrašytas UTF-8 koduote.", FindingKind::Caution};
  EXPECT_EQ(findingText(inField), "12 eilutė, 5 laukas: Neteisingi IBAN kontroliniai skaitmenys.");
  EXPECT_EQ(findingText(inFile), "Bendra suma per didelė.");
  EXPECT_EQ(findingText(wholeLine), "7 eilutė: Eilutėje 24 laukai.");
  EXPECT_EQ(findingText(fileCaution), "Failas įrašytas UTF-8 koduote.");
  // Here the zeros stay, so the line has the same path:line:field shape for a finding about the
  // whole file. Only a caution gets a word before its text.
  EXPECT_EQ(compilerLine("mok\xC4\x97jimai/b.mokesis", inField),
            "mok\xC4\x97jimai/b.mokesis:12:5: Neteisingi IBAN kontroliniai skaitmenys.");
  EXPECT_EQ(compilerLine("b.mokesis", inFile), "b.mokesis:0:0: Bendra suma per didelė.");
  EXPECT_EQ(compilerLine("b.mokesis", wholeLine), "b.mokesis:7:0: įspėjimas: Eilutėje 24 laukai.");
  EXPECT_EQ(compilerLine("b.mokesis", fileCaution), "b.mokesis:0:0: įspėjimas: Failas įrašytas UTF-8 koduote.");
}

// The caller's text heads the box. The headings below begin with their own line break, so the
// expected pieces are joined without separators.
const std::string kConfirmation = "Sukurtas\n/in/a.xml";
const std::string kRefused =
    "\nTačiau bankas šio failo nepriims. Pataisykite mokėjimų failą ir formuokite iš naujo:";
const std::string kCheckFirst = "\nBankas failą priims, tačiau prieš siųsdami jį patikrinkite:";
// Used in place of kCheckFirst when refusals are listed above the cautions.
const std::string kCheckAlso = "\nBe to, prieš siųsdami failą patikrinkite:";

// The box lists 15 findings; the rest are counted in the right form of
// "klaida" for the number.
TEST(FindingText, TheBoxCountsWhatItDoesNotShow) {
  // The form follows the last digits of the number left over: 1, 21 and 101 take "klaida", 2 to 9
  // and 22 "klaidos", 10, 20 and 100 "klaidų". 11 and 111 also take "klaidų" though they end in 1:
  // 126 findings less the 15 shown leave 111.
  const struct {
    std::size_t findings;
    const char* ending;  // "" when all are shown
  } cases[] = {{1, ""},  {15, ""}, {16, "\nIr dar 1 klaida."}, {17, "\nIr dar 2 klaidos."}, {24, "\nIr dar 9 klaidos."},
               {25, "\nIr dar 10 klaidų."}, {26, "\nIr dar 11 klaidų."}, {35, "\nIr dar 20 klaidų."},
               {36, "\nIr dar 21 klaida."}, {37, "\nIr dar 22 klaidos."}, {115, "\nIr dar 100 klaidų."},
               {126, "\nIr dar 111 klaidų."}, {116, "\nIr dar 101 klaida."}};
  for (const auto& c : cases) {
    FindingSummary summary;
    for (std::size_t i = 1; i <= c.findings; ++i) summary.take({i, 21, "Suma lygi nuliui."});
    std::string expected = kConfirmation + kRefused;
    for (std::size_t i = 1; i <= std::min<std::size_t>(c.findings, kFindingsShown); ++i)
      expected += "\n" + std::to_string(i) + " eilutė, 21 laukas: Suma lygi nuliui.";
    EXPECT_EQ(summary.message(kConfirmation), expected + c.ending) << c.findings;
  }
}

// Refusals come first whatever the order found, then the cautions under
// their own line, 15 in all; what is left is counted by kind. Cautions alone
// say that the bank takes the file and ask for a look before sending it.
TEST(FindingText, TheBoxListsRefusalsThenCautions) {
  const auto caution = [](std::size_t line) { return Finding{line, 0, "Pasikartoja.", FindingKind::Caution}; };
  const auto refusal = [](std::size_t line) { return Finding{line, 21, "Suma lygi nuliui."}; };
  const auto refusalLine = [](std::size_t line) { return "\n" + std::to_string(line) + " eilutė, 21 laukas: Suma lygi nuliui."; };
  const auto cautionLine = [](std::size_t line) { return "\n" + std::to_string(line) + " eilutė: Pasikartoja."; };
  {
    FindingSummary summary;
    // Taken first but expected last, under the heading for cautions.
    summary.take(caution(2));
    summary.take(refusal(3));
    EXPECT_EQ(summary.message(kConfirmation), kConfirmation + kRefused + refusalLine(3) + kCheckAlso + cautionLine(2));
  }
  {
    FindingSummary summary;
    for (std::size_t line = 1; line <= 17; ++line) summary.take(caution(line));
    std::string expected = kConfirmation + kCheckFirst;
    for (std::size_t line = 1; line <= 15; ++line) expected += cautionLine(line);
    EXPECT_EQ(summary.message(kConfirmation), expected + "\nIr dar 2 įspėjimai.");
  }
  {
    FindingSummary summary;
    for (std::size_t line = 1; line <= 30; ++line) summary.take(line % 2 ? refusal(line) : caution(line));
    // 15 refusals fill the box: 0 refusals and 15 cautions are left, and
    // the line introducing the cautions is left out with them.
    std::string expected = kConfirmation + kRefused;
    for (std::size_t line = 1; line <= 29; line += 2) expected += refusalLine(line);
    EXPECT_EQ(summary.message(kConfirmation), expected + "\nIr dar 15 įspėjimų.");
  }
  {
    FindingSummary summary;
    // 20 refusals less 15 shown leave 5, and none of the 21 cautions fits. Both kinds are then
    // counted in one sentence, each with its own plural form.
    for (std::size_t line = 1; line <= 20; ++line) summary.take(refusal(line));
    for (std::size_t line = 21; line <= 41; ++line) summary.take(caution(line));
    std::string expected = kConfirmation + kRefused;
    for (std::size_t line = 1; line <= 15; ++line) expected += refusalLine(line);
    EXPECT_EQ(summary.message(kConfirmation), expected + "\nIr dar 5 klaidos ir 21 įspėjimas.");
  }
  {
    FindingSummary summary;
    // 12 refusals leave room for 3 of the 10 cautions, so the heading for cautions appears and 7
    // are counted. With no refusal left over, the ending names cautions alone.
    for (std::size_t line = 1; line <= 12; ++line) summary.take(refusal(line));
    for (std::size_t line = 13; line <= 22; ++line) summary.take(caution(line));
    std::string expected = kConfirmation + kRefused;
    for (std::size_t line = 1; line <= 12; ++line) expected += refusalLine(line);
    expected += kCheckAlso;
    for (std::size_t line = 13; line <= 15; ++line) expected += cautionLine(line);
    EXPECT_EQ(summary.message(kConfirmation), expected + "\nIr dar 7 įspėjimai.");
  }
}

}  // namespace
}  // namespace pervedra
