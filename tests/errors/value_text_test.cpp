// Value texts of the report: every kind of value, the four ways of quoting a
// text, the shortened time stamp and containers met more than once.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "errors/masked_text.h"
#include "errors/value_text.h"

namespace pervedra {
namespace {

Decimal number(std::string_view text) {
  Decimal d;
  EXPECT_TRUE(Decimal::parse(text, d)) << text;
  return d;
}

struct Case {
  const char* what;
  Value value;
  std::string_view expected;
};

TEST(ValueText, TextIsQuotedByWhatItHolds) {
  using namespace std::string_literals;
  const Case cases[] = {
      // No double quote: between double quotes, bytes as they are.
      {"plain", "abc"s, "\"abc\""},
      {"empty", ""s, "\"\""},
      {"apostrophe only", "it's"s, "\"it's\""},
      {"Windows-1257 letters", "\xE0\xE8\xE6"s, "\"\xE0\xE8\xE6\""},
      {"backslash stays single outside the escaped form", "C:\\dir"s, "\"C:\\dir\""},
      // A double quote: between apostrophes, or brackets when it has both quotes.
      {"double quote", "say \"hi\""s, "'say \"hi\"'"},
      {"double quote and bracket", "a\"]"s, "'a\"]'"},
      {"both quotes", "it's \"x\""s, "[it's \"x\"]"},
      // Line breaks, zero bytes, or all three of " ' ]: the escaped form.
      {"all three quote signs", "a\"b'c]"s, "e\"a\\\"b'c]\""},
      {"line feed", "a\nb"s, "e\"a\\nb\""},
      {"carriage return", "a\r"s, "e\"a\\r\""},
      {"zero byte", "a\0b"s, "e\"a\\000b\""},
      {"backslash doubled in the escaped form", "C:\\x\n"s, "e\"C:\\\\x\\n\""},
  };
  for (const Case& c : cases) EXPECT_EQ(valueText(c.value), c.expected) << c.what;
}

TEST(ValueText, ScalarKinds) {
  const Case cases[] = {
      {"NIL", Missing{}, "NIL"},
      {"true", true, ".T."},
      {"false", false, ".F."},
      {"integer", Decimal::fromInteger(7), "7"},
      {"negative integer", Decimal::fromInteger(-42), "-42"},
      {"amount keeps its two decimals", number("12.50"), "12.50"},
      {"leading zero before the point", number("0.05"), "0.05"},
      {"zero with decimals", number("0.00"), "0.00"},
      {"negative zero has no sign", number("-0.00"), "0.00"},
      {"negative fraction", number("-2.5"), "-2.5"},
      {"date", Date{2024, 1, 31}, "0d20240131"},
      {"date with a short year", Date{5, 1, 1}, "0d00050101"},
      {"empty date", Date{}, "0d00000000"},
      {"date-time", DateTime{Date{2017, 3, 19}, 8, 5, 0, 120}, "t\"2017-03-19 08:05:00.12\""},
      {"null node", NodeRef{}, "NIL"},
      {"null list", ListRef{}, "NIL"},
  };
  for (const Case& c : cases) EXPECT_EQ(valueText(c.value), c.expected) << c.what;
}

TEST(ValueText, OtherRegisteredTypes) {
  EXPECT_EQ(valueText(42), "42");
  EXPECT_EQ(valueText(-7L), "-7");
  EXPECT_EQ(valueText(ULLONG_MAX), "18446744073709551615");
  EXPECT_EQ(valueText(std::string_view("x")), "\"x\"");
  EXPECT_EQ(valueText(static_cast<const char*>(nullptr)), "NIL");
  EXPECT_EQ(valueText(std::vector<std::string>{"a", "b\"c"}), "{\"a\", 'b\"c'}");
  EXPECT_EQ(valueText(std::vector<std::string>{}), "{}");
  EXPECT_EQ(valueText(RoutineRef{"DIALOGFUNC"}), "@DIALOGFUNC()");
  int handle = 0;
  EXPECT_EQ(valueText(static_cast<const void*>(&handle)), "<pointer>");
  // UTF-8 file names (POSIX) come out in Windows-1257 like every text.
  EXPECT_EQ(valueText(std::filesystem::path(u8"b\u0161\u0105.mokesis")), "\"b\xF0\xE0.mokesis\"");
}

// The full form is "YYYY-MM-DD HH:MM:SS.FFF"; trailing zeros go, then the
// point, then ":00" seconds; midnight leaves the date alone.
TEST(ValueText, ShortenedTimeStamp) {
  const struct {
    DateTime time;
    std::string_view expected;
  } cases[] = {
      {{Date{2017, 3, 19}, 8, 5, 7, 123}, "2017-03-19 08:05:07.123"},
      {{Date{2017, 3, 19}, 8, 5, 7, 120}, "2017-03-19 08:05:07.12"},
      {{Date{2017, 3, 19}, 8, 5, 7, 100}, "2017-03-19 08:05:07.1"},
      {{Date{2017, 3, 19}, 8, 5, 7, 0}, "2017-03-19 08:05:07"},
      {{Date{2017, 3, 19}, 8, 5, 0, 0}, "2017-03-19 08:05"},
      {{Date{2017, 3, 19}, 8, 5, 0, 1}, "2017-03-19 08:05:00.001"},
      {{Date{2017, 3, 19}, 0, 0, 0, 0}, "2017-03-19"},
      {{Date{2017, 3, 19}, 0, 0, 0, 5}, "2017-03-19 00:00:00.005"},
      {{Date{}, 0, 0, 0, 0}, "00:00"},
      {{Date{}, 13, 30, 0, 0}, "13:30"},
      {{Date{}, 13, 30, 15, 250}, "13:30:15.25"},
  };
  for (const auto& c : cases) {
    char buffer[32];
    EXPECT_EQ(shortTimeStamp(c.time, buffer), c.expected);
  }
}

TEST(ValueText, ListsAndNodes) {
  using namespace std::string_literals;
  EXPECT_EQ(valueText(makeList()), "{}");
  EXPECT_EQ(valueText(makeList({Decimal::fromInteger(1), "a"s, Missing{}})), "{1, \"a\", NIL}");
  EXPECT_EQ(valueText(makeNode()), "{=>}");
  EXPECT_EQ(valueText(makeNode({{"Nm", "UAB \"Ratas\""s}, {"@Ccy", "EUR"s}})), "{\"Nm\"=>'UAB \"Ratas\"', \"@Ccy\"=>\"EUR\"}");
  // A payment-shaped tree: a node list of blocks, each a node.
  NodeRef block = makeNode({{"Amt", number("12.50")}, {"Dt", Date{2026, 12, 14}}});
  EXPECT_EQ(valueText(makeList({makeNode({{"GrpHdr", makeNode()}}), block})),
            "{{\"GrpHdr\"=>{=>}}, {\"Amt\"=>12.50, \"Dt\"=>0d20261214}}");
}

// A container written once; later places show NIL and the wrapper names
// each later place with the place where the container was written.
TEST(ValueText, RepeatedContainersAreWrittenOnce) {
  ListRef shared = makeList({Decimal::fromInteger(1)});
  EXPECT_EQ(valueText(makeList({shared, shared})), "REPEATS({{1}, NIL}; [2]=[1])");

  ListRef self = makeList({Decimal::fromInteger(1)});
  self->append(self);
  EXPECT_EQ(valueText(self), "REPEATS({1, NIL}; [2]=[])");
  self->set(2, Missing{});  // break the cycle: shared_ptr would keep it alive

  NodeRef node = makeNode();
  ListRef twice = makeList({node, makeList({node, node})});
  EXPECT_EQ(valueText(twice), "REPEATS({{=>}, {NIL, NIL}}; [2,1]=[1]; [2,2]=[1])");

  NodeRef inner = makeNode({{"x", Decimal::fromInteger(1)}});
  NodeRef outer = makeNode({{"a", inner}, {"b", makeList({Missing{}, inner})}});
  EXPECT_EQ(valueText(outer), "REPEATS({\"a\"=>{\"x\"=>1}, \"b\"=>{NIL, NIL}}; [2,2]=[1])");

  // Each value is written on its own: the same list in two values is whole in both.
  EXPECT_EQ(valueText(shared), "{1}");
  EXPECT_EQ(valueText(std::vector<Value>{shared, shared}), "REPEATS({{1}, NIL}; [2]=[1])");
}

TEST(ValueText, LimitCutsLongValues) {
  std::string out;
  TextSink sink(out);
  ValueTextWriter writer(sink, ValueTextWriter::Limits{10, false});
  writeValueText(writer, std::string(100, 'x'));
  writer.finish();
  EXPECT_EQ(out, "\"xxxxxxxxx...");

  // A huge tree stops being walked once the limit is reached.
  ListRef big = makeList();
  for (int i = 0; i < 100000; ++i) {
    ListRef one = makeList();
    one->append(Decimal::fromInteger(i));
    big->append(one);
  }
  out.clear();
  ValueTextWriter limited(sink, ValueTextWriter::Limits{20, false});
  writeValueText(limited, big);
  limited.finish();
  EXPECT_EQ(out, "{{0}, {1}, {2}, {3},...");
}

TEST(ValueText, ShallowLimitsWriteNoContainerContent) {
  using namespace std::string_literals;
  char buffer[256];
  TextSink sink(buffer, sizeof buffer);
  const Value values[] = {makeList(), makeList({"a"s}), makeNode(), makeNode({{"k", "v"s}}), number("1.50"), "t"s};
  for (const Value& v : values) {
    ValueTextWriter writer(sink, ValueTextWriter::Limits{4096, true, false});
    writeValueText(writer, v);
    writer.finish();
    sink.append(' ');
  }
  EXPECT_EQ(sink.text(), "{} {...} {=>} {=>...} 1.50 \"t\" ");
}

TEST(MaskedText, EachByteByItsKind) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string text, masked;
  } cases[] = {
      {"IBAN", "LT12 7300 0100 0000 0001", "XX## #### #### #### ####"},
      {"personal code", "39001010000", "###########"},
      {"name and company", "UAB \"\xD0iaur\xEB\" ir Ona", "XXX \"Xxxxxx\" xx Xxx"},
      {"Lithuanian letters by case", "\xC0\xC8\xC6\xCB\xC1\xD0\xD8\xDB\xDE \xE0\xE8\xE6\xEB\xE1\xF0\xF8\xFB\xFE",
       "XXXXXXXXX xxxxxxxxx"},
      {"other letters of the code page", "\xA8\xAA\xAF\xD3\xDC \xB8\xBA\xBF\xDF\xF3\xFC", "XXXXX xxxxxx"},
      {"signs of the code page stay", "\x80\x84\x93\x96\xA7\xB0\xD7\xF7\xFF", "\x80\x84\x93\x96\xA7\xB0\xD7\xF7\xFF"},
      {"what quoting looks at stays", "\"'[]\\\r\n\0\t"s, "\"'[]\\\r\n\0\t"s},
      {"amount and date texts", "1234.50 2026-12-15", "####.## ####-##-##"},
      {"punctuation", " /-?:().,'+", " /-?:().,'+"},
  };
  for (const auto& c : cases) {
    std::string masked;
    for (char byte : c.text) masked += maskedByte(byte);
    EXPECT_EQ(masked, c.masked) << c.what;
  }
}

