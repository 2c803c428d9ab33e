// The document tree: insertion order, replacement in place, shared
// containers, and the run-time errors of absent keys and bad positions.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/raise.h"
#include "value/value.h"

namespace pervedra {
namespace {

// Walks the node with its own iterator, so comparing the result with a vector checks which keys
// there are, how many, and their order in one step.
std::vector<std::string> keysOf(const XmlNode& node) {
  std::vector<std::string> keys;
  for (const XmlNode::Pair& pair : node) keys.push_back(pair.key);
  return keys;
}

// std::get throws when the value holds another type, so a wrong type fails the test as well as a
// wrong text.
const std::string& textOf(const Value& v) { return std::get<std::string>(v); }

TEST(XmlNode, SettingAPresentKeyReplacesInPlace) {
  XmlNode node;
  node.set("A", std::string("1"));
  node.set("B", std::string("2"));
  // A is set a second time: it takes the value 3 but keeps the first position. Removing and adding
  // it again would give B, A.
  node.set("A", std::string("3"));
  EXPECT_EQ(keysOf(node), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(textOf(node.get("A")), "3");
  EXPECT_EQ(textOf(node.get("B")), "2");
}

TEST(XmlNode, LiteralKeepsWrittenOrderWithoutSorting) {
  // A sorted container would put "@xmlns" first, since it is a prefix of "@xmlns:xsi"; the written
  // order has them the other way round.
  XmlNode root{{"@xmlns:xsi", std::string("x")}, {"@xmlns", std::string("y")}, {"CstmrCdtTrfInitn", makeList()}};
  EXPECT_EQ(keysOf(root), (std::vector<std::string>{"@xmlns:xsi", "@xmlns", "CstmrCdtTrfInitn"}));
  // A repeated key in a literal behaves as a second set.
  XmlNode repeated{{"Z", std::string("1")}, {"A", std::string("2")}, {"Z", std::string("3")}};
  // Z stays first although its value comes from the third pair.
  EXPECT_EQ(keysOf(repeated), (std::vector<std::string>{"Z", "A"}));
  EXPECT_EQ(textOf(repeated.get("Z")), "3");
}

TEST(XmlNode, KeysCompareByteForByte) {
  // The keys differ only in case, in a leading mark, in a trailing space or by being empty.
  // Folding or trimming any of them would merge pairs and leave fewer than six.
  XmlNode node{{"Nm", std::string("a")}, {"NM", std::string("b")}, {"@Ccy", std::string("c")},
               {"#Ccy", std::string("d")}, {"Nm ", std::string("e")}, {"", std::string("f")}};
  EXPECT_EQ(node.size(), 6u);
  EXPECT_EQ(textOf(node.get("NM")), "b");
  EXPECT_EQ(textOf(node.get("#Ccy")), "d");
  EXPECT_EQ(textOf(node.get("")), "f");
  EXPECT_FALSE(node.has("nm"));
  EXPECT_FALSE(node.has("Ccy"));
}

TEST(XmlNode, KeyAtCountsFromOne) {
  XmlNode node{{"OrgId", makeNode()}};
  EXPECT_EQ(node.keyAt(1), "OrgId");
  // A key whose value is Missing is still present and takes up a position.
  XmlNode two{{"A", Missing{}}, {"B", Missing{}}};
  EXPECT_EQ(two.keyAt(2), "B");
}

TEST(XmlNode, AbsentKeyAndBadPositionRaiseBoundErrors) {
  XmlNode node{{"A", std::string("1")}};
  // Each call must throw, and operation is the text its error record must carry.
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* operation;
  };
  // With one pair in the node only position 1 is valid, so 0, 2 and -1 each miss on a different
  // side. The calls only read the node, so no case affects the next.
  const Case cases[] = {
      {"absent key", [&] { node.get("B"); }, "array access"},
      {"key differing in case", [&] { node.get("a"); }, "array access"},
      {"position 0", [&] { node.keyAt(0); }, "KEYAT"},
      {"position past the end", [&] { node.keyAt(2); }, "KEYAT"},
      {"negative position", [&] { node.keyAt(-1); }, "KEYAT"},
      {"key of an empty node", [] { XmlNode().keyAt(1); }, "KEYAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      // This records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.record().GENCODE, EG_BOUND);
      EXPECT_EQ(e.record().OPERATION, c.operation);
    }
  }
}

TEST(XmlNode, ContainersAreSharedNotCopied) {
  // The builder stores an empty node and fills it afterwards.
  NodeRef root = makeNode();
  // The node goes into root while empty and is filled through this handle later, which shows
  // through root only if both refer to the same node.
  NodeRef debtor = makeNode();
  ListRef blocks = makeList();
  root->set("Dbtr", debtor);
  root->set("Blocks", blocks);
  debtor->set("Nm", std::string("Jonas"));
  blocks->append(makeNode({{"PmtInf", makeNode()}}));

  const XmlNode& seen = *std::get<NodeRef>(root->get("Dbtr"));
  EXPECT_EQ(textOf(seen.get("Nm")), "Jonas");
  EXPECT_EQ(std::get<ListRef>(root->get("Blocks"))->size(), 1u);
  // A path of keys is a get followed by a set on the node found.
  std::get<NodeRef>(root->get("Dbtr"))->set("Id", std::string("7"));
  // The other direction: what was written through root is seen through the local handle.
  EXPECT_TRUE(debtor->has("Id"));
}

TEST(XmlNode, BigNodesKeepOrderAndReplaceInPlace) {
  // Past a few dozen pairs lookups go through an index; order and
  // replacement must not notice.
  XmlNode node;
  const int n = 1000;
  // Key k0 lands at position 1, k1 at 2, and so on: number i is at i + 1.
  for (int i = 0; i < n; ++i) node.set("k" + std::to_string(i), Decimal::fromInteger(i));
  // Every seventh key, from k0 to k994, changes from a number to a text; the size must stay 1000.
  for (int i = 0; i < n; i += 7) node.set("k" + std::to_string(i), std::string("replaced"));
  ASSERT_EQ(node.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // ASSERT stops at the first mismatch, so one shifted key does not print a failure for each key
    // after it.
    ASSERT_EQ(node.keyAt(i + 1), "k" + std::to_string(i));
    const Value& v = node.get("k" + std::to_string(i));
    if (i % 7 == 0)
      ASSERT_EQ(textOf(v), "replaced");
    else
      ASSERT_EQ(std::get<Decimal>(v), Decimal::fromInteger(i));
  }
  EXPECT_FALSE(node.has("k1000"));
  EXPECT_THROW(node.get("k1000"), RuntimeError);

  // A copy is independent of its original, index included.
  XmlNode copy = node;
  // k1 is not a multiple of 7, so the original still holds the number 1 to compare with.
  copy.set("k1", std::string("copy"));
  copy.set("extra", std::string("x"));
  EXPECT_EQ(std::get<Decimal>(node.get("k1")), Decimal::fromInteger(1));
  EXPECT_FALSE(node.has("extra"));
  // The copy now has 1001 pairs, the new one last.
  EXPECT_EQ(copy.keyAt(n + 1), "extra");
  // Assigning over a filled node must replace its lookups too: k1 was the number 1 here a moment
  // ago.
  node = copy;
  EXPECT_EQ(textOf(node.get("k1")), "copy");
}

TEST(List, PositionsCountFromOne) {
  ListRef list = makeMissingList(3);
  EXPECT_EQ(list->size(), 3u);
  EXPECT_TRUE(isMissing(list->at(2)));
  list->set(2, std::string("b"));
  list->append(Decimal::fromInteger(4));
  EXPECT_EQ(textOf(list->at(2)), "b");
  EXPECT_EQ(std::get<Decimal>(list->at(4)), Decimal::fromInteger(4));
  // After the append there are four elements, so last() and at(4) name the same one.
  EXPECT_EQ(std::get<Decimal>(list->last()), Decimal::fromInteger(4));
  // last() of an empty list gives Missing, while at(1) on such a list raises an error.
  EXPECT_TRUE(isMissing(makeList()->last()));
  EXPECT_TRUE(makeList()->empty());
}

TEST(List, BadPositionsRaiseBoundErrors) {
  ListRef list = makeList({std::string("a")});
  EXPECT_THROW(list->at(0), RuntimeError);
  EXPECT_THROW(list->at(2), RuntimeError);
  // Position 2 is one past the end: set replaces existing elements only, and append is what makes
  // a list longer.
  EXPECT_THROW(list->set(2, Missing{}), RuntimeError);
  EXPECT_THROW(list->set(-1, Missing{}), RuntimeError);
  EXPECT_THROW(makeList()->at(1), RuntimeError);
}

// The last element alone decides between NodeList and FormatArgs.
TEST(List, MeaningFollowsTheLastElement) {
  NodeRef node = makeNode();
  struct Case {
    const char* what;
    ListRef list;
    bool isNodeList;
  };
  // The pairs "node then text" and "text then node" hold the same kinds in opposite order and give
  // opposite answers. A nested list in last place does not count as a node, even if it holds one.
  const Case cases[] = {
      {"empty list", makeList(), false},
      {"one node", makeList({node}), true},
      {"nodes then missing", makeList({node, node, Missing{}}), false},
      {"node then text", makeList({node, std::string("t")}), false},
      {"text then node", makeList({std::string("t"), node}), true},
      {"text, limit, flag", makeList({std::string("t"), Decimal::fromInteger(70), true}), false},
      {"list as last", makeList({node, makeList({node})}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.list->isNodeList(), c.isNodeList) << c.what;
}

}  // namespace
}  // namespace pervedra
