#include "platform/helper_thread.h"

#include <optional>
#include <string>

#include "platform/system.h"

#ifndef _WIN32
#include <signal.h>

#include "platform/stop_signals_posix.h"
#endif

namespace pervedra {
namespace {

// While it lives, threads started by this one are born with every signal
// blocked but the faults of their own.
class OnlyOwnFaultsForNewThreads {
 public:
#ifndef _WIN32
  OnlyOwnFaultsForNewThreads() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (int signal : native::kFaultSignals) sigdelset(&blocked, signal);
    pthread_sigmask(SIG_SETMASK, &blocked, &before_);
  }
  ~OnlyOwnFaultsForNewThreads() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
#endif
};

}  // namespace

std::thread startHelperThread(std::function<void()> work) {
  [[maybe_unused]] OnlyOwnFaultsForNewThreads blocked;
  return std::thread(std::move(work));
}

bool helperThreadsWanted() {
  if (std::thread::hardware_concurrency() == 1) return false;
  const std::optional<std::string> threads = currentSystem().environment("PERVEDRA_THREADS");
  return !threads || *threads != "1";
}

}  // namespace pervedra
