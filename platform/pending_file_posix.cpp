// The pending temporary file on POSIX, and the handlers of the signals that
// stop a console program (kill, Ctrl+C, a closed terminal).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/pending_file.h"

namespace pervedra::native {
namespace {

// Static, so that a signal handler reads it without the heap; set only
// while gHeld is 0, so a handler never sees half a path.
char gPath[4096];
volatile sig_atomic_t gHeld = 0;

void onStop(int signal) {
  removePendingFile();
  // The handler was reset to the default action on entry: once this returns,
  // the signal (blocked while this runs) ends the process as its sender
  // expects, with the status of a process stopped by that signal.
  ::raise(signal);
}

void installStopHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = &onStop;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before {};
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void holdPendingFile(const std::filesystem::path& temporary) {
  installStopHandlers();
  gHeld = 0;
  const std::string& text = temporary.native();
  // A path too long for the buffer cannot be recorded; such a path cannot be
  // opened either.
  if (text.size() >= sizeof gPath) return;
  std::memcpy(gPath, text.c_str(), text.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gHeld = 1;
}

void releasePendingFile() { gHeld = 0; }

void removePendingFile() {
  if (!gHeld) return;
  gHeld = 0;
  ::unlink(gPath);
}

}  // namespace pervedra::native
