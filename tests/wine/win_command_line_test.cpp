// The command line of pervedra.exe: quotes group and are removed, blanks,
// tabs and line breaks separate, backslashes are plain characters.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/win_command_line.h"

// Every allocation of this program is counted, so that a test can show a
// writer that needs none.
std::atomic<long> gAllocations{0};
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace pervedra {
namespace {

using Words = std::vector<std::wstring>;

TEST(CommandLine, SplitsAtBlanksOutsideQuotes) {
  struct Case {
    const wchar_t* line;
    Words words;
  };
  const Case cases[] = {
      // separators, and runs of them
      {L"", {}},
      {L"   \t ", {}},
      {L"a b", {L"a", L"b"}},
      {L"  a \t\r\n b  ", {L"a", L"b"}},
      // quotes group and are removed, wherever they stand
      {L"\"C:\\Mano failai\\a.mokesis\" x", {L"C:\\Mano failai\\a.mokesis", L"x"}},
      {L"ab\"c d\"e f", {L"abc de", L"f"}},
      {L"\"a\"\"b\"", {L"ab"}},
      {L"\"line\nbreak\"", {L"line\nbreak"}},
      // an empty pair of quotes is an empty argument
      {L"\"\" x", {L"", L"x"}},
      // an unclosed quote groups to the end
      {L"\"a b", {L"a b"}},
      // a backslash escapes nothing: a folder may end in one
      {L"\"C:\\Mok\\\" next", {L"C:\\Mok\\", L"next"}},
      {L"a\\\"b c\"", {L"a\\b c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.words) << "line: " << testing::PrintToString(std::wstring(c.line));
}

TEST(CommandLine, ArgumentsFollowTheProgramName) {
  EXPECT_EQ(commandArguments(L"\"C:\\Program Files\\Pervedra\\pervedra.exe\" \"D:\\b c.mokesis\" extra"),
            (Words{L"D:\\b c.mokesis", L"extra"}));
  EXPECT_EQ(commandArguments(L"pervedra.exe"), Words{});
  EXPECT_EQ(commandArguments(L""), Words{});
}

// In a report, the arguments are MAIN's own: texts joined by ", ", in
// Windows-1257 ("ž" is byte FE).
TEST(CommandLine, ArgumentsInAFrameAreTheRoutinesArguments) {
  struct Case {
    Words items;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{L"C:\\a.mokesis"}, "\"C:\\a.mokesis\""},
      {{L"\u017E", L"x"}, "\"\xFE\", \"x\""},
  };
  for (const Case& c : cases) {
    ValueTextWriter out;
    writeValueText(out, ArgumentList{&c.items});
    EXPECT_EQ(out.text(), c.text);
  }
}

// The crash report writes MAIN's arguments and the splitter's texts with the
// heap perhaps locked by another thread, or broken: a shallow writer into a
// fixed buffer must not allocate at all. Letters of the code page stay.
TEST(CommandLine, CrashReportFormNeedsNoHeap) {
  const Words items{L"C:\\a b.mokesis", L"\u0160iaur\u0117 \u0416"};
  const std::wstring_view line = L"x \"y\"";
  char buffer[256];
  TextSink sink(buffer, sizeof buffer);
  const long before = gAllocations;
  {
    ValueTextWriter out(sink, ValueTextWriter::Limits{4096, true});
    writeValueText(out, ArgumentList{&items});
    out.finish();
  }
  sink.append(" | ");
  {
    ValueTextWriter out(sink, ValueTextWriter::Limits{4096, true});
    writeValueText(out, WideList{&items});
    out.finish();
  }
  sink.append(" | ");
  {
    ValueTextWriter out(sink, ValueTextWriter::Limits{4096, true});
    writeValueText(out, Wide<std::wstring_view>{&line});
    out.finish();
  }
  EXPECT_EQ(gAllocations - before, 0);
  EXPECT_EQ(sink.text(),
            "\"C:\\a b.mokesis\", \"\xD0iaur\xEB ?\" | {\"C:\\a b.mokesis\", \"\xD0iaur\xEB ?\"} | 'x \"y\"'");
}

}  // namespace
}  // namespace pervedra
