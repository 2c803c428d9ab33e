// System facts for the error report, and the end of the process. Windows
// gives its texts in UTF-16; the report holds Windows-1257.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/native.h"
#include "platform/registry_win.h"
#include "value/codepage.h"

namespace pervedra::native {
namespace {

std::string toCp1257(const wchar_t* text, std::size_t length) {
  return utf16ToCp1257(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

std::wstring widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::string commandLine() {
  const wchar_t* line = GetCommandLineW();
  return line ? toCp1257(line, wcslen(line)) : std::string();
}

// A text value under HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion, read
// in the 64-bit view. Only REG_SZ counts; one terminating zero is dropped.
std::optional<std::string> osVersionValue(std::string_view name) {
  return registryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", KEY_WOW64_64KEY, name);
}

std::optional<std::string> computerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return std::nullopt;
  return toCp1257(name, size);
}

std::optional<std::string> userName() {
  wchar_t name[257];  // UNLEN + 1
  DWORD size = 257;
  if (!GetUserNameW(name, &size) || size == 0) return std::nullopt;
  return toCp1257(name, size - 1);  // the count includes the terminating zero
}

std::optional<std::string> environment(std::string_view name) {
  std::wstring wideName = widen(name);
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (length >= size) return std::nullopt;  // changed between the two calls
  return toCp1257(value.data(), length);
}

// Buffered output is flushed, and nothing else runs: helper threads may
// still be at work (the bank check beside the blocks), and the destructors
// of static objects, which an orderly exit runs, would pull their tables
// away from under them.
void exitProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace pervedra::native
