#pragma once
// The platform's own services, one file per concept and platform
// (clock_posix.cpp / clock_win.cpp, files_*, report_*, settings_*, ui_*). NativeSystem
// forwards to these.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace pervedra::native {

DateTime localTime();
long utcOffsetSeconds();

void showMessage(std::string_view captionUtf8, std::string_view textUtf8, MessageIcon icon);
bool askYesNo(std::string_view captionUtf8, std::string_view textUtf8, MessageIcon icon);
void endThreadDialogs();

std::optional<std::string> readWholeFile(const std::filesystem::path& path);
WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes);
bool appendShared(const std::filesystem::path& path, std::string_view bytes);
bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
void adviseLargeBuffer(void* data, std::size_t bytes);

std::string commandLine();
std::optional<std::string> osVersionValue(std::string_view name);
std::optional<std::string> computerName();
std::optional<std::string> userName();
std::optional<std::string> environment(std::string_view name);
std::optional<std::string> storedSetting(std::string_view name);
bool storeSetting(std::string_view name, std::string_view value);
[[noreturn]] void exitProcess(int code);

}  // namespace pervedra::native

namespace pervedra::native {

// What the platform knows of a crash (a fault signal, an access violation).
struct CrashFacts {
  DateTime time;     // local time, read without the heap
  int code = 0;      // the signal number, or the exception code
  const char* what;  // "SIGSEGV: invalid memory access at 0x10"
};
// Appends one piece of a crash report to Klaidos.log, with a plain system call.
using CrashWrite = void (*)(std::string_view piece);
// What the program gives the crash handler. `write` and `writeCut` must not
// use the heap: the fault may have come from inside it.
struct CrashReporter {
  // Writes the report of a crash through `write`, log separator included.
  // The head (time, error, description) goes first, on its own, so that a
  // second fault while the frames are read (a value spoiled by the same wild
  // write) still leaves it in the log.
  void (*write)(const CrashFacts& facts, CrashWrite write);
  // Called instead, by the handler of such a second fault: writes what
  // `write` had built of the stack and closes the report (system section,
  // separator), so that the log still holds whole reports.
  void (*writeCut)(CrashWrite write);
  // Tells the user, once the report is written (may use the heap: the report
  // is safe); `logged` says whether it reached Klaidos.log.
  void (*notify)(bool logged);
};

// Sends faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT; on Windows access
// violations and the other hardware exceptions) to one handler that appends
// the reporter's report to Klaidos.log in the current folder, calls its
// `notify`, and ends the process with exit code 1. A second fault while the
// report is written closes it with `writeCut`; a fault after that ends the
// process at once with exit code 1. Installs only the first time it is called.
void installCrashHandler(const CrashReporter& reporter);

}  // namespace pervedra::native
