#pragma once
// The signals that stop a console program from outside (kill, Ctrl+C, Ctrl+\,
// a closed terminal, a timer or a pipe whose reader has gone): each ends the
// process, so each first deletes the temporary file of the output in progress.

#include <pthread.h>
#include <signal.h>

namespace pervedra::native {

inline constexpr int kStopSignals[] = {SIGTERM, SIGINT,  SIGHUP,    SIGQUIT, SIGUSR1,
                                       SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE};

// The signals of a fault in the program itself: the crash handler takes
// them on whichever thread the fault happens.
inline constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Every stop signal, as a set (a handler's mask, a block).
inline sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

// The stop signals blocked on this thread for a scope: a stop that comes
// meanwhile takes effect once the scope ends.
class StopsHeld {
 public:
  StopsHeld() {
    const sigset_t stops = stopSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &stops, &before_);
  }
  ~StopsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  sigset_t before_;
};

// True while the crash handler writes its report, on whichever thread: a
// stop must not cut the report short (crash_posix.cpp).
bool crashReportInProgress();

}  // namespace pervedra::native
