// XMLTEXT: texts cut, trimmed, escaped, mended and converted; numbers, dates
// and date-times in their fixed forms; the argument error for values
// without text form.

#include <gtest/gtest.h>

#include <string>

#include "errors/raise.h"
#include "fixed_offset_system.h"
#include "xml/xmltext.h"
#include "support/decimal_text.h"

namespace pervedra {
namespace {

using testing::number;

// Takes the number as text so that the case holds exactly the decimals written: 2.345 stays a true
// half and 1.50 keeps its zero.
Value n(const char* text) { return number(text); }
// A C string ends at its first NUL, so the cases that need a NUL byte build a std::string
// themselves.
Value t(const char* text) { return std::string(text); }

// One call and its result: value, format and convert are the arguments in call order, and what is
// printed when the comparison fails.
struct Case {
  const char* what;
  Value value;
  Value format;
  Value convert;
  std::string expected;
};

// EXPECT_EQ does not stop the test, so one run reports each failing row by its label.
void expectCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(XMLTEXT(c.value, c.format, c.convert), c.expected) << c.what;
}

// The halves differ so that the place of the cut shows: the first 70 characters are forty a and
// thirty b.
const std::string k80 = std::string(40, 'a') + std::string(40, 'b');

// The rows fix the order: cut, then trim, then escape and convert. With limit 5, three spaces and
// abcdef are cut to three spaces and ab, then trimmed to ab; trimming first would give abcde.
// Whether there is a limit is decided before the fraction is dropped: 0.5 is above zero and so a
// limit of no characters, while 0 and -3 set none.
TEST(Xmltext, TextLimitCountsSourceCharacters) {
  expectCases({
      {"80 characters, limit 70", k80, n("70"), true, k80.substr(0, 70)},
      {"shorter than the limit, trimmed", t("  abc     "), n("70"), true, "abc"},
      {"leading spaces count against the limit", t("   abcdef"), n("5"), true, "ab"},
      {"a cut that leaves trailing spaces loses them", t("abc   def"), n("5"), true, "abc"},
      {"the limit comes before escaping", t("&&&&"), n("2"), true, "&amp;&amp;"},
      {"the limit comes before UTF-8", t("\xE0\xE0\xE0"), n("2"), true, "\xC4\x85\xC4\x85"},
      {"a fractional limit drops its fraction", t("abcdef"), n("2.9"), true, "ab"},
      {"below one character", t("abcdef"), n("0.5"), true, ""},
      {"limit 0 means no limit", t(" abcdef "), n("0"), true, "abcdef"},
      {"a negative limit means no limit", t(" abcdef "), n("-3"), true, "abcdef"},
      {"a text format is no limit", t(" abcdef "), t("3"), true, "abcdef"},
  });
}

// The two ends follow different rules. At the end only spaces go, and the first other character
// stops the trim, so a tab protects the space before it.
TEST(Xmltext, TrimTakesWhiteSpaceFromTheStartAndSpacesFromTheEnd) {
  expectCases({
      {"empty", t(""), Missing{}, true, ""},
      {"spaces only", t("    "), Missing{}, true, ""},
      {"leading tab, LF, CR and space", t("\t\n\r x"), Missing{}, true, "x"},
      {"a trailing tab stays", t("x\t"), Missing{}, true, "x\t"},
      {"trailing CR LF stays", t("x\r\n"), Missing{}, true, "x\r\n"},
      {"spaces after a tab go", t("x \t  "), Missing{}, true, "x \t"},
      {"inner white space stays", t("a \t\n\r b"), Missing{}, true, "a \t\n\r b"},
  });
}

// Were the ampersand replaced last, the one that starts each new entity would be escaped again,
// and < would come out as &amp;lt; instead of &lt;.
TEST(Xmltext, EscapesAmpersandFirstThenTheTable) {
  expectCases({
      {"ampersand", t("A&B"), Missing{}, true, "A&amp;B"},
      {"no entity is recognised on input", t("&lt;"), Missing{}, true, "&amp;lt;"},
      {"the four table characters", t("<a>'b'\"c\""), Missing{}, true, "&lt;a&gt;&apos;b&apos;&quot;c&quot;"},
      {"without conversion too", t("<&>"), Missing{}, false, "&lt;&amp;&gt;"},
  });
}

// No XML document may hold these bytes, not even as references: each becomes
// "?" so that every output parses. Tab, LF and CR are allowed and kept.
TEST(Xmltext, ControlBytesBecomeQuestionMarks) {
  // Of the 32 bytes, 00-08 give nine question marks, 0B and 0C two, and 0E-1F eighteen; 09, 0A and
  // 0D come through.
  std::string all;
  for (int b = 0; b < 0x20; ++b) all.push_back(static_cast<char>(b));
  expectCases({
      {"every byte 00-1F", "x" + all, Missing{}, true, "x?????????\t\n??\r??????????????????"},
      {"NUL alone", std::string(1, '\0'), Missing{}, true, "?"},
      {"a control byte stops the leading trim", t("\x01 x"), Missing{}, true, "? x"},
      {"DEL is allowed", t("a\x7F"), Missing{}, true, "a\x7F"},
      {"without conversion too", t("\x0B\x0C"), Missing{}, false, "??"},
  });
}

// Byte E0 is U+0105, which takes two UTF-8 bytes: C0 | 4 and 80 | 5, so C4 85. For texts a missing
// convert acts like false, and the number 1 does not stand for true.
TEST(Xmltext, ConvertsWindows1257ToUtf8OnlyWhenConvertIsTrue) {
  expectCases({
      {"a-ogonek", t("\xE0"), Missing{}, true, "\xC4\x85"},
      {"S-caron", t("\xD0"), Missing{}, true, "\xC5\xA0"},
      {"euro sign", t("\x80"), Missing{}, true, "\xE2\x82\xAC"},
      {"undefined byte 81", t("\x81"), Missing{}, true, "\xC2\x81"},
      {"no-break space is not trimmed", t("\xA0x\xA0"), Missing{}, true, "\xC2\xA0x\xC2\xA0"},
      {"false keeps the bytes", t("\xE0\xD0"), Missing{}, false, "\xE0\xD0"},
      {"missing keeps the bytes", t("\xE0\xD0"), Missing{}, Missing{}, "\xE0\xD0"},
      {"a number is not true", t("\xE0"), Missing{}, n("1"), "\xE0"},
  });
}

// Here a missing convert gives the comma, as true does, unlike in texts. The width counts sign and
// point: 0 with 18 decimals is 1 + 1 + 18 = 20 characters and fits. One more gives asterisks, not
// a cut number. The format's fraction is dropped toward zero, so -2.7 means two decimals with
// trailing zeros stripped.
TEST(Xmltext, NumbersInATwentyCharacterField) {
  expectCases({
      {"default two decimals, comma", n("1234.5"), Missing{}, true, "1234,50"},
      {"missing convert gives a comma", n("1234.5"), Missing{}, Missing{}, "1234,50"},
      {"false keeps the point", n("1234.5"), Missing{}, false, "1234.50"},
      {"negative format strips zeros", n("1234.5"), n("-2"), true, "1234,5"},
      {"and then the point", n("100"), n("-2"), true, "100"},
      {"zero", n("0"), n("-2"), true, "0"},
      {"no decimals, no point", n("-7"), n("0"), true, "-7"},
      {"halves away from zero", n("2.345"), n("2"), false, "2.35"},
      {"negative halves away from zero", n("-2.345"), n("2"), false, "-2.35"},
      {"a half cent", n("0.005"), Missing{}, true, "0,01"},
      {"a rounded-away negative is not -0", n("-0.001"), n("2"), false, "0.00"},
      {"fraction of the format dropped", n("0.25"), n("1.5"), false, "0.3"},
      {"negative fractional format", n("1.50"), n("-2.7"), false, "1.5"},
      {"exactly twenty characters", n("12345678901234567.89"), Missing{}, false, "12345678901234567.89"},
      {"sign makes twenty-one", n("-12345678901234567.89"), Missing{}, false, std::string(20, '*')},
      {"too large", n("100000000000000000000"), n("0"), false, std::string(20, '*')},
      {"eighteen decimals fit", n("0"), n("18"), false, "0.000000000000000000"},
      {"nineteen decimals never fit", n("0"), n("19"), false, std::string(20, '*')},
      {"a huge format", n("1"), n("1000000000000"), false, std::string(20, '*')},
      {"asterisks under conversion", n("1"), n("40"), true, std::string(20, '*')},
  });
}

// Stripping zeros is for decimals: a whole number keeps its own zeros.
TEST(Xmltext, NegativeFormatBelowOneDecimalKeepsWholeNumbers) {
  // Both formats come down to zero decimals but are still negative, which asks for stripping.
  // Stripping a text that has no decimal point would turn 100 into 1.
  expectCases({
      {"100 with -0.5", n("100"), n("-0.5"), false, "100"},
      {"10 with -0.9", n("10"), n("-0.9"), true, "10"},
  });
}

TEST(Xmltext, DatesByPattern) {
  // Day 31 cannot pass for a month, so a swap of the two would show.
  const Date jan31{2024, 1, 31};
  // An empty date puts blanks where the digits go. The default pattern gives four spaces, a
  // hyphen, two spaces, a hyphen and two spaces, and the trim takes the outer ones.
  const Date empty{};
  expectCases({
      {"lower-case pattern", jan31, t("yyyy-mm-dd"), Missing{}, "2024-01-31"},
      {"upper-case pattern", jan31, t("YYYY-MM-DD"), Missing{}, "2024-01-31"},
      {"default pattern", jan31, Missing{}, Missing{}, "2024-01-31"},
      {"a number is no pattern", jan31, n("3"), true, "2024-01-31"},
      {"day first", jan31, t("dd.mm.yyyy"), true, "31.01.2024"},
      {"no separators", jan31, t("yyyymmdd"), true, "20240131"},
      {"two-digit year", jan31, t("yy/mm/dd"), true, "24/01/31"},
      {"other letters in upper case", jan31, t("date: yyyy"), true, "DATE: 2024"},
      {"only ten characters", jan31, t("yyyy-mm-dd hh:mm"), true, "2024-01-31"},
      {"leading zeros", Date{5, 2, 3}, t("yyyy-mm-dd"), true, "0005-02-03"},
      {"a pattern's own characters are escaped", jan31, t("yyyy<mm>dd"), true, "2024&lt;01&gt;31"},
      {"a pattern's letters are converted", jan31, t("yyyy\xE0"), true, "2024\xC4\x85"},
      {"empty date, trimmed", empty, t("yyyy-mm-dd"), true, "-  -"},
      {"empty date, default pattern", empty, Missing{}, true, "-  -"},
      {"empty date, day first", empty, t("dd.mm.yyyy"), true, ".  ."},
  });
}

TEST(Xmltext, DateTimesCarryTheMachinesOffsetInWholeHours) {
  FixedOffsetSystem system(0);
  // The last field, 480, appears in none of the expected texts: the form ends at whole seconds.
  const DateTime moment{{2026, 12, 14}, 9, 5, 7, 480};
  struct OffsetCase {
    long seconds;
    const char* expected;
  };
  // 1800 seconds are half an hour and round to +01:00, while 1799 round to zero. An offset that
  // rounds to zero from below must read +00:00, without a minus sign.
  const OffsetCase cases[] = {
      {2 * 3600, "2026-12-14T09:05:07+02:00"},
      {-5 * 3600, "2026-12-14T09:05:07-05:00"},
      {19800, "2026-12-14T09:05:07+06:00"},  // +5:30, half away from zero
      {-19800, "2026-12-14T09:05:07-06:00"},
      {0, "2026-12-14T09:05:07+00:00"},
      {1799, "2026-12-14T09:05:07+00:00"},
      {-1799, "2026-12-14T09:05:07+00:00"},
      {1800, "2026-12-14T09:05:07+01:00"},
      {-1800, "2026-12-14T09:05:07-01:00"},
      {14 * 3600, "2026-12-14T09:05:07+14:00"},
  };
  for (const OffsetCase& c : cases) {
    system.setOffset(c.seconds);
    EXPECT_EQ(XMLTEXT(moment, Missing{}, true), c.expected) << c.seconds;
  }
  system.setOffset(3600);
  EXPECT_EQ(XMLTEXT(moment, t("dd.mm.yyyy"), false), "2026-12-14T09:05:07+01:00") << "format is not used";
  // The blank date holds eight spaces and one more parts it from the time, which makes nine T;
  // nothing is trimmed first.
  EXPECT_EQ(XMLTEXT(DateTime{{}, 23, 59, 0, 0}, Missing{}, true), "TTTT-TT-TTT23:59:00+01:00")
      << "every space becomes T";
}

TEST(Xmltext, ValuesWithoutTextFormAreEmptyWhenConverting) {
  const Value kinds[] = {true, false, Missing{}, makeNode({{"A", t("x")}}), makeList({t("x")})};
  for (const Value& v : kinds) {
    EXPECT_EQ(XMLTEXT(v, Missing{}, true), "") << v.index();
    for (const Value& convert : {Value(false), Value(Missing{}), n("1")}) {
      // A try block rather than EXPECT_THROW, since the error's record is checked too. ADD_FAILURE
      // reports a call that returns, and the loops go on.
      try {
        XMLTEXT(v, Missing{}, convert);
        ADD_FAILURE() << "no argument error for kind " << v.index();
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.record().GENCODE, EG_ARG);
        EXPECT_EQ(e.record().OPERATION, "ALLTRIM");
      }
    }
  }
}

