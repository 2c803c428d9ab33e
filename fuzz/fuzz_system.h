#pragma once
// The System a fuzz target runs the core against: a fixed clock, files held
// in memory, messages kept instead of shown. Nothing reaches the disk, the
// clock or the screen, so every run of an input does exactly the same.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace pervedra::fuzzing {

class FuzzSystem final : public System {
 public:
  // 14 December 2026, 13:59:17.042, at UTC+2.
  DateTime now{Date{2026, 12, 14}, 13, 59, 17, 42};
  long offsetSeconds = 2 * 3600;
  std::map<std::filesystem::path, std::string> files;
  std::vector<std::string> messages;

  DateTime localTime() override { return now; }
  long utcOffsetSeconds() override { return offsetSeconds; }
  void showMessage(std::string_view, std::string_view text, MessageIcon) override {
    messages.emplace_back(text);
  }
  std::optional<std::string> readWholeFile(const std::filesystem::path& path) override {
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) override {
    files[path] = std::string(bytes);
    return WriteStatus::Written;
  }
  bool appendShared(const std::filesystem::path& path, std::string_view bytes) override {
    files[path].append(bytes);
    return true;
  }
  std::string commandLine() override { return "fuzz"; }
  std::optional<std::string> osVersionValue(std::string_view) override { return std::nullopt; }
  std::optional<std::string> computerName() override { return std::nullopt; }
  std::optional<std::string> userName() override { return std::nullopt; }
  std::optional<std::string> environment(std::string_view) override { return std::nullopt; }
  void endThreadDialogs() override {}
  [[noreturn]] void exitProcess(int) override { std::abort(); }
};

// Stops the run with `what` when `condition` fails: libFuzzer keeps the input.
inline void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace pervedra::fuzzing
