// A field's text as written: what the serialiser puts between the tags,
// before escaping. Checked against the serialiser itself, so that "would be
// written empty" means exactly an empty element.

#include "convert/written_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sepa/sepatxt.h"
#include "support/quiet_system.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

// What XMLTEXT writes for FormatArgs {text, limit, true} (no limit: missing),
// the way the document holds every cut text.
std::string serialised(std::string_view text, std::size_t limit) {
  const Value format = limit > 0 ? Value(Decimal::fromInteger(static_cast<long long>(limit))) : Value(Missing{});
  return XMLTEXT(std::string(text), format, true);
}

// The written text escaped and converted as the serialiser does; trimmed
// already, so XMLTEXT of it as a plain text adds nothing but that.
std::string escaped(const std::string& written) { return XMLTEXT(written, Missing{}, true); }

const std::string k70 = std::string(70, ' ') + "Jonas";

// Each group: the cut counts source characters and comes before the trim;
// the trim takes spaces, tabs and line breaks at the start but only spaces
// at the end; control bytes show as "?"; nothing is escaped; SEPATXT comes
// before the cut.
TEST(WrittenText, IsWhatTheSerialiserWrites) {
  const struct {
    std::string field;
    std::size_t limit;
    Normalisation normalisation;
    std::string written;
  } cases[] = {
      {"", 35, Normalisation::None, ""},
      {"   ", 70, Normalisation::None, ""},
      {k70, 70, Normalisation::None, ""},
      {k70, 75, Normalisation::None, "Jonas"},
      {k70, 0, Normalisation::None, "Jonas"},
      {"  UAB A  ", 70, Normalisation::None, "UAB A"},
      {"abc def", 5, Normalisation::None, "abc d"},
      {"abcd e", 5, Normalisation::None, "abcd"},
      {"\t\n\r x", 35, Normalisation::None, "x"},
      {"x\t", 35, Normalisation::None, "x\t"},
      {"x \r ", 35, Normalisation::None, "x \r"},
      {"\x01", 35, Normalisation::None, "?"},
      {" \x1F\x7F ", 35, Normalisation::None, "?\x7F"},
      {"A&B <\"'>", 35, Normalisation::None, "A&B <\"'>"},
      {"\xE0\xFE", 35, Normalisation::None, "\xE0\xFE"},
      {"<!--", 35, Normalisation::None, "<!--"},
      {"///", 35, Normalisation::Sepa, ""},
      {"/ /", 35, Normalisation::Sepa, ""},
      {"   ", 35, Normalisation::Sepa, ""},
      {std::string(35, ' ') + "1", 35, Normalisation::Sepa, ""},
      {"//Nr_\xE0\x01//5/", 35, Normalisation::Sepa, "Nr-a?/5"},
      {"@@@@@@@@@@", 35, Normalisation::Sepa, "(at)(at)(at)(at)(at)(at)(at)(at)(at"},
      {"\t", 35, Normalisation::Sepa, "?"},
  };
  QuietSystem system;
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.field + "' limit " + std::to_string(c.limit));
    const std::string written = writtenText(c.field, c.limit, c.normalisation);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(isWrittenEmpty(c.field, c.limit, c.normalisation), c.written.empty());
    const std::string source = c.normalisation == Normalisation::Sepa ? SEPATXT(c.field) : c.field;
    EXPECT_EQ(escaped(written), serialised(source, c.limit));
  }
}

// Random fields rich in what the cut and the trim act on, at every limit the
// document uses: the written text, escaped, is the serialiser's output, and
// it is empty exactly when the serialiser writes nothing.
TEST(WrittenText, AgreesWithTheSerialiserOnRandomFields) {
  static constexpr char kTricky[] = "  \t\t\r\n/&<>\"'!?\x01\x1F\x7F\x80\xE0\xFF@_aZ9";
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> length(0, 160), tricky(0, sizeof kTricky - 2), byte(0, 255), coin(0, 4);
  QuietSystem system;
  int empty = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string field;
    for (int n = length(random); n > 0; --n)
      field.push_back(coin(random) == 0 ? static_cast<char>(byte(random)) : kTricky[tricky(random)]);
    for (std::size_t limit : {std::size_t{0}, std::size_t{35}, std::size_t{70}, std::size_t{140}}) {
      for (Normalisation normalisation : {Normalisation::None, Normalisation::Sepa}) {
        const std::string source = normalisation == Normalisation::Sepa ? SEPATXT(field) : field;
        const std::string expected = serialised(source, limit);
        const std::string written = writtenText(field, limit, normalisation);
        ASSERT_EQ(escaped(written), expected) << "round " << round << " limit " << limit;
        ASSERT_EQ(isWrittenEmpty(field, limit, normalisation), expected.empty()) << "round " << round;
        empty += expected.empty();
      }
    }
  }
  // The fields are built to hit the empty case often; none would prove little.
  EXPECT_GT(empty, 100);
}

// Whether a normalised text is written empty is mostly answered without
// building it; the answer agrees with the built text on every combination of
// the bytes that matter: spaces, slashes, bytes SEPATXT keeps or replaces,
// around the cut.
TEST(WrittenText, EmptinessOfNormalisedTextsAgreesWithTheWholeRoad) {
  const std::string pieces[] = {" ", "/", "//", "a", "@", "_", "\t", "\xE0", "\xFF", std::string(33, ' '),
                                std::string(34, ' '), std::string(35, ' '), std::string(34, '/')};
  QuietSystem system;
  for (const std::string& a : pieces)
    for (const std::string& b : pieces)
      for (const std::string& c : pieces) {
        const std::string field = a + b + c;
        for (std::size_t limit : {std::size_t{0}, std::size_t{35}}) {
          EXPECT_EQ(isWrittenEmpty(field, limit, Normalisation::Sepa),
                    writtenText(field, limit, Normalisation::Sepa).empty())
              << "[" << field << "] " << limit;
        }
      }
}

}  // namespace
}  // namespace pervedra
