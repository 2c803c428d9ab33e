// HASH2XML: the exact bytes of both layouts, every shape of value under every
// kind of key, namespaces, and the frames it leaves for an error report.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/frame.h"
#include "errors/raise.h"
#include "fixed_offset_system.h"
#include "xml/hash2xml.h"
#include "support/decimal_text.h"

namespace pervedra {
namespace {

// A bare literal could also convert to bool, which Value holds too, so texts and numbers in the
// tables below are built through these two helpers to pin the alternative they land in.
Value n(const char* text) { return testing::number(text); }
Value t(const char* text) { return std::string(text); }

struct Line {
  int spaces;
  const char* text;
};

// Every line gets its own CRLF, the last one included: {2, "<A>"} becomes two spaces, "<A>" and
// "\r\n". The expected indented output therefore ends with a line end after the root's closing
// tag.
std::string joinLines(std::initializer_list<Line> lines) {
  std::string out;
  for (const Line& line : lines) out += std::string(line.spaces, ' ') + line.text + "\r\n";
  return out;
}

// Ignores the spaces and adds no line ends, so one table of lines yields the expected text of both
// layouts and the two cannot drift apart.
std::string joinCompact(std::initializer_list<Line> lines) {
  std::string out;
  for (const Line& line : lines) out += line.text;
  return out;
}

// The root of the worked example: the shapes the conversion builds.
NodeRef exampleRoot() {
  // A node put into a list gets no element of its own. Its key GrpHdr appears directly inside the
  // element that holds the list, and the empty text still produces an open and a close tag.
  NodeRef header = makeNode({{"GrpHdr", makeNode({{"NbOfTxs", t("1")}, {"InitgPty", t("")}})}});
  // A key starting with "#" becomes an attribute and the empty key becomes the text content,
  // giving <InstdAmt Ccy="EUR">12.50</InstdAmt>. The amount is a text here; as a number it would
  // come out with a decimal comma while conversion is on.
  NodeRef amount = makeNode({{"InstdAmt", makeNode({{"#Ccy", t("EUR")}, {"", t("12.50")}})}});
  // This list is handed to XMLTEXT as its arguments: the value, a length limit and the convert
  // flag. Three characters stay under the limit of 70, so only the ampersand changes, to "&amp;".
  NodeRef creditor = makeNode({{"Nm", makeList({t("A&B"), n("70"), true})}});
  NodeRef block = makeNode({{"PmtInf", makeNode({{"PmtMtd", t("TRF")},
                                                  {"ReqdExctnDt", makeList({Date{2024, 1, 31}, t("yyyy-mm-dd")})},
                                                  {"CdtTrfTxInf", makeNode({{"Amt", amount}, {"Cdtr", creditor}})}})}});
  // A list of two nodes lets one element hold GrpHdr and PmtInf one after the other, in list
  // order.
  return makeNode({{"@xmlns", t("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03")},
                   {"CstmrCdtTrfInitn", makeList({header, block})}});
}

// The spaces are two per nesting depth, counted from the root at 0. The backing array lives as
// long as this namespace-scope list, so passing the list by value copies only a view of it.
const std::initializer_list<Line> kExampleElements = {
    {0, "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"},
    {2, "<CstmrCdtTrfInitn>"},
    {4, "<GrpHdr>"},
    {6, "<NbOfTxs>1</NbOfTxs>"},
    {6, "<InitgPty></InitgPty>"},
    {4, "</GrpHdr>"},
    {4, "<PmtInf>"},
    {6, "<PmtMtd>TRF</PmtMtd>"},
    {6, "<ReqdExctnDt>2024-01-31</ReqdExctnDt>"},
    {6, "<CdtTrfTxInf>"},
    {8, "<Amt>"},
    {10, "<InstdAmt Ccy=\"EUR\">12.50</InstdAmt>"},
    {8, "</Amt>"},
    {8, "<Cdtr>"},
    {10, "<Nm>A&amp;B</Nm>"},
    {8, "</Cdtr>"},
    {6, "</CdtTrfTxInf>"},
    {4, "</PmtInf>"},
    {2, "</CstmrCdtTrfInitn>"},
    {0, "</Document>"},
};

// The declaration carries its own line end, which stays even when the compact layout follows it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"Utf-8\"?>\r\n";

// Passes all six arguments, with Missing for the ones a test leaves out. That differs from the
// two-argument call: a missing level counts as 1 and writes no declaration, while HASH2XML("R",
// node) does write one.
std::string full(const Value& name, const Value& node, const Value& level, const Value& keepEncoding = Missing{},
                 const Value& namespaces = Missing{}, const Value& prefix = Missing{}) {
  return HASH2XML(name, node, level, keepEncoding, namespaces, prefix);
}

// The element R holding `node`, compact.
std::string compact(const NodeRef& node, const Value& keepEncoding = Missing{}) {
  // Level -1 gives no declaration, indentation or line ends, so the expected strings show nothing
  // but the elements.
  return full(t("R"), node, n("-1"), keepEncoding);
}

TEST(Hash2xml, WorkedExampleByteForByte) {
  EXPECT_EQ(HASH2XML("Document", exampleRoot()), kDeclaration + joinLines(kExampleElements));
}

// A level of 0 or more selects the indented layout and a negative one the compact layout. The same
// root is written again and again, so the test also relies on a conversion leaving its input tree
// unchanged.
TEST(Hash2xml, FormsAndLevelsOfTheWorkedExample) {
  const NodeRef root = exampleRoot();
  const std::string indented = joinLines(kExampleElements);
  const std::string oneLine = joinCompact(kExampleElements);
  EXPECT_EQ(full(t("Document"), root, n("1")), indented) << "a caller's level writes no declaration";
  EXPECT_EQ(full(t("Document"), root, Missing{}), indented) << "a missing level is 1";
  EXPECT_EQ(full(t("Document"), root, n("-1")), oneLine);
  // Among the levels tried here, -2 is the one that adds the declaration; -7 below gives the same
  // bytes as -1.
  EXPECT_EQ(full(t("Document"), root, n("-2")), kDeclaration + oneLine);
  EXPECT_EQ(full(t("Document"), root, n("-7")), oneLine);

  // Starts with a byte order mark in the string to show that the append form keeps what is already
  // there and puts the declaration after it, instead of replacing the content.
  std::string appended = "\xEF\xBB\xBF";
  appendHash2Xml(appended, "Document", root);
  EXPECT_EQ(appended, "\xEF\xBB\xBF" + kDeclaration + indented);
}

TEST(Hash2xml, IndentedLayoutEdgeCases) {
  struct Case {
    const char* what;
    NodeRef node;
    std::string expected;  // after the declaration, name R
  };
  // An element whose node has children and no text content is laid out as a block: line end after
  // the open tag, indented closing tag. Text content removes both, while the children keep their
  // own indentation and line ends. In "<A>txt    <B>1</B>" the four spaces are B's indentation,
  // and "</A>" later starts at column 0. A NodeList gets the block layout even if its nodes write
  // nothing.
  const Case cases[] = {
      {"a root with no pairs", makeNode(), "<R></R>\r\n"},
      {"a node with attributes only stays on one line",
       makeNode({{"InstdAmt", makeNode({{"#Ccy", t("EUR")}})}}),
       "<R>\r\n  <InstdAmt Ccy=\"EUR\"></InstdAmt>\r\n</R>\r\n"},
      {"a node of missing values writes no content", makeNode({{"A", makeNode({{"X", Missing{}}})}}),
       "<R>\r\n  <A></A>\r\n</R>\r\n"},
      {"a missing leaf writes nothing", makeNode({{"A", Missing{}}, {"B", t("1")}}), "<R>\r\n  <B>1</B>\r\n</R>\r\n"},
      {"a NodeList whose nodes write nothing", makeNode({{"L", makeList({makeNode(), makeNode({{"X", Missing{}}})})}}),
       "<R>\r\n  <L>\r\n  </L>\r\n</R>\r\n"},
      {"a NodeList drops its nodes' attributes and skips non-nodes",
       makeNode({{"L", makeList({makeNode({{"@a", t("1")}, {"B", t("2")}}), t("skipped"), makeNode({{"C", t("3")}})})}}),
       "<R>\r\n  <L>\r\n    <B>2</B>\r\n    <C>3</C>\r\n  </L>\r\n</R>\r\n"},
      {"a NodeList's nodes add their nested nodes a level deeper",
       makeNode({{"L", makeList({makeNode({{"N", makeNode({{"D", t("4")}})}})})}}),
       "<R>\r\n  <L>\r\n    <N>\r\n      <D>4</D>\r\n    </N>\r\n  </L>\r\n</R>\r\n"},
      {"a NodeList node's text content is written",
       makeNode({{"L", makeList({makeNode({{"", t("tx")}})})}}),
       "<R>\r\n  <L>\r\ntx  </L>\r\n</R>\r\n"},
      {"text content and children: text, children, closing tag at the line start",
       makeNode({{"A", makeNode({{"", t("txt")}, {"B", t("1")}, {"C", makeNode({{"D", t("2")}})}})}}),
       "<R>\r\n  <A>txt    <B>1</B>\r\n    <C>\r\n      <D>2</D>\r\n    </C>\r\n</A>\r\n</R>\r\n"},
      {"text content after the children still ends block layout",
       makeNode({{"A", makeNode({{"B", t("1")}, {"", t("txt")}})}}),
       "<R>\r\n  <A>    <B>1</B>\r\ntxt</A>\r\n</R>\r\n"},
      {"empty text content keeps the element on one line", makeNode({{"A", makeNode({{"", t("")}})}}),
       "<R>\r\n  <A></A>\r\n</R>\r\n"},
      {"attributes keep their order around the children",
       makeNode({{"B", t("1")}, {"@x", t("2")}, {"C", t("3")}, {"#y", t("4")}}),
       "<R x=\"2\" y=\"4\">\r\n  <B>1</B>\r\n  <C>3</C>\r\n</R>\r\n"},
      {"both markers of one name are both written", makeNode({{"@a", t("1")}, {"#a", t("2")}}),
       "<R a=\"1\" a=\"2\"></R>\r\n"},
      {"a missing attribute value writes the name alone", makeNode({{"@a", Missing{}}, {"B", t("1")}}),
       "<R a>\r\n  <B>1</B>\r\n</R>\r\n"},
      {"a missing attribute value among others", makeNode({{"@a", t("1")}, {"#b", Missing{}}, {"@c", t("2")}}),
       "<R a=\"1\" b c=\"2\"></R>\r\n"},
      {"an empty FormatArgs gives empty content", makeNode({{"A", makeList()}}), "<R>\r\n  <A></A>\r\n</R>\r\n"},
      {"a list ending in missing is FormatArgs", makeNode({{"A", makeList({t("v"), Missing{}, true})}}),
       "<R>\r\n  <A>v</A>\r\n</R>\r\n"},
  };
  // The two-argument call is used, so each expected text is preceded by the declaration and starts
  // at level 1. EXPECT lets the remaining cases run after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(HASH2XML("R", c.node), kDeclaration + c.expected) << c.what;
  // A node then a text is FormatArgs too: XMLTEXT gets a node with a missing
  // convert, which has no text form.
  EXPECT_THROW(HASH2XML("R", makeNode({{"A", makeList({makeNode(), t("x")})}})), RuntimeError);
}

TEST(Hash2xml, OtherLevels) {
  const NodeRef node = makeNode({{"A", t("1")}, {"N", makeNode({{"B", t("2")}})}});
  // Level 0: the tags of the element and of its leaves have no indentation.
  EXPECT_EQ(full(t("R"), node, n("0")), "<R>\r\n<A>1</A>\r\n<N>\r\n  <B>2</B>\r\n</N>\r\n</R>\r\n");
  // At level L the element's tag is indented by 2 * (L - 1) spaces and its children by 2 * L. For
  // level 3 that is 4 for R, 6 for A and N, and 8 for B, which belongs to the nested node one
  // level down.
  EXPECT_EQ(full(t("R"), node, n("3")), "    <R>\r\n      <A>1</A>\r\n      <N>\r\n        <B>2</B>\r\n      </N>\r\n    </R>\r\n");
  // Without a name only the content is written, and attributes are dropped.
  NodeRef entry = makeNode({{"@a", t("1")}, {"", t("t")}, {"B", t("2")}});
  // The content is indented as if the element were there: B gets the 2 * 2 = 4 spaces of a child
  // at level 2. The text content comes first and takes no indentation.
  EXPECT_EQ(full(Missing{}, entry, n("2")), "t    <B>2</B>\r\n");
  EXPECT_EQ(full(Missing{}, entry, n("-2")), "t<B>2</B>") << "no declaration without a name";
}

// A text leaf is copied byte for byte when it begins with "<!", which lets callers place CDATA
// sections and comments. Nothing after these two characters is looked at, so the caller alone
// answers for the markup being well formed.
TEST(Hash2xml, LeafTextsBeginningWithMarkupOpenerAreWrittenUnchanged) {
  const char* const texts[] = {
      "<![CDATA[a<b&c]]>",
      "<!-- note -->",
      "<!--x-->  ",          // no trimming
      "<!x",                 // neither a comment nor CDATA
      "<!-- a -- b -->",     // not even a well-formed comment
      "<![CDATA[a]]>b]]>",
      "<!-- a",              // unterminated
      "<!-- \xE0 -->",        // no code-page conversion
      "<!-- \x01 -->",        // no control-byte mend
      "<!",
  };
  for (const char* text : texts) {
    EXPECT_EQ(compact(makeNode({{"L", t(text)}})), "<R><L>" + std::string(text) + "</L></R>") << text;
    // Conversion off changes nothing either.
    EXPECT_EQ(compact(makeNode({{"L", t(text)}}), true), "<R><L>" + std::string(text) + "</L></R>") << text;
  }
  // One text combines an ampersand and a byte above 7F, both of which would change on the normal
  // path; there E0 becomes the pair C4 85.
  EXPECT_EQ(HASH2XML("R", makeNode({{"L", t("<!x & \xE0")}})), kDeclaration + "<R>\r\n  <L><!x & \xE0</L>\r\n</R>\r\n")
      << "indented layout";

  // Only a text leaf passes: the same opener elsewhere is escaped like any text.
  struct Case {
    const char* what;
    NodeRef node;
    std::string expected;
  };
  // The opener is looked for in the text as given, before trimming. " <!x" does not begin with it,
  // so it takes the normal path, which trims the space and escapes the rest to "&lt;!x". A text
  // inside a FormatArgs list is escaped as well, since it goes through XMLTEXT.
  const Case escaped[] = {
      {"text content", makeNode({{"", t("<!-- c -->")}}), "<R>&lt;!-- c --&gt;</R>"},
      {"text content, not markup", makeNode({{"", t("<!x \xE0")}}), "<R>&lt;!x \xC4\x85</R>"},
      {"attribute value", makeNode({{"@a", t("<!-- c -->")}}), "<R a=\"&lt;!-- c --&gt;\"></R>"},
      {"attribute value, not markup", makeNode({{"#a", t("<!x")}}), "<R a=\"&lt;!x\"></R>"},
      {"opener after a leading space", makeNode({{"L", t(" <!x")}}), "<R><L>&lt;!x</L></R>"},
      {"FormatArgs leaf", makeNode({{"L", makeList({t("<!x"), Missing{}, true})}}), "<R><L>&lt;!x</L></R>"},
  };
  for (const Case& c : escaped) EXPECT_EQ(compact(c.node), c.expected) << c.what;
}

// What each kind of value becomes under each kind of key, conversion on.
TEST(Hash2xml, EveryKindUnderEveryKey) {
  // The offset of 7200 seconds is where the "+02:00" in the date-time row comes from. The object
  // has to stay alive until the loop has written its last case.
  FixedOffsetSystem system(2 * 3600);
  const NodeRef child = makeNode({{"C", t("1")}});
  struct Case {
    const char* kind;
    Value value;
    std::string asChild;      // under the key "K"
    std::string asText;       // under the key ""
    // "(error)" here and "(bare)" in the attribute column are marks for the loop below, not
    // output: the first asks for a RuntimeError, the second for an attribute name with no value.
    std::string asAttribute;  // under the key "@a"
  };
  // The key decides as much as the value does. A node under "K" is written as children, but as
  // text content or an attribute it gives an empty text. The FormatArgs row cuts "abc" to "ab"
  // through its length of 2, yet as an attribute the same list gives nothing. A missing value
  // drops a child element entirely, while an attribute keeps its name.
  const Case cases[] = {
      {"text", t(" x\xE0 "), "<K>x\xC4\x85</K>", "x\xC4\x85", "x\xC4\x85"},
      {"number", n("1.5"), "<K>1,50</K>", "1,50", "1,50"},
      {"date", Date{2024, 1, 31}, "<K>2024-01-31</K>", "2024-01-31", "2024-01-31"},
      {"date-time", DateTime{{2026, 12, 14}, 9, 5, 7, 0}, "<K>2026-12-14T09:05:07+02:00</K>",
       "2026-12-14T09:05:07+02:00", "2026-12-14T09:05:07+02:00"},
      {"missing", Missing{}, "", "", "(bare)"},
      {"logical", true, "<K></K>", "", ""},
      {"node", child, "<K><C>1</C></K>", "", ""},
      {"FormatArgs", makeList({t("abc"), n("2"), true}), "<K>ab</K>", "ab", ""},
      {"empty FormatArgs", makeList(), "<K></K>", "(error)", ""},
      {"NodeList", makeList({child, child}), "<K><C>1</C><C>1</C></K>", "(error)", ""},
  };
  for (const Case& c : cases) {
    // Names the row in each failure message of this pass, because the expectations below carry no
    // text of their own.
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(compact(makeNode({{"K", c.value}})), "<R>" + c.asChild + "</R>");
    // A list under "" hands its elements to XMLTEXT: no elements, or a node
    // with convert missing, has no text form.
    if (c.asText == "(error)")
      EXPECT_THROW(compact(makeNode({{"", c.value}})), RuntimeError);
    else
      EXPECT_EQ(compact(makeNode({{"", c.value}})), "<R>" + c.asText + "</R>");
    if (c.asAttribute == "(bare)")
      EXPECT_EQ(compact(makeNode({{"@a", c.value}})), "<R a></R>");
    else
      EXPECT_EQ(compact(makeNode({{"@a", c.value}})), "<R a=\"" + c.asAttribute + "\"></R>");
  }
}

// Keeping the encoding also changes how numbers look: 1.5 is written "1.50" instead of "1,50".
// Markup characters are still escaped, so "<" becomes "&lt;" either way. The list under F is
// converted in both runs, because its own third argument asks for conversion and the caller's flag
// does not override it.
TEST(Hash2xml, KeepEncodingWritesPlainValuesUnconverted) {
  const NodeRef node = makeNode({{"@a", t("\xE0")}, {"N", n("1.5")}, {"T", t("\xE0<")},
                                 {"F", makeList({t("\xE0"), n("5"), true})}});
  EXPECT_EQ(compact(node, true), "<R a=\"\xE0\"><N>1.50</N><T>\xE0&lt;</T><F>\xC4\x85</F></R>");
  EXPECT_EQ(compact(node, false), "<R a=\"\xC4\x85\"><N>1,50</N><T>\xC4\x85&lt;</T><F>\xC4\x85</F></R>");

  // Values without text form are argument errors once conversion is off.
  const Value noText[][2] = {
      {t("K"), true},
      {t(""), makeNode()},
      {t(""), Missing{}},
      {t("@a"), makeList()},
      {t("@a"), true},
  };
  // Each pair is a key and the value stored under it. The same holder is written twice to show
  // that the flag alone makes the difference: with conversion on, these values give empty text
  // instead of an error.
  for (const auto& pair : noText) {
    NodeRef holder = makeNode({{std::get<std::string>(pair[0]), pair[1]}});
    EXPECT_THROW(compact(holder, true), RuntimeError) << std::get<std::string>(pair[0]);
    EXPECT_NO_THROW(compact(holder, false)) << std::get<std::string>(pair[0]);
  }
}

// Nodes and lists are held by reference, so content set after storing them is visible through the
// root. The list holds no node at the time it is stored and gains one only later, which means its
// kind must be judged when it is written, not when it is set.
TEST(Hash2xml, NodesFilledAfterStoringAreWrittenWithTheirLaterContent) {
  NodeRef root = makeNode();
  NodeRef debtor = makeNode();
  ListRef blocks = makeList({Missing{}});
  root->set("Dbtr", debtor);
  root->set("L", blocks);
  debtor->set("Nm", t("Jonas"));
  blocks->set(1, makeNode({{"A", t("1")}}));
  EXPECT_EQ(compact(root), "<R><Dbtr><Nm>Jonas</Nm></Dbtr><L><A>1</A></L></R>");
}

class Hash2xmlNamespaces : public ::testing::Test {
 protected:
  // Maps a prefix to the complete declaration text, which goes into the open tag as it stands. The
  // reference is const but the node behind it is not, so a test can alter the table; GoogleTest
  // builds a new fixture for each test, which keeps such a change local.
  const NodeRef table_ = makeNode({{"p", t("xmlns:p=\"urn:p\"")},
                                   {"q", t("xmlns:q=\"urn:q\"")},
                                   {"a", t("xmlns:a=\"urn:a\"")},
                                   {"ab", t("xmlns:ab=\"urn:ab\"")}});

