#pragma once
// The program's command line, split into arguments. Portable: the Windows
// program feeds it GetCommandLineW(), the tests feed it literals.

#include <string>
#include <string_view>
#include <vector>

#include "errors/value_text.h"
#include "value/value.h"

namespace pervedra {

// Splits `commandLine` into arguments. Spaces, tabs, carriage returns and line
// feeds outside double quotes separate them; double quotes group and are
// removed, so "C:\My files\a.mokesis" is one argument and "" an empty one.
// A backslash is an ordinary character (a folder path may end in one).
std::vector<std::wstring> splitCommandLine(std::wstring_view commandLine, Here here = Here::current());

// The arguments after the program's own name (the first item of the line).
std::vector<std::wstring> commandArguments(std::wstring_view commandLine, Here here = Here::current());

// Wide (UTF-16) text as the program's Windows-1257 text, by its own table;
// a character the code page lacks becomes "?".
std::string wideToCp1257(std::wstring_view text);

// How wide texts appear in frames: as Windows-1257 texts, never masked (they
// are the command line and paths, which the report shows anyway). The wrappers hold
// the address of the text (std::wstring or std::wstring_view), so later changes
// show; they exist because a frame finds the writer of a value through the
// value's own namespace, and std's is closed to us.
template <class Text>
struct Wide {
  const Text* text;
};
// In a crash report (a shallow writer) without the heap, which the crash
// may have left locked or broken.
template <class Text>
void writeValueText(ValueTextWriter& out, const Wide<Text>& wide) {
  if (out.shallow()) return writeWideTextWithoutHeap(out, *wide.text);
  writeOwnText(out, wideToCp1257(*wide.text));
}
// A list of wide texts: {"a", "b"}.
struct WideList {
  const std::vector<std::wstring>* items;
};
void writeValueText(ValueTextWriter& out, const WideList& list);
// The command-line arguments as a routine's own arguments: each one a text,
// joined by ", ", so MAIN's frame shows ("C:\a.mokesis", "x") whatever their
// number, and () for none.
struct ArgumentList {
  const std::vector<std::wstring>* items;
};
void writeValueText(ValueTextWriter& out, const ArgumentList& arguments);

}  // namespace pervedra
