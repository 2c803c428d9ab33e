// A probe that the driver hooks into pervedra.exe's GUI thread. Windows lets
// any process read another one's menus; Wine keeps a menu inside its own
// process. So the driver installs menuProbeHook (WH_CALLWNDPROC) on the
// program's thread, which makes Wine load this DLL there, and sends the
// dialog the registered message "PervedraMenuProbe": the hook writes the
// window's system menu, one item a line, to menu-probe.txt in the program's
// current folder before the message reaches the dialog procedure.
//
// A line: id, type flags and state flags in decimal, a tab, the item's text,
// LF; UTF-16. The driver reads it once SendMessage has returned.
#include <windows.h>

#include <string>

namespace {

void writeSystemMenu(HWND window) {
  std::wstring lines;
  HMENU menu = GetSystemMenu(window, FALSE);
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = static_cast<UINT>(std::size(text));
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    lines += std::to_wstring(info.wID) + L" " + std::to_wstring(info.fType) + L" " + std::to_wstring(info.fState) +
             L"\t" + std::wstring(text, info.cch) + L"\n";
  }
  HANDLE file = CreateFileW(L"menu-probe.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, lines.data(), static_cast<DWORD>(lines.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK menuProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT kProbe = RegisterWindowMessageW(L"PervedraMenuProbe");
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->message == kProbe) writeSystemMenu(call->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
