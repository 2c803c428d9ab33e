// The pending temporary file on Windows, and the console's stop events
// (Ctrl+C, Ctrl+Break, closing the console window, logoff, shutdown).
#include <windows.h>

#include <atomic>
#include <cwchar>

#include "platform/pending_file.h"

namespace pervedra::native {
namespace {

// Static, so that an exception filter reads it without the heap; set only
// while gHeld is 0, so a reader never sees half a path.
wchar_t gPath[32768];
volatile LONG gHeld = 0;

// Runs on a thread of its own while the program goes on. The file was opened
// with FILE_SHARE_DELETE: deleting it now removes it once the process ends
// and the handle closes; a commit after that finds it gone and fails.
BOOL WINAPI onConsoleStop(DWORD) {
  removePendingFile();
  return FALSE;  // the default handler then ends the process
}

}  // namespace

void holdPendingFile(const std::filesystem::path& temporary) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    SetConsoleCtrlHandler(&onConsoleStop, TRUE);
  }
  InterlockedExchange(&gHeld, 0);
  const std::wstring& text = temporary.native();
  if (text.size() >= sizeof gPath / sizeof gPath[0]) return;
  std::wmemcpy(gPath, text.c_str(), text.size() + 1);
  InterlockedExchange(&gHeld, 1);
}

void releasePendingFile() { InterlockedExchange(&gHeld, 0); }

void removePendingFile() {
  if (InterlockedExchange(&gHeld, 0) == 0) return;
  DeleteFileW(gPath);
}

}  // namespace pervedra::native
