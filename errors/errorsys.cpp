#include <exception>
#include <string>

#include "errors/frame.h"
#include "errors/handler.h"
#include "errors/memory_reserve.h"
#include "errors/raise.h"
#include "errors/report.h"
#include "platform/native.h"

namespace pervedra {
namespace {

// The crash report is built here: a crash may have left the heap broken, so
// it uses no heap at all. The system section is read at start-up, while that
// is still safe.
char gCrashReport[512 * 1024];
const std::string* gSystemSection = nullptr;

constexpr std::string_view kSeparator =
    "================================================================"
    "================================================================";

std::string_view buildCrashReport(const native::CrashFacts& facts) {
  std::string_view system = gSystemSection ? std::string_view(*gSystemSection) : std::string_view();
  // Head and stack take what the system section and the separator leave;
  // a stack too deep for it (runaway recursion) is cut.
  std::size_t room = sizeof gCrashReport - system.size() - kSeparator.size() - 2;
  TextSink head(gCrashReport, room);
  ReportHead what;
  what.subsystem = "CRASH";
  what.subcode = facts.code;
  what.description = facts.what ? facts.what : "";
  writeReportHead(head, facts.time, what, ValueTextWriter::Limits{4096, true});
  std::size_t used = head.size();
  TextSink tail(gCrashReport + used, sizeof gCrashReport - used);
  if (head.full()) tail.append("\r\n");
  tail.append(system);
  tail.append(kSeparator);
  return std::string_view(gCrashReport, used + tail.size());
}

void notifyCrash() {
  showErrorMessage();
  ENDTHREADDLG();
}

[[noreturn]] void onTerminate() {
  // A second terminate (from inside the handler) goes straight to the stop.
  static thread_local bool entered = false;
  if (entered) {
    ErrorRecord again;
    again.SUBSYSTEM = "CPP";
    again.GENCODE = EG_ARG;
    again.DESCRIPTION = "terminate called again";
    stopProcess(again);
  }
  entered = true;
  // Nothing caught the exception, so the stack was not unwound: the frames
  // of every routine in progress are still there for the report.
  raiseError(recordOfException(std::current_exception()), Here{});
  std::abort();  // raiseError of a record without flags does not return
}

}  // namespace

void ERRORSYS() {
  // The handler's own routines keep no frame: a report never lists them.
  setErrorHandler(&PRGERROR);
  std::set_terminate(&onTerminate);
  holdMemoryReserve();
  // Bounded so that the crash report always has room for its stack.
  static const std::string system = systemSection().substr(0, 64 * 1024);
  gSystemSection = &system;
  native::installCrashHandler(&buildCrashReport, &notifyCrash);
}

}  // namespace pervedra