TEST(Xmltext, ANumberWithATextFormatIsAnArgumentError) {
  // A text value takes such a format as no limit and a date takes it as a pattern; for a number it
  // throws even when convert is true.
  EXPECT_THROW(XMLTEXT(n("1"), t("2"), true), RuntimeError);
}

TEST(Xmltext, ListFormTakesTheElementsAsArguments) {
  // The elements stand for value, format and convert in that order. Those after the third are
  // ignored and those left out count as missing, so 1.5 alone gets two decimals and a comma.
  EXPECT_EQ(XMLTEXT(*makeList({t(" A&B \xE0"), n("70"), true})), "A&amp;B \xC4\x85");
  EXPECT_EQ(XMLTEXT(*makeList({t("abcdef"), n("3"), true, t("unused"), n("9")})), "abc");
  EXPECT_EQ(XMLTEXT(*makeList({Date{2024, 1, 31}, t("yyyy-mm-dd")})), "2024-01-31");
  EXPECT_EQ(XMLTEXT(*makeList({n("1.5")})), "1,50");
  // No arguments at all: a missing value with convert missing.
  EXPECT_THROW(XMLTEXT(*makeList()), RuntimeError);
}

TEST(Xmltext, AppendFormAddsToWhatIsThere) {
  // What is already there must stay as it is: its < is not escaped, and only the new piece is
  // trimmed.
  std::string out = "<A>";
  appendXmlText(out, t(" x&y "), Missing{}, true);
  appendXmlText(out, *makeList({n("2"), n("0")}));
  EXPECT_EQ(out, "<A>x&amp;y2");
}

}  // namespace
}  // namespace pervedra
