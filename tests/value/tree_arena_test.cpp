// The arena of a block's tree: containers made while it is in use come from
// it, it is reused once the tree is gone, and nothing that outlives a use
// is ever overwritten.

#include "value/tree_arena.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xml/hash2xml.h"
#include "value/value.h"

namespace pervedra {
namespace {

NodeRef party(const std::string& name) {
  return makeNode({{"Nm", makeList({name, Decimal::fromInteger(70), true})}, {"Id", makeNode({{"Cd", name}})}});
}

TEST(TreeArena, ReusedOnceTheBlockIsGone) {
  TreeArena arena;
  const void* first = nullptr;
  {
    TreeArena::Use use(arena);
    NodeRef block = party("Ona");
    first = block.get();
  }
  TreeArena::Use use(arena);
  NodeRef next = party("Jonas");
  EXPECT_EQ(next.get(), first);
  EXPECT_EQ(HASH2XML("P", next), HASH2XML("P", [] {
              NodeRef heap = party("Jonas");
              return heap;
            }()));
}

// A tree kept past its use stays whole while later blocks come and go: the
// arena is not reused while anything made in it lives.
TEST(TreeArena, WhatOutlivesItsUseStaysIntact) {
  TreeArena arena;
  NodeRef kept;
  {
    TreeArena::Use use(arena);
    kept = party("Ona Kazlauskien\xEB ir partneriai");
  }
  const std::string before = HASH2XML("Cdtr", kept);
  for (int i = 0; i < 2000; ++i) {
    TreeArena::Use use(arena);
    NodeRef other = party(std::string(40, static_cast<char>('a' + i % 26)));
    other->set("Extra", makeList({std::string(100, 'z')}));
  }
  EXPECT_EQ(HASH2XML("Cdtr", kept), before);
}

// Without an arena in use containers are on the heap, and a Use inside
// another gives the outer one back at its end. A copy of a node lives on the
// heap; the children it shares stay readable after the arena itself is gone.
TEST(TreeArena, HeapOutsideAUseAndForCopies) {
  std::optional<XmlNode> copy;
  {
    TreeArena outer, inner;
    TreeArena::Use useOuter(outer);
    TreeArena::Pool* outerPool = TreeArena::current();
    {
      TreeArena::Use useInner(inner);
      EXPECT_NE(TreeArena::current(), outerPool);
    }
    EXPECT_EQ(TreeArena::current(), outerPool);
    NodeRef node = party("Petras");
    copy = *node;
    copy->set("Later", std::string(64, 'x'));
  }
  EXPECT_EQ(TreeArena::current(), nullptr);
  EXPECT_EQ(copy->size(), 3u);
  EXPECT_EQ(std::get<std::string>(copy->get("Later")), std::string(64, 'x'));
  EXPECT_EQ(std::get<std::string>(std::get<NodeRef>(copy->get("Id"))->get("Cd")), "Petras");
}

}  // namespace
}  // namespace pervedra
