#include "errors/frame.h"

#ifdef PERVEDRA_FAULT_INJECTION
#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "errors/raise.h"
#include "platform/system.h"

namespace pervedra {
namespace {

// PERVEDRA_FAIL_AT=NAME[:HOW[:N]] names the routine whose frame fails as
// soon as it is entered, and how: "error" (the default) raises the argument
// error of adding a text and NIL, "throw" throws a std::runtime_error, "oom"
// throws std::bad_alloc, "segv" writes to an unmapped address, and "hang"
// waits there until the process is stopped from outside. With N, only the
// Nth entry fails (the 1500th payment block, say): a failure in the middle of
// the work, with part of the output file written.
struct FaultPlan {
  std::string routine;
  std::string how = "error";
  unsigned long long entry = 1;
  unsigned long long entered = 0;
};

FaultPlan& faultPlan() {
  static FaultPlan plan = [] {
    FaultPlan p;
    std::string request = currentSystem().environment("PERVEDRA_FAIL_AT").value_or("");
    std::size_t colon = request.find(':');
    p.routine = request.substr(0, colon);
    if (colon == std::string::npos) return p;
    std::string rest = request.substr(colon + 1);
    colon = rest.find(':');
    p.how = rest.substr(0, colon);
    if (colon != std::string::npos) p.entry = std::stoull(rest.substr(colon + 1));
    return p;
  }();
  return plan;
}

}  // namespace

void Frame::injectFault() {
  FaultPlan& plan = faultPlan();
  if (plan.routine.empty() || plan.routine != name_ || ++plan.entered != plan.entry) return;
  // The constructor does not complete, so the destructor will not unlink the
  // frame; this does, but only when the failure is caught and the stack
  // unwinds. An uncaught one reaches the terminate handler with it in place.
  struct Unlink {
    Frame* frame;
    ~Unlink() {
      if (frame) tInnermost = frame->outer_;
    }
  } unlink{this};
  if (plan.how == "segv") {
    // Not null, which the sanitizers would catch before the fault.
    volatile std::uintptr_t nowhere = 16;
    *reinterpret_cast<int*>(nowhere) = 1;
  }
  if (plan.how == "hang") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (plan.how == "throw") throw std::runtime_error("injected failure in " + plan.routine);
  if (plan.how == "oom") throw std::bad_alloc();
  raiseArgumentError(1081, "+", {std::string(name_), Missing{}}, false);
  // Settled by the handler (a test's): the routine goes on, framed as usual.
  unlink.frame = nullptr;
}

}  // namespace pervedra
#endif
