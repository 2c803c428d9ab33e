#pragma once
// A System with fixed answers for the report (clock, command line, OS values,
// names) that records what the handler does with it: appends, messages,
// ended dialogs. Ending the process throws ProcessEnded, so a test sees it
// and the stack unwinds as if the process had gone.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace pervedra {

struct ProcessEnded {
  int code;
};

class FakeSystem final : public System {
 public:
  struct Message {
    std::string caption, text;
    MessageIcon icon;
  };

  FakeSystem() : previous_(installSystem(this)) {}
  ~FakeSystem() override { installSystem(previous_); }
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  // Fixed answers; a missing one is "cannot be read".
  DateTime now{Date{2026, 12, 14}, 9, 5, 7, 42};
  std::string command = "\"C:\\Program Files\\Pervedra\\pervedra.exe\" C:\\mokesis\\birzelis.mokesis";
  std::map<std::string, std::string, std::less<>> osValues = {
      {"ProductName", "Windows 10 Pro"}, {"ReleaseId", "2009"}, {"BuildLabEx", "19041.1.amd64fre.vb_release.191206-1406"}};
  std::optional<std::string> computer = "BUHALTERIJA";
  std::optional<std::string> user = "Jonas";
  std::map<std::string, std::string, std::less<>> env;
  bool appendSucceeds = true;

  // Called as each message is shown, before it is recorded.
  std::function<void()> onMessage;

  // What the handler did.
  std::vector<std::string> appended;  // "path: bytes"
  std::vector<Message> messages;
  int dialogsEnded = 0;

  DateTime localTime() override { return now; }
  long utcOffsetSeconds() override { return 7200; }
  void showMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    if (onMessage) onMessage();
    messages.push_back({std::string(caption), std::string(text), icon});
  }
  std::optional<std::string> readWholeFile(const std::filesystem::path&) override { return std::nullopt; }
  WriteStatus writeWholeFile(const std::filesystem::path&, std::string_view) override {
    return WriteStatus::CannotCreate;
  }
  bool appendShared(const std::filesystem::path& path, std::string_view bytes) override {
    if (!appendSucceeds) return false;
    appended.push_back(path.string() + ": " + std::string(bytes));
    return true;
  }
  std::string commandLine() override { return command; }
  std::optional<std::string> osVersionValue(std::string_view name) override {
    auto it = osValues.find(name);
    if (it == osValues.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> computerName() override { return computer; }
  std::optional<std::string> userName() override { return user; }
  std::optional<std::string> environment(std::string_view name) override {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> storedSetting(std::string_view) override { return std::nullopt; }
  bool storeSetting(std::string_view, std::string_view) override { return false; }
  void endThreadDialogs() override { ++dialogsEnded; }
  [[noreturn]] void exitProcess(int code) override { throw ProcessEnded{code}; }

 private:
  System* previous_;
};

}  // namespace pervedra
