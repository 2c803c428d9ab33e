// A probe that planted_dll_test.cpp hooks into pervedra.exe's GUI thread, as
// the driver hooks the menu probe: on the registered message
// "PervedraLoadProbe" it loads, by name, the DLLs named in the program's
// current folder's load-probe.txt (one a line, UTF-16), as code of the
// system's running in the program may at any time (the file-open dialog, a
// shell extension, a stack trace's dbghelp.dll). Where each comes from is
// the program's DLL search's choice.
#include <windows.h>

#include <string>

namespace {

void loadNamedLibraries() {
  HANDLE file = CreateFileW(L"load-probe.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  wchar_t buffer[1024] = {};
  DWORD read = 0;
  ReadFile(file, buffer, sizeof buffer - sizeof(wchar_t), &read, nullptr);
  CloseHandle(file);
  const std::wstring names(buffer, read / sizeof(wchar_t));
  for (size_t at = 0; at < names.size();) {
    size_t end = names.find(L'\n', at);
    if (end == std::wstring::npos) end = names.size();
    if (HMODULE module = LoadLibraryW(names.substr(at, end - at).c_str())) FreeLibrary(module);
    at = end + 1;
  }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK loadProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT kProbe = RegisterWindowMessageW(L"PervedraLoadProbe");
  if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == kProbe) loadNamedLibraries();
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
