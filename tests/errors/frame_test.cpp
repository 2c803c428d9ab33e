// Frame records: which line each routine shows, what it holds, and that the
// chain follows the routines in progress, exceptions included.
#include <gtest/gtest.h>

#include "errors/frame.h"
#include "errors/raise.h"

namespace pervedra {
namespace {

// A temporary would dangle before a report reads it: only lvalues register.
static_assert(std::is_constructible_v<FrameValue, const std::string&>);
static_assert(std::is_constructible_v<FrameValue, std::string&>);
static_assert(!std::is_constructible_v<FrameValue, std::string>);
static_assert(!std::is_constructible_v<FrameValue, int&&>);

struct Seen {
  std::string name;
  std::uint32_t line;
  std::vector<std::string> args, locals;
};

std::vector<Seen> stack() {
  std::vector<Seen> seen;
  for (const Frame* f = Frame::innermost(); f; f = f->outer()) {
    Seen s{f->name(), f->line(), {}, {}};
    for (const FrameValue& v : f->args()) {
      ValueTextWriter w;
      v.write(w);
      s.args.push_back(w.text());
    }
    for (const FrameValue& v : f->locals()) {
      ValueTextWriter w;
      v.write(w);
      s.locals.push_back(w.text());
    }
    seen.push_back(std::move(s));
  }
  return seen;
}

std::vector<Seen> gSeen;
int gInnerLine, gCallLine, gLateLine;

void inner(const std::string& text, Here here = Here::current()) {
  int count = 3;
  gInnerLine = __LINE__; Frame frame(here, "INNER", {text}, {count});
  std::string late = "later";
  frame.local(late);
  gSeen = stack();
  gLateLine = __LINE__; frame.at();
  gSeen.push_back(stack().front());
}

TEST(Frame, LinesArgumentsAndLocals) {
  const std::string path = "a.mokesis";
  Frame frame(Here::current(), "MAIN", {path});
  {
    gCallLine = __LINE__; Frame library(Frame::Library{}, Here::current(), "DIALOGBOX");
    inner("x");
  }
  ASSERT_EQ(gSeen.size(), 4u);
  // The innermost shows its own frame's line, and the line set by at().
  EXPECT_EQ(gSeen[0].name, "INNER");
  EXPECT_EQ(gSeen[0].line, static_cast<std::uint32_t>(gInnerLine));
  EXPECT_EQ(gSeen[0].args, std::vector<std::string>{"\"x\""});
  EXPECT_EQ(gSeen[0].locals, (std::vector<std::string>{"3", "\"later\""}));
  EXPECT_EQ(gSeen[3].line, static_cast<std::uint32_t>(gLateLine));
  // A library routine shows line 0 even though a call went through it.
  EXPECT_EQ(gSeen[1].name, "DIALOGBOX");
  EXPECT_EQ(gSeen[1].line, 0u);
  EXPECT_TRUE(gSeen[1].args.empty());
  // Its caller shows the line of the call into it.
  EXPECT_EQ(gSeen[2].name, "MAIN");
  EXPECT_EQ(gSeen[2].line, static_cast<std::uint32_t>(gCallLine));
  EXPECT_EQ(gSeen[2].args, std::vector<std::string>{"\"a.mokesis\""});
  EXPECT_EQ(Frame::innermost(), &frame);
}

TEST(Frame, RaisingMarksTheFailingLine) {
  ErrorHandler previous = setErrorHandler([](const ErrorRecord&) -> Value {
    gSeen = stack();
    return Missing{};
  });
  ErrorRecord record;
  record.CANSUBSTITUTE = true;
  Frame frame(Here::current(), "FAILING");
  int failingLine = __LINE__; raiseError(record);
  setErrorHandler(previous);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].line, static_cast<std::uint32_t>(failingLine));
}

void thrower(Here here = Here::current()) {
  Frame frame(here, "THROWER");
  throw std::runtime_error("x");
}

TEST(Frame, UnwindingRestoresTheChain) {
  const Frame* before = Frame::innermost();
  {
    Frame frame(Here::current(), "CATCHER");
    EXPECT_THROW(thrower(), std::runtime_error);
    EXPECT_EQ(Frame::innermost(), &frame);
  }
  EXPECT_EQ(Frame::innermost(), before);
}

TEST(Frame, ValuesPastTheLimitAreNotShown) {
  int values[Frame::kMaxValues + 4] = {};
  Frame frame(Here::current(), "MANY", {values[0], values[1]});
  for (int i = 2; i < Frame::kMaxValues + 4; ++i) frame.local(values[i]);
  EXPECT_EQ(frame.args().size(), 2u);
  EXPECT_EQ(frame.locals().size(), static_cast<std::size_t>(Frame::kMaxValues - 2));
}

}  // namespace
}  // namespace pervedra
