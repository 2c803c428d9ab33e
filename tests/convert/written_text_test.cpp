// A field's text as written must be what the serialiser writes: the same
// texts through XMLTEXT, as FormatArgs {text, limit, true}, give the same
// result (escaping aside, which these texts do not need).

#include "convert/written_text.h"

#include <gtest/gtest.h>

#include <string>

#include "sepa/sepatxt.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

TEST(WrittenText, CutThenTrimmedAsTheSerialiserWrites) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string written;
  } cases[] = {
      {" EUR ", 0, "EUR"},
      {"", 70, ""},
      {"   ", 70, ""},
      {std::string(70, ' ') + "Jonas", 70, ""},          // the word falls after the cut
      {std::string(69, ' ') + "Jonas", 70, "J"},
      {"  Jonas  Petraitis  ", 70, "Jonas  Petraitis"},  // inner spaces stay
      {std::string(80, 'x'), 70, std::string(70, 'x')},
      {"abc" + std::string(40, ' ') + "d", 35, "abc"},    // the cut leaves trailing spaces, the trim takes them
      {"LT12 1000", 0, "LT12 1000"},
      {std::string(200, 'y'), 0, std::string(200, 'y')},  // 0: no cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "] " + std::to_string(c.limit));
    EXPECT_EQ(writtenText(c.text, c.limit), c.written);
    const Value limit = c.limit ? Value(Decimal::fromInteger(static_cast<std::int64_t>(c.limit))) : Value(Missing{});
    EXPECT_EQ(XMLTEXT(std::string(c.text), limit, true), c.written);
  }
}

// Normalisation comes first, and leading spaces it keeps count against the cut.
TEST(WrittenText, NormalisedTextsAreCutAfterNormalisation) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"///", ""},
      {"  /  ", ""},
      {std::string(35, ' ') + "302456789", ""},
      {"Nr@" + std::string(32, '1'), "Nr(at)" + std::string(29, '1')},
      {"\xC0\xFE" "uolas", "Azuolas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    EXPECT_EQ(writtenSepaText(c.text, 35), c.written);
    EXPECT_EQ(XMLTEXT(SEPATXT(c.text), Decimal::fromInteger(35), true), c.written);
  }
}

// The shortcut for emptiness agrees with building the text, on texts made of
// the bytes that matter: spaces, slashes, signs SEPATXT replaces or keeps,
// around the cut.
TEST(WrittenText, EmptinessShortcutAgreesWithTheWholeRoad) {
  const std::string pieces[] = {" ", "/", "//", "a", "@", "_", "\t", "\xE0", "\xFF", std::string(33, ' '),
                                std::string(34, ' '), std::string(35, ' '), std::string(34, '/')};
  for (const std::string& a : pieces)
    for (const std::string& b : pieces)
      for (const std::string& c : pieces) {
        const std::string text = a + b + c;
        for (std::size_t limit : {std::size_t{0}, std::size_t{35}}) {
          EXPECT_EQ(isWrittenSepaTextEmpty(text, limit), writtenSepaText(text, limit).empty())
              << "[" << text << "] " << limit;
        }
      }
}

}  // namespace
}  // namespace pervedra
