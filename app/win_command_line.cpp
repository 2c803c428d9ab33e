/*
 * Splits the command line in one pass and renders wide text as Windows-1257 for reports.
 * commandArguments takes the list from splitCommandLine and drops its first item. Both register
 * their result with a Frame before filling it, so a report made midway shows the items gathered so
 * far.
 */
#include "app/win_command_line.h"

#include "errors/frame.h"
#include "value/codepage.h"

namespace pervedra {
namespace {

bool isSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Each item as a text, up to the report's limit.
void writeJoined(ValueTextWriter& out, const std::vector<std::wstring>& items) {
  const char* separator = "";
  for (const std::wstring& item : items) {
    if (out.full()) break;
    out.append(separator);
    writeValueText(out, Wide<std::wstring>{&item});
    separator = ", ";
  }
}

}  // namespace

std::vector<std::wstring> splitCommandLine(std::wstring_view commandLine, Here here) {
  std::vector<std::wstring> result;
  const Wide<std::wstring_view> line{&commandLine};
  const WideList shown{&result};
  Frame frame(here, "SPLITCOMMANDLINE", {line}, {shown});
  bool inArgument = false, quoted = false;
  for (wchar_t c : commandLine) {
    if (!quoted && isSeparator(c)) {
      inArgument = false;
      continue;
    }
    // A quote opens an item as any other non-separator does, so a "" b gives three items, the
    // second empty, while a run of separators adds none.
    if (!inArgument) {
      result.emplace_back();
      inArgument = true;
    }
    // Quotes may open mid-item: a"b c"d becomes ab cd. An unclosed one runs to the end of the
    // line.
    if (c == L'"') {
      quoted = !quoted;
    } else {
      result.back().push_back(c);
    }
  }
  return result;
}

std::vector<std::wstring> commandArguments(std::wstring_view commandLine, Here here) {
  std::vector<std::wstring> result;
  const Wide<std::wstring_view> line{&commandLine};
  const WideList shown{&result};
  Frame frame(here, "COMMANDARGUMENTS", {line}, {shown});
  result = splitCommandLine(commandLine);
  // Erasing from an empty vector is undefined, hence the test.
  if (!result.empty()) result.erase(result.begin());
  return result;
}

std::string wideToCp1257(std::wstring_view text) {
  // wchar_t is UTF-16 on Windows and UTF-32 elsewhere; the table takes UTF-16.
  std::u16string utf16;
  utf16.reserve(text.size());
  for (wchar_t c : text) {
    auto code = static_cast<char32_t>(c);
    // Taken only where wchar_t is wider than 16 bits: U+1F600 less 0x10000 is 0xF600, which gives
    // the pair D83D DE00.
    if (code > 0xFFFF) {
      code -= 0x10000;
      utf16.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      utf16.push_back(static_cast<char16_t>(code));
    }
  }
  return utf16ToCp1257(utf16);
}

void writeValueText(ValueTextWriter& out, const WideList& list) {
  out.append("{");
  writeJoined(out, *list.items);
  out.append("}");
}

void writeValueText(ValueTextWriter& out, const ArgumentList& arguments) { writeJoined(out, *arguments.items); }

}  // namespace pervedra
