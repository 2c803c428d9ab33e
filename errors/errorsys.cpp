#include <exception>
#include <string>

#include "errors/frame.h"
#include "errors/handler.h"
#include "errors/log_bound.h"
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
// The stack section as far as it has been built: a second fault may end the
// building at any point, and its handler writes what is there.
TextSink gCrashStack(gCrashReport, 0);

// Room after the stack for what closes a cut line ("...", line ends).
constexpr std::size_t kCloseRoom = 16;
constexpr ValueTextWriter::Limits kCrashLimits{4096, true};

std::string_view systemText() { return gSystemSection ? std::string_view(*gSystemSection) : std::string_view(); }

// Writes the stack built so far with the system section and the separator
// after it, in one piece. `closing` ends the stack section when it was cut.
void writeStackAndClose(native::CrashWrite write, std::string_view closing) {
  const std::size_t used = gCrashStack.size();
  TextSink tail(gCrashReport + used, sizeof gCrashReport - used);
  tail.append(closing);
  tail.append(systemText());
  tail.append(kReportSeparator);
  write(std::string_view(gCrashReport, used + tail.size()));
}

void writeCrashReport(const native::CrashFacts& facts, native::CrashWrite write) {
  TextSink head(gCrashReport, sizeof gCrashReport);
  ReportHead what;
  what.subsystem = "CRASH";
  what.subcode = facts.code;
  what.description = facts.what ? facts.what : "";
  writeReportHead(head, facts.time, what, kCrashLimits);
  write(head.text());
  // The head is in the log; the buffer takes the stack. A stack too deep for
  // what the system section and the separator leave (runaway recursion) is
  // cut, and its last line ended.
  gCrashStack = TextSink(gCrashReport, sizeof gCrashReport - systemText().size() - kReportSeparator.size() - kCloseRoom);
  writeReportStack(gCrashStack, kCrashLimits);
  writeStackAndClose(write, gCrashStack.full() ? "\r\n" : "");
}

// After a second fault inside writeCrashReport: the line it was writing is
// marked cut, as a value past the limit is, and the stack section ends there.
void writeCutCrashReport(native::CrashWrite write) {
  const bool midLine = !gCrashStack.text().ends_with("\r\n");
  writeStackAndClose(write, midLine ? "...\r\n\r\n" : "\r\n");
}

void notifyCrash(bool logged) {
  showErrorMessage(logged);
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
  native::installCrashHandler({&writeCrashReport, &writeCutCrashReport, &notifyCrash});
}

}  // namespace pervedra