  // Writes compactly with the table in place. A prefix argument tells the conversion that the
  // caller has already declared that prefix further out.
  std::string write(const char* name, const NodeRef& node, const Value& prefix = Missing{}) {
    return full(t(name), node, n("-1"), Missing{}, table_, prefix);
  }
};

// Only the most recently declared prefix counts as in scope. Going from p to q and back to p
// declares p a second time, although the outer declaration would still hold in XML. A declaration
// reaches down into descendants but not across to siblings, so p:A and p:C under Doc each carry
// their own.
TEST_F(Hash2xmlNamespaces, DeclaredOnceWhereThePrefixIsFirstUsed) {
  struct Case {
    const char* what;
    const char* name;
    NodeRef node;
    std::string expected;
  };
  const Case cases[] = {
      {"descendants with the same prefix are not declared again", "p:Doc",
       makeNode({{"p:A", makeNode({{"p:B", t("1")}})}}),
       "<p:Doc xmlns:p=\"urn:p\"><p:A><p:B>1</p:B></p:A></p:Doc>"},
      {"sibling nodes each declare", "Doc", makeNode({{"p:A", makeNode()}, {"p:C", makeNode({{"D", t("1")}})}}),
       "<Doc><p:A xmlns:p=\"urn:p\"></p:A><p:C xmlns:p=\"urn:p\"><D>1</D></p:C></Doc>"},
      {"sibling leaves each declare", "Doc", makeNode({{"p:L", t("1")}, {"p:M", t("2")}}),
       "<Doc><p:L xmlns:p=\"urn:p\">1</p:L><p:M xmlns:p=\"urn:p\">2</p:M></Doc>"},
      {"a prefix missing from the table is never declared", "z:Doc", makeNode({{"z:L", t("1")}}),
       "<z:Doc><z:L>1</z:L></z:Doc>"},
      {"names without a usable prefix", "Doc", makeNode({{":A", t("1")}, {" \t:B", t("2")}, {"C", t("3")}}),
       "<Doc><:A>1</:A>< \t:B>2</ \t:B><C>3</C></Doc>"},
      {"another prefix in between declares again", "p:Doc",
       makeNode({{"q:A", makeNode({{"p:B", t("1")}})}}),
       "<p:Doc xmlns:p=\"urn:p\"><q:A xmlns:q=\"urn:q\"><p:B xmlns:p=\"urn:p\">1</p:B></q:A></p:Doc>"},
      {"the declaration comes before the attributes", "p:Doc", makeNode({{"C", t("1")}, {"@x", t("2")}}),
       "<p:Doc xmlns:p=\"urn:p\" x=\"2\"><C>1</C></p:Doc>"},
      {"a NodeList leaf passes its prefix to the list's nodes", "Doc",
       makeNode({{"p:L", makeList({makeNode({{"p:X", t("1")}})})}}),
       "<Doc><p:L xmlns:p=\"urn:p\"><p:X>1</p:X></p:L></Doc>"},
      // A declared prefix that begins with the element's prefix counts as it.
      {"a shorter prefix inside a longer one that begins with it", "ab:Doc", makeNode({{"a:X", t("1")}}),
       "<ab:Doc xmlns:ab=\"urn:ab\"><a:X>1</a:X></ab:Doc>"},
      {"a shorter prefix node inside a longer one, and its leaves", "ab:Doc",
       makeNode({{"a:N", makeNode({{"a:X", t("1")}, {"ab:Y", t("2")}})}}),
       "<ab:Doc xmlns:ab=\"urn:ab\"><a:N><a:X>1</a:X><ab:Y>2</ab:Y></a:N></ab:Doc>"},
      {"a longer prefix inside a shorter one is declared", "a:Doc", makeNode({{"ab:X", t("1")}}),
       "<a:Doc xmlns:a=\"urn:a\"><ab:X xmlns:ab=\"urn:ab\">1</ab:X></a:Doc>"},
  };
  for (const Case& c : cases) EXPECT_EQ(write(c.name, c.node), c.expected) << c.what;

  struct CallerCase {
    const char* what;
    const char* name;
    const char* prefix;
    std::string expected;
  };
  const CallerCase byCaller[] = {
      {"the same prefix", "p:Doc", "p", "<p:Doc><p:L>1</p:L></p:Doc>"},
      {"a longer prefix that begins with it", "a:Doc", "ab", "<a:Doc><a:L>1</a:L></a:Doc>"},
      {"a shorter prefix", "ab:Doc", "a", "<ab:Doc xmlns:ab=\"urn:ab\"><ab:L>1</ab:L></ab:Doc>"},
      {"the empty prefix declares nothing in scope", "p:Doc", "", "<p:Doc xmlns:p=\"urn:p\"><p:L>1</p:L></p:Doc>"},
  };
  for (const CallerCase& c : byCaller) {
    const std::string prefix = c.name;
    // The local named prefix holds the whole element name; the part before the colon is cut out
    // here, so "ab:Doc" gives the leaf "ab:L". Root and leaf thus share a prefix, and the expected
    // text shows that the leaf never repeats the declaration.
    NodeRef node = makeNode({{prefix.substr(0, prefix.find(':')) + ":L", t("1")}});
    EXPECT_EQ(write(c.name, node, t(c.prefix)), c.expected) << "declared by the caller: " << c.what;
  }
}

TEST_F(Hash2xmlNamespaces, ADeclarationThatIsNoTextIsAnArgumentError) {
  // The table's entry must be a text, since it is copied into the tag; a number is refused, not
  // formatted.
  table_->set("p", n("1"));
  EXPECT_THROW(write("p:Doc", makeNode()), RuntimeError);
}

TEST(Hash2xml, ArgumentsOfTheWrongKindAreArgumentErrors) {
  const NodeRef node = makeNode({{"A", t("1")}});
  struct Case {
    const char* what;
    Value name, node, level, namespaces, prefix;
  };
  // A null NodeRef is listed apart from Missing because it holds the node alternative and would
  // pass a check of the kind alone. The deep level is refused since the indentation grows with it:
  // 100000000 would mean 2 * 99999999 = 199999998 spaces before the first tag.
  const Case cases[] = {
      {"node is a text", t("R"), t("x"), Missing{}, Missing{}, Missing{}},
      {"node is missing", t("R"), Missing{}, Missing{}, Missing{}, Missing{}},
      {"node is a null reference", t("R"), NodeRef(), Missing{}, Missing{}, Missing{}},
      {"name is a number", n("1"), node, Missing{}, Missing{}, Missing{}},
      {"level is a text", t("R"), node, t("1"), Missing{}, Missing{}},
      {"level has a fraction", t("R"), node, n("1.5"), Missing{}, Missing{}},
      {"level is absurdly deep", t("R"), node, n("100000000"), Missing{}, Missing{}},
      {"namespaces is a text", t("R"), node, Missing{}, t("p"), Missing{}},
      {"prefix is a number", t("R"), node, Missing{}, Missing{}, n("1")},
  };
  for (const Case& c : cases) {
    // A try block is used instead of EXPECT_THROW because the error's record is examined too: each
    // case must report EG_ARG, not just any RuntimeError.
    try {
      full(c.name, c.node, c.level, Missing{}, c.namespaces, c.prefix);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.record().GENCODE, EG_ARG) << c.what;
    }
  }
  EXPECT_THROW(HASH2XML("R", NodeRef()), RuntimeError);
  // What matters is the value, not how it is written: 2.0 is accepted as level 2 and indents R by
  // 2 spaces and A by 4, while 1.5 above is refused.
  EXPECT_EQ(full(t("R"), node, n("2.0")), "  <R>\r\n    <A>1</A>\r\n  </R>\r\n") << "a whole level with decimals";
}

// A handler that records each error's frames and substitutes the next text.
struct Recorded {
  std::vector<std::string> frames;  // innermost first: "NAME(line)"
  // Counts the arguments of the innermost frame, the call that raised the error.
  std::size_t argCount = 0;
  Value firstArg;
};
// The handler is installed as a plain function with no object of its own, so the tests exchange
// data with it through these two globals: errors come out here, and substitutes go in through the
// queue below.
std::vector<Recorded> gRecorded;
std::vector<std::string> gSubstitutes;

// The returned value takes the place of the failed call's result, so the conversion carries on
// where it would otherwise throw. Once the queue is used up, Missing is returned.
Value recordAndSubstitute(const ErrorRecord& record) {
  Recorded r;
  // The frames have to be copied while the handler runs, as they describe calls still in progress.
  // Line numbers are reduced to "(line)" or "(0)", so moving code inside the library does not
  // break the expected lists.
  for (const Frame* f = Frame::innermost(); f; f = f->outer())
    r.frames.push_back(std::string(f->name()) + (f->line() ? "(line)" : "(0)"));
  r.argCount = Frame::innermost()->args().size();
  if (record.ARGS && !record.ARGS->empty()) r.firstArg = record.ARGS->front();
  gRecorded.push_back(r);
  // The front text is copied into the result before it is erased; the other order would lose it.
  Value substitute = gSubstitutes.empty() ? Value(Missing{}) : Value(gSubstitutes.front());
  if (!gSubstitutes.empty()) gSubstitutes.erase(gSubstitutes.begin());
  return substitute;
}

class Hash2xmlFrames : public ::testing::Test {
 protected:
  // The globals outlive a single test, so leftovers are cleared before the handler is installed.
  void SetUp() override {
    gRecorded.clear();
    gSubstitutes.clear();
    previous_ = setErrorHandler(&recordAndSubstitute);
  }
  // Restoring the previous handler matters to the rest of the program: the tests that expect a
  // RuntimeError depend on this one not being installed.
  void TearDown() override { setErrorHandler(previous_); }
  ErrorHandler previous_ = nullptr;
};

TEST_F(Hash2xmlFrames, AListHandedToXmltextRunsThroughALibraryFrame) {
  // The list asks XMLTEXT for a logical with its convert argument false, which has no text form.
  NodeRef root = makeNode({{"A", makeNode({{"L", makeList({true, Missing{}, false})}})}});
  HASH2XML("R", root);
  // ASSERT stops the test here if nothing was recorded, because the next lines index the first
  // entry.
  ASSERT_EQ(gRecorded.size(), 1u);
  EXPECT_EQ(gRecorded[0].frames,
            (std::vector<std::string>{"XMLTEXT(line)", "CALL(0)", "HASH2XML(line)", "HASH2XML(line)"}));
  EXPECT_EQ(gRecorded[0].argCount, 3u);
}

TEST_F(Hash2xmlFrames, FailuresComeInPairOrderEvenForAttributes) {
  // The leaf fails before the attribute after it, although attributes stand
  // first in the output; substitutes land where each value belongs.
  gSubstitutes = {"S1", "S2"};
  // With the encoding kept, neither a logical nor a node has a text form, so A and @x both fail
  // while B is written normally.
  NodeRef root = makeNode({{"A", true}, {"@x", makeNode()}, {"B", t("b")}});
  EXPECT_EQ(full(t("R"), root, n("-1"), true), "<R x=\"S2\"><A>S1</A><B>b</B></R>");
  ASSERT_EQ(gRecorded.size(), 2u);
  // The first argument tells which value failed: the logical from A came first and took "S1", the
  // node from @x came second and took "S2".
  EXPECT_TRUE(std::holds_alternative<bool>(gRecorded[0].firstArg));
  EXPECT_TRUE(isNode(gRecorded[1].firstArg));
  // A plain value goes to XMLTEXT directly, so unlike the list case there is no CALL frame in
  // between.
  EXPECT_EQ(gRecorded[0].frames, (std::vector<std::string>{"XMLTEXT(line)", "HASH2XML(line)"}));
}

}  // namespace
}  // namespace pervedra
