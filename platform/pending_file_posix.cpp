// The pending temporary file on POSIX, and the handlers of the signals that
// stop a console program from outside.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <atomic>
#include <cstring>
#include <string>

#include "platform/pending_file.h"
#include "platform/stop_signals_posix.h"

namespace pervedra::native {
namespace {

// Static, so that a signal handler reads it without the heap; set only
// while gHeld is 0, so a handler never sees half a path. Atomics free of
// locks, so that a handler may use them as well as another thread.
char gPath[4096];
std::atomic<int> gHeld{0};
// Set by the first removal: the process is ending. A file recorded after it
// (made by one thread while another reports a failure) is deleted at once.
std::atomic<int> gEnding{0};
static_assert(std::atomic<int>::is_always_lock_free);

// A core dump holds the payment data in memory: a stop whose default action
// dumps core (SIGQUIT) must not leave one behind either.
void neverDumpCore() {
#ifdef __linux__
  ::prctl(PR_SET_DUMPABLE, 0);
#endif
  const struct rlimit none {0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

void onStop(int signal) {
  removePendingFile();
  // A fault on another thread is being reported: the stop waits, as it does
  // for a fault on this one, and the crash handler ends the process.
  while (crashReportInProgress()) ::pause();
  neverDumpCore();
  // The handler was reset to the default action on entry: once this returns,
  // the signal (blocked while this runs) ends the process as its sender
  // expects, with the status of a process stopped by that signal.
  ::raise(signal);
}

}  // namespace

void installStopHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction action {};
  action.sa_handler = &onStop;
  action.sa_flags = SA_RESETHAND;
  // A second stop waits until the first has deleted the file.
  action.sa_mask = stopSignalSet();
  for (int signal : kStopSignals) {
    struct sigaction before {};
    // A signal the caller chose to ignore (nohup, a shell's background job) stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void holdPendingFile(const std::filesystem::path& temporary) {
  gHeld = 0;
  const std::string& text = temporary.native();
  // A path too long for the buffer cannot be recorded; such a path cannot be
  // opened either.
  if (text.size() >= sizeof gPath) return;
  std::memcpy(gPath, text.c_str(), text.size() + 1);
  gHeld = 1;
  // Either this sees the end, or the removal sees the file: both are
  // sequentially consistent.
  if (gEnding) removePendingFile();
}

void releasePendingFile() { gHeld = 0; }

void removePendingFile() {
  gEnding = 1;
  if (gHeld.exchange(0) == 0) return;
  ::unlink(gPath);
}

TemporaryFileStep::TemporaryFileStep() = default;
TemporaryFileStep::~TemporaryFileStep() = default;

}  // namespace pervedra::native
