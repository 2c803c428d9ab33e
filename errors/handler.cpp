#include "errors/handler.h"

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "errors/log_bound.h"
#include "errors/memory_reserve.h"
#include "errors/raise.h"
#include "errors/report.h"
#include "platform/system.h"
#include "value/codepage.h"

namespace pervedra {
namespace {

// Reports begun in this thread. Never lowered: after a report the process
// ends, so a second one can only come from an error inside the first.
thread_local int tReports = 0;

constexpr int kSharingViolation = 32;

// One report per process: a second thread that comes to report (two
// threads of a conversion may run out of memory at once) waits while the
// first reports, which ends the process. The reporting thread may enter
// again, for an error inside its own report.
class OneReportAtATime {
 public:
  OneReportAtATime() {
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
      std::thread::id none{};
      claimed_ = gReporting.compare_exchange_strong(none, self);
      if (claimed_ || none == self) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Reached only where ending the process returned by a throw (a test's system).
  ~OneReportAtATime() {
    if (claimed_) gReporting.store(std::thread::id{});
  }
  OneReportAtATime(const OneReportAtATime&) = delete;
  OneReportAtATime& operator=(const OneReportAtATime&) = delete;

 private:
  static inline std::atomic<std::thread::id> gReporting{};
  bool claimed_ = false;
};

// Hands an exception thrown inside the handler back to it, as the raising
// side does for any error there: the nested entry reports it and ends the
// process (or, as a third entry, leads to the last-resort stop).
[[noreturn]] void raiseNested(std::exception_ptr exception) {
  raiseError(recordOfException(exception), Here{});
  std::abort();  // raiseError of a record without flags does not return
}

// The "Klaida" message, UTF-8.
std::string errorMessageText(bool logged) {
  std::string text = "\xC1vyko klaida.\n";
  // The report is what the programmers need: the user learns that it is lost.
  if (!logged) text += "Nepavyko \xE1ra\xF0yti klaidos apra\xF0ymo \xE1 Klaidos.log.\n";
  text += "Prane\xF0kite programuotojams.\nEl.pa\xF0tu: " PERVEDRA_SUPPORT_EMAIL;
  return cp1257ToUtf8(text);
}

}  // namespace

Value PRGERROR(const ErrorRecord& record) {
  // The handler's own routines keep no frame: a report never lists them.
  if (record.GENCODE == EG_ZERODIV) return Decimal::fromInteger(0);
  if (record.GENCODE == EG_LOCK) return true;
  if (record.CANDEFAULT && ((record.GENCODE == EG_OPEN && record.OSCODE == kSharingViolation) ||
                            record.GENCODE == EG_APPENDLOCK))
    return false;

  // The process ends from here on: an output file in progress is deleted
  // before anything else, so no partial file of payment data is left.
  const OneReportAtATime only;
  currentSystem().removePendingOutput();
  if (++tReports > 2) return Missing{};
  if (record.GENCODE == EG_MEM) releaseMemoryReserve();

  // A failure while the report is built (memory, most likely) is an error
  // of its own, handed back to this handler. Only standard exceptions count:
  // the library and the program throw nothing else.
  std::string entry;
  try {
    entry = GETERRORDESC(record);
    entry += kReportSeparator;
  } catch (const std::exception&) {
    raiseNested(std::current_exception());
  }
  // A lost report must not keep the user from the message and the process
  // from ending: the message says it is lost.
  bool logged = false;
  try {
    logged = currentSystem().appendShared("Klaidos.log", entry);
  } catch (...) {
  }
  try {
    showErrorMessage(logged);
    ENDTHREADDLG();
  } catch (const std::exception&) {
    raiseNested(std::current_exception());
  }
  currentSystem().exitProcess(1);
  return Missing{};  // exitProcess does not return
}

void ENDTHREADDLG() { currentSystem().endThreadDialogs(); }

void showErrorMessage(bool logged) {
  // Both built at the first call, so that a caller can have them ready while
  // the heap still works (a crash may come while another thread holds it).
  static const std::string texts[2] = {errorMessageText(false), errorMessageText(true)};
  currentSystem().showMessage("Klaida", texts[logged ? 1 : 0], MessageIcon::Error);
}

ErrorRecord recordOfException(std::exception_ptr exception) {
  ErrorRecord record;
  record.SUBSYSTEM = "CPP";
  record.GENCODE = EG_ARG;
  if (!exception) {
    record.OPERATION = "std::terminate";
    record.DESCRIPTION = "terminate called without an exception";
    return record;
  }
  record.OPERATION = "throw";
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    record.GENCODE = EG_MEM;
  } catch (const std::exception& e) {
    record.DESCRIPTION = e.what();
  } catch (...) {
    record.DESCRIPTION = "exception of unknown type";
  }
  return record;
}

}  // namespace pervedra