// A report's writer masks every text of a value but the program's own, keeps
// its quotes and escapes, and its length; the crash report's writer too.
TEST(ValueText, ReportMasksTextsKeepingTheirShape) {
  using namespace std::string_literals;
  const NodeRef node = makeNode({{"Nm", "Jonas"s}, {"Ccy", "EUR"s}});
  const std::vector<std::string> line = {"DOC1", "LT12 7300", ""};
  const std::filesystem::path path = "C:\\mok\xC4\x97jimai\\a.mokesis";
  const struct {
    const char* what;
    std::function<void(ValueTextWriter&)> write;
    std::string_view expected;
  } cases[] = {
      {"plain text", [](ValueTextWriter& w) { writeValueText(w, "Jonas Petraitis"s); }, "\"Xxxxx Xxxxxxxxx\""},
      {"both quotes: brackets", [](ValueTextWriter& w) { writeValueText(w, "it's \"x\""s); }, "[xx'x \"x\"]"},
      {"escaped form", [](ValueTextWriter& w) { writeValueText(w, "Ona\n\\7"s); }, "e\"Xxx\\n\\\\#\""},
      {"node: names kept, texts masked", [&](ValueTextWriter& w) { writeValueText(w, node); },
       "{\"Nm\"=>\"Xxxxx\", \"Ccy\"=>\"XXX\"}"},
      {"payment line's fields", [&](ValueTextWriter& w) { writeValueText(w, line); }, "{\"XXX#\", \"XX## ####\", \"\"}"},
      {"numbers and dates stay", [](ValueTextWriter& w) { writeValueText(w, Value(Date{2026, 12, 15})); }, "0d20261215"},
      {"a path stays", [&](ValueTextWriter& w) { writeValueText(w, path); }, "\"C:\\mok\xEBjimai\\a.mokesis\""},
      {"a literal stays", [](ValueTextWriter& w) { writeValueText(w, "salaries"); }, "\"salaries\""},
      {"own text stays", [](ValueTextWriter& w) { writeOwnText(w, "pain.001.001.03"); }, "\"pain.001.001.03\""},
  };
  for (const auto& c : cases) {
    for (const bool shallow : {false, true}) {
      std::string out;
      TextSink sink(out);
      ValueTextWriter writer(sink, ValueTextWriter::Limits{4096, shallow});
      c.write(writer);
      writer.finish();
      if (shallow && std::string_view(c.what).starts_with("node")) continue;  // shown as {=>...}
      EXPECT_EQ(out, c.expected) << c.what << (shallow ? " (crash report)" : "");
    }
  }
  // Unmasked where a text is wanted whole (tests, helpers).
  EXPECT_EQ(valueText("Jonas"s), "\"Jonas\"");
  // Cut at the limit like the text itself.
  std::string out;
  TextSink sink(out);
  ValueTextWriter writer(sink, ValueTextWriter::Limits{6, false});
  writeValueText(writer, "LT1273000"s);
  writer.finish();
  EXPECT_EQ(out, "\"XX###...");
}

TEST(ValueText, FixedSinkKeepsWhatFits) {
  char buffer[8];
  TextSink sink(buffer, sizeof buffer);
  sink.append("abcdef");
  sink.insert(0, "XY");
  EXPECT_EQ(sink.text(), "XYabcdef");
  EXPECT_FALSE(sink.full());
  sink.append("gh");
  EXPECT_TRUE(sink.full());
  EXPECT_EQ(sink.text(), "XYabcdef");
  sink.insert(2, "123");
  EXPECT_EQ(sink.text(), "XY123abc");
}

}  // namespace
}  // namespace pervedra
