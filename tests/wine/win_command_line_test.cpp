// The command line of pervedra.exe: quotes group and are removed, blanks,
// tabs and line breaks separate, backslashes are plain characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win_command_line.h"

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

}  // namespace
}  // namespace pervedra
