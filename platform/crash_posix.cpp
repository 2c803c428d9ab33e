// Crashes on POSIX: the fault signals (and abort) run one handler on a stack
// of its own (so that a stack overflow is caught too), which writes the
// report with plain system calls and ends the process with exit code 1.
// Nothing here uses the heap or a lock: the fault may have come from inside
// malloc.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/crash_text.h"
#include "platform/files_posix.h"
#include "platform/native.h"
#include "platform/pending_file.h"
#include "platform/stop_signals_posix.h"

namespace pervedra::native {
namespace {

CrashReporter gReporter{};
long gUtcOffset = 0;
// 0 before a fault, 1 while its report is written, 2 once a second fault
// (inside the report) is closing it or the log is being trimmed after it, 3
// once the report is written.
volatile sig_atomic_t gEntered = 0;
int gLog = -1;
bool gLogFailed = false;  // a piece of the report could not be written
// Whether the log's lock is held, and where the report begins.
bool gLocked = false;
std::uint64_t gNewest = 0;
char gBoundBuffer[64 * 1024];
alignas(16) char gSignalStack[128 * 1024];
char gWhat[160];

// The civil date of a day count from 1970-01-01 (proleptic Gregorian).
Date dateOfDays(long long days) {
  days += 719468;
  long long era = (days >= 0 ? days : days - 146096) / 146097;
  long long dayOfEra = days - era * 146097;
  long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long long mp = (5 * dayOfYear + 2) / 153;
  int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{static_cast<int>(yearOfEra + era * 400 + (month <= 2)), month, day};
}

// Local time from the clock and the UTC offset read at installation:
// localtime_r may take a lock.
DateTime localTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  long long seconds = static_cast<long long>(now.tv_sec) + gUtcOffset;
  long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  long long inDay = seconds - days * 86400;
  return DateTime{dateOfDays(days), static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                  static_cast<int>(inDay % 60), static_cast<int>(now.tv_nsec / 1000000)};
}

const char* describe(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV: invalid memory access";
    case SIGBUS: return "SIGBUS: bus error";
    case SIGFPE: return "SIGFPE: arithmetic fault";
    case SIGILL: return "SIGILL: illegal instruction";
    case SIGABRT: return "SIGABRT: abort";
    default: return "fault signal";
  }
}

void writeText(int fd, const char* text) { writeAll(fd, std::string_view(text, std::strlen(text))); }

void appendToLog(std::string_view piece) {
  if (gLog >= 0 && !writeAll(gLog, piece)) gLogFailed = true;
}

// Closes the log, says on standard error what became of the report (never a
// silent end, even where no message box can be shown), tells the user, ends.
[[noreturn]] void finish(const char* outcome) {
  if (gLog >= 0 && gLocked && !gLogFailed) {
    // The report is whole in the log: a fault while the oldest are dropped
    // just ends the process, the report kept.
    gEntered = 2;
    boundLog(gLog, gNewest, gBoundBuffer);
  }
  if (gLog >= 0 && close(gLog) != 0) gLogFailed = true;
  const bool logged = gLog >= 0 && !gLogFailed;
  if (!logged) outcome = "; the report could not be written to Klaidos.log\n";
  writeText(STDERR_FILENO, "Pervedra: ");
  writeText(STDERR_FILENO, gWhat);
  writeText(STDERR_FILENO, outcome);
  gEntered = 3;  // the report is written: a fault from here on just ends the process
  if (gReporter.notify) gReporter.notify(logged);
  _exit(1);
}

void onFault(int signal, siginfo_t* info, void*) {
  // A fault while the report is written: a value spoiled by the same wild
  // write, most likely. What was built is appended, once; a fault after
  // that ends the process, with whatever could be written.
  if (gEntered == 1) {
    gEntered = 2;
    gReporter.writeCut(&appendToLog);
    finish("; a second fault cut short the report appended to Klaidos.log\n");
  }
  if (gEntered) _exit(1);
  gEntered = 1;
  // First of all: no partial output file of payment data is left behind.
  removePendingFile();

  char* end = gWhat + sizeof gWhat - 1;
  char* at = put(gWhat, end, describe(signal));
  if (signal != SIGABRT && info) {
    at = put(at, end, " at ");
    at = putHex(at, end, reinterpret_cast<std::uintptr_t>(info->si_addr), 1, false);
  }
  *at = '\0';

  gLog = openLogFile("Klaidos.log");
  // Held until the process ends: no other report comes between the pieces.
  gLocked = gLog >= 0 && lockLog(gLog) && logSize(gLog, gNewest);
  CrashFacts facts{localTimeNow(), signal, gWhat};
  gReporter.write(facts, &appendToLog);
  finish("; report appended to Klaidos.log\n");
}

}  // namespace

bool crashReportInProgress() { return gEntered == 1 || gEntered == 2; }

void installCrashHandler(const CrashReporter& reporter) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  gReporter = reporter;
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  gUtcOffset = local.tm_gmtoff;

  stack_t stack{};
  stack.ss_sp = gSignalStack;
  stack.ss_size = sizeof gSignalStack;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = &onFault;
  // SA_NODEFER: a fault inside the handler enters it again and ends the
  // process there, instead of the kernel killing it with the signal.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  // A stop from outside (kill, Ctrl+C) waits until the report is written and
  // the process has ended with exit code 1: it never cuts a report short.
  action.sa_mask = stopSignalSet();
  // SIGABRT too: the C library aborts when it finds its heap corrupted.
  for (int signal : kFaultSignals) sigaction(signal, &action, nullptr);
}

}  // namespace pervedra::native
