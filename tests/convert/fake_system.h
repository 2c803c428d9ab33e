#pragma once
// A System for the conversion tests: a fixed clock, files held in memory,
// and the messages recorded instead of shown. Installed for its lifetime.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/quiet_system.h"

namespace pervedra::testing {

struct Message {
  std::string caption, text;  // UTF-8
  MessageIcon icon;
};

class FakeSystem final : public QuietSystem {
 public:
  // What writeWholeFile answers; anything but Written leaves `files` unchanged.
  WriteStatus writeStatus = WriteStatus::Written;
  std::vector<Message> messages;
  int clockReads = 0;

  DateTime localTime() override {
    ++clockReads;
    return QuietSystem::localTime();
  }
  void showMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    messages.push_back({std::string(caption), std::string(text), icon});
  }
  WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) override {
    if (writeStatus == WriteStatus::Written) QuietSystem::writeWholeFile(path, bytes);
    return writeStatus;
  }
  std::string commandLine() override { return "pervedra-tests"; }
};

}  // namespace pervedra::testing
