// Crashes on Windows: an access violation or another hardware exception
// reaches one handler, which writes the report with plain kernel calls and
// ends the process with exit code 1. Nothing before the report is written
// uses the heap: the fault may have come from inside it.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/crash_text.h"
#include "platform/files_win.h"
#include "platform/native.h"
#include "platform/pending_file.h"

namespace pervedra::native {
namespace {

CrashReporter gReporter{};
LPTOP_LEVEL_EXCEPTION_FILTER gPrevious = nullptr;
// 0 before a fault, 1 while its report is written, 2 once a second fault
// (inside the report) is closing it or the log is being trimmed after it, 3
// once the report is written.
volatile LONG gEntered = 0;
HANDLE gLog = INVALID_HANDLE_VALUE;
bool gLogFailed = false;  // a piece of the report could not be written
// Whether the log's lock is held, and where the report begins.
bool gLocked = false;
std::uint64_t gNewest = 0;
char gBoundBuffer[64 * 1024];
char gWhat[160];
std::uintptr_t gImageStart = 0, gImageEnd = 0;

// GCC raises C++ exceptions as SEH exceptions with this code; the C runtime's
// own filter lets them continue so that std::terminate can run.
constexpr DWORD kGccMagicMask = 0x20FFFFFF;
constexpr DWORD kGccMagic = (1U << 29) | ('G' << 16) | ('C' << 8) | 'C';

const char* describe(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "Access violation";
    case EXCEPTION_IN_PAGE_ERROR: return "In-page error";
    case EXCEPTION_STACK_OVERFLOW: return "Stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "Illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "Privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "Integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "Integer overflow";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "Array bounds exceeded";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "Datatype misalignment";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK: return "Floating-point fault";
    default: return "Unhandled exception";
  }
}

void appendToLog(std::string_view piece) {
  if (gLog != INVALID_HANDLE_VALUE && !writeAll(gLog, piece)) gLogFailed = true;
}

// Closes the log, tells the user, ends the process.
[[noreturn]] void finish() {
  if (gLog != INVALID_HANDLE_VALUE && gLocked) {
    // The report is whole in the log: a fault while the oldest are dropped
    // just ends the process, the report kept.
    InterlockedExchange(&gEntered, 2);
    if (!gLogFailed) boundLog(gLog, gNewest, gBoundBuffer);
    unlockLog(gLog);
  }
  if (gLog != INVALID_HANDLE_VALUE && !CloseHandle(gLog)) gLogFailed = true;
  const bool logged = gLog != INVALID_HANDLE_VALUE && !gLogFailed;
  InterlockedExchange(&gEntered, 3);  // the report is written: a fault from here on just ends the process
  if (gReporter.notify) gReporter.notify(logged);
  TerminateProcess(GetCurrentProcess(), 1);
  ExitProcess(1);
}

[[noreturn]] void report(EXCEPTION_POINTERS* info) {
  // A fault while the report is written: a value spoiled by the same wild
  // write, most likely. What was built is appended, once; a fault after
  // that ends the process, with whatever could be written.
  if (InterlockedCompareExchange(&gEntered, 2, 1) == 1) {
    gReporter.writeCut(&appendToLog);
    finish();
  }
  if (InterlockedCompareExchange(&gEntered, 1, 0) != 0) TerminateProcess(GetCurrentProcess(), 1);
  // First of all: no partial output file of payment data is left behind.
  removePendingFile();

  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  char* end = gWhat + sizeof gWhat - 1;
  char* at = put(gWhat, end, describe(record->ExceptionCode));
  at = put(at, end, " (");
  at = putHex(at, end, record->ExceptionCode, 8, true);
  at = put(at, end, ")");
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    at = put(at, end, record->ExceptionInformation[0] == 0 ? " reading " : record->ExceptionInformation[0] == 8 ? " executing " : " writing ");
    at = putHex(at, end, record->ExceptionInformation[1], 1, true);
  }
  at = put(at, end, " at ");
  at = putHex(at, end, reinterpret_cast<std::uintptr_t>(record->ExceptionAddress), 1, true);
  *at = '\0';

  SYSTEMTIME t;
  GetLocalTime(&t);
  CrashFacts facts{DateTime{Date{t.wYear, t.wMonth, t.wDay}, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds},
                   static_cast<int>(record->ExceptionCode), gWhat};
  // As openLogFile does, in this frame: after a stack overflow a call deeper
  // into the system would fault again.
  gLog = keepSafeLog(CreateFileW(L"Klaidos.log", kLogAccess, kLogSharing, nullptr, OPEN_ALWAYS, kLogFlags, nullptr));
  // Held until the report is whole: no other report comes between its pieces.
  gLocked = gLog != INVALID_HANDLE_VALUE && lockLog(gLog);
  // Written where the handle stands: at the end, or not at all.
  if (gLog != INVALID_HANDLE_VALUE && !seekLogEnd(gLog, gNewest)) {
    CloseHandle(gLog);
    gLog = INVALID_HANDLE_VALUE;
  }
  gReporter.write(facts, &appendToLog);
  finish();
}

// A stop from the console (Ctrl+C, a closed window) while a report is
// written waits for it: the crash handler then ends the process with exit
// code 1, the report complete. Otherwise the next handler decides.
BOOL WINAPI onConsoleStopDuringReport(DWORD) {
  if (gEntered == 0) return FALSE;
  Sleep(INFINITE);
  return TRUE;
}

bool isCppThrow(DWORD code) { return (code & kGccMagicMask) == kGccMagic; }

LONG WINAPI onUnhandled(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (isCppThrow(record->ExceptionCode)) {
    if (gPrevious) return gPrevious(info);
    return (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) ? EXCEPTION_CONTINUE_SEARCH
                                                               : EXCEPTION_CONTINUE_EXECUTION;
  }
  report(info);
}

// Seen before any frame handler: faults in the program's own code are
// reported even inside a window procedure, where 64-bit Windows may swallow
// exceptions that cross a kernel callback. Faults elsewhere (system code that
// probes memory and handles its own faults) are left to the unhandled filter.
LONG WINAPI onFirstChance(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  switch (record->ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      break;
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
  auto address = reinterpret_cast<std::uintptr_t>(record->ExceptionAddress);
  if (address < gImageStart || address >= gImageEnd) return EXCEPTION_CONTINUE_SEARCH;
  report(info);
}

}  // namespace

void installCrashHandler(const CrashReporter& reporter) {
  // Once: a second filter would find itself as the previous one.
  static bool installed = false;
  if (installed) return;
  installed = true;
  gReporter = reporter;
  auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  gImageStart = reinterpret_cast<std::uintptr_t>(image);
  gImageEnd = gImageStart + nt->OptionalHeader.SizeOfImage;
  // Room for the handler when the fault is a stack overflow.
  ULONG guarantee = 64 * 1024;
  SetThreadStackGuarantee(&guarantee);
  gPrevious = SetUnhandledExceptionFilter(&onUnhandled);
  // Registered now: at the fault the heap may be lost.
  SetConsoleCtrlHandler(&onConsoleStopDuringReport, TRUE);
  AddVectoredExceptionHandler(1, &onFirstChance);
}

}  // namespace pervedra::native
