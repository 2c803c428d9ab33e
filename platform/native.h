#pragma once
// The platform's own services, one file per concept and platform
// (clock_posix.cpp / clock_win.cpp, files_*, report_*, ui_*). NativeSystem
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

std::string commandLine();
std::optional<std::string> osVersionValue(std::string_view name);
std::optional<std::string> computerName();
std::optional<std::string> userName();
std::optional<std::string> environment(std::string_view name);
[[noreturn]] void exitProcess(int code);

}  // namespace pervedra::native
