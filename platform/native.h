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
void endThreadDialogs();

std::optional<std::string> readWholeFile(const std::filesystem::path& path);
WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes);
bool appendShared(const std::filesystem::path& path, std::string_view bytes);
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
// Builds the report of a crash, log separator included, in memory that the
// builder owns; must not use the heap.
using CrashReportBuilder = std::string_view (*)(const CrashFacts& facts);
// Tells the user, once the report is written (may use the heap: the report is safe).
using CrashNotifier = void (*)();

// Sends faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT; on Windows access
// violations and the other hardware exceptions) to one handler that appends `build`'s
// report to Klaidos.log in the current folder, calls `notify`, and ends the
// process with exit code 1. A fault inside that handler ends the process at
// once with exit code 1. Installs only the first time it is called.
void installCrashHandler(CrashReportBuilder build, CrashNotifier notify);

}  // namespace pervedra::native
