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
// Held by the main thread for each step on the temporary file, and for good
// by the console handler once a stop has come.
SRWLOCK gFileWork = SRWLOCK_INIT;

// Runs on a thread of its own while the program goes on.
BOOL WINAPI onConsoleStop(DWORD) {
  stopFileWork();
  return FALSE;  // the default handler then ends the process
}

}  // namespace

void installStopHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(&onConsoleStop, TRUE);
}

void holdPendingFile(const std::filesystem::path& temporary) {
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

TemporaryFileStep::TemporaryFileStep() { AcquireSRWLockExclusive(&gFileWork); }
TemporaryFileStep::~TemporaryFileStep() { ReleaseSRWLockExclusive(&gFileWork); }

void stopFileWork() {
  // Never released: the main thread's next step waits here until the
  // process is gone.
  AcquireSRWLockExclusive(&gFileWork);
  removePendingFile();
}

}  // namespace pervedra::native
