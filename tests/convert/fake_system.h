#pragma once
// A System for the conversion tests: a fixed clock, files held in memory,
// and the messages recorded instead of shown. Installed for its lifetime.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace pervedra::testing {

struct Message {
  std::string caption, text;  // UTF-8
  MessageIcon icon;
};

class FakeSystem final : public System {
 public:
  FakeSystem() { previous_ = installSystem(this); }
  ~FakeSystem() override { installSystem(previous_); }
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  // 14 December 2026, 13:59:17.042.
  DateTime now{Date{2026, 12, 14}, 13, 59, 17, 42};
  std::map<std::filesystem::path, std::string> files;
  // What writeWholeFile answers; anything but Written leaves `files` unchanged.
  WriteStatus writeStatus = WriteStatus::Written;
  std::vector<Message> messages;
  int clockReads = 0;

  DateTime localTime() override {
    ++clockReads;
    return now;
  }
  long utcOffsetSeconds() override { return 2 * 3600; }
  void showMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    messages.push_back({std::string(caption), std::string(text), icon});
  }
  std::optional<std::string> readWholeFile(const std::filesystem::path& path) override {
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) override {
    if (writeStatus == WriteStatus::Written) files[path] = std::string(bytes);
    return writeStatus;
  }
  bool appendShared(const std::filesystem::path& path, std::string_view bytes) override {
    files[path].append(bytes);
    return true;
  }
  std::string commandLine() override { return "pervedra-tests"; }
  std::optional<std::string> osVersionValue(std::string_view) override { return std::nullopt; }
  std::optional<std::string> computerName() override { return std::nullopt; }
  std::optional<std::string> userName() override { return std::nullopt; }
  std::optional<std::string> environment(std::string_view) override { return std::nullopt; }
  void endThreadDialogs() override {}
  [[noreturn]] void exitProcess(int code) override { std::exit(code); }

 private:
  System* previous_ = nullptr;
};

}  // namespace pervedra::testing
