// Message boxes and the ending of the thread's dialogs, for Windows.
#include <windows.h>

#include <string>

#include "errors/frame.h"
#include "platform/native.h"

namespace pervedra::native {
namespace {

// UTF-8 is a fixed encoding: the conversion does not depend on the ANSI code
// page or the locale. A malformed sequence shows as U+FFFD.
std::wstring utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

UINT iconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return MB_ICONINFORMATION;  // 64
    case MessageIcon::Warning: return MB_ICONWARNING;          // 48
    case MessageIcon::Error: return MB_ICONERROR;
  }
  return 0;
}

BOOL CALLBACK endIfDialog(HWND window, LPARAM) {
  char className[256];
  // "#32770" is the system class of dialog boxes: message boxes and the
  // file-open dialog are ended too.
  if (GetClassNameA(window, className, sizeof className) > 0 && lstrcmpA(className, "#32770") == 0) {
    EndDialog(window, -1);
  }
  return TRUE;  // visit every window
}

}  // namespace

void showMessage(std::string_view captionUtf8, std::string_view textUtf8, MessageIcon icon) {
  // The box's modal loop calls the main dialog's procedure back: a library
  // frame shows it in reports. No owner window: the main dialog stays
  // enabled while the box is open.
  Frame frame(Frame::Library{}, "MESSAGEBOX");
  MessageBoxW(nullptr, utf8ToWide(textUtf8).c_str(), utf8ToWide(captionUtf8).c_str(), MB_OK | iconStyle(icon));
}

bool askYesNo(std::string_view captionUtf8, std::string_view textUtf8, MessageIcon icon) {
  Frame frame(Frame::Library{}, "MESSAGEBOX");
  return MessageBoxW(nullptr, utf8ToWide(textUtf8).c_str(), utf8ToWide(captionUtf8).c_str(),
                     MB_YESNO | iconStyle(icon)) == IDYES;
}

// ENDTHREADDLG: ends every dialog box of the calling thread with the result -1,
// so a modal dialog call waiting on one returns -1.
void endThreadDialogs() {
  // A library frame: it leaves the line of the routine that failed as it was.
  Frame frame(Frame::Library{}, "ENDTHREADDLG");
  EnumThreadWindows(GetCurrentThreadId(), endIfDialog, 0);
}

}  // namespace pervedra::native
