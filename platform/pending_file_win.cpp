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
// Set by the first removal: the process is ending. A file recorded after it
// (made by one thread while another reports a failure) is deleted at once.
volatile LONG gEnding = 0;
// Held by the main thread for each step on the temporary file, and for good
// by the console handler once a stop has come.
SRWLOCK gFileWork = SRWLOCK_INIT;
// Set by the console handler as it begins: no step starts after it.
volatile LONG gStopping = 0;

// How long a stop waits for the step in progress. A write can stall for
// minutes on a network share that has gone; the stop must not wait with it,
// and Windows ends a process whose console window was closed after 5 seconds
// on its own, before the file could be deleted.
constexpr DWORD kStepWaitMs = 4000;

[[noreturn]] void waitForTheEnd() {
  for (;;) Sleep(INFINITE);
}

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
  // Either this sees the end, or the removal sees the file: interlocked
  // operations are full barriers.
  if (InterlockedCompareExchange(&gEnding, 0, 0)) removePendingFile();
}

void releasePendingFile() { InterlockedExchange(&gHeld, 0); }

void removePendingFile() {
  InterlockedExchange(&gEnding, 1);
  if (InterlockedExchange(&gHeld, 0) == 0) return;
  DeleteFileW(gPath);
}

TemporaryFileStep::TemporaryFileStep() {
  if (gStopping) waitForTheEnd();
  AcquireSRWLockExclusive(&gFileWork);
  if (!gStopping) return;
  // The stop came while this step waited for the lock: the stop takes it.
  ReleaseSRWLockExclusive(&gFileWork);
  waitForTheEnd();
}
TemporaryFileStep::~TemporaryFileStep() { ReleaseSRWLockExclusive(&gFileWork); }

void stopFileWork() {
  InterlockedExchange(&gStopping, 1);
  // Never released once taken: a step of another thread that begins now
  // waits until the process is gone. A step that does not end in time (a
  // stalled write) keeps its lock, and the file is deleted all the same: it
  // was opened to be deleted while open, and goes with the handle, at the
  // latest when the process ends.
  const ULONGLONG until = GetTickCount64() + kStepWaitMs;
  while (!TryAcquireSRWLockExclusive(&gFileWork) && GetTickCount64() < until) Sleep(10);
  removePendingFile();
}

}  // namespace pervedra::native
