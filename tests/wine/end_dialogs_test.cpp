// ENDTHREADDLG, in the thread it ends: a modal dialog with a message box open
// over it; a timer inside the box's loop asks the platform to end the thread's
// dialogs. Both modal calls must return -1, and a window that is not a dialog
// must stay. Runs under Wine; exit code 0 when all held.
#include <windows.h>

#include <cstdio>

#include "platform/system.h"

namespace {

int gFailures = 0;
INT_PTR gBoxResult = 0;
HWND gPlainWindow = nullptr;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++gFailures;
}

void CALLBACK endDialogs(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  pervedra::currentSystem().endThreadDialogs();
}

INT_PTR CALLBACK outerDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetTimer(dialog, 1, 10, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER && wParam == 1) {
    KillTimer(dialog, 1);
    // A thread timer: it fires inside the message box's own loop.
    SetTimer(nullptr, 0, 100, endDialogs);
    gBoxResult = MessageBoxW(nullptr, L"inner", L"inner box", MB_OK);
    return TRUE;
  }
  // A fallback, so that a broken ENDTHREADDLG fails the test instead of hanging it.
  if (message == WM_CLOSE) EndDialog(dialog, 7);
  return FALSE;
}

}  // namespace

int main() {
  // A bare dialog template: pop-up, no controls.
  struct alignas(4) {
    DLGTEMPLATE header;
    WORD menu, windowClass, title;
  } dialogTemplate{{WS_POPUP | WS_CAPTION, 0, 0, 10, 10, 100, 50}, 0, 0, 0};
  gPlainWindow = CreateWindowExW(0, L"STATIC", L"not a dialog", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

  // Watchdog: closes the outer dialog after ten seconds if nothing ended it.
  SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM) -> BOOL { return PostMessageW(w, WM_CLOSE, 0, 0); }, 0);
  });
  const INT_PTR dialogResult =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.header, nullptr, outerDialog, 0);

  check(gBoxResult == -1, "the open message box returns -1");
  check(dialogResult == -1, "the modal dialog under it returns -1");
  check(IsWindow(gPlainWindow), "a window of another class stays");
  return gFailures ? 1 : 0;
}
