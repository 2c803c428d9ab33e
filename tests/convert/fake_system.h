#pragma once
// A System for the conversion tests: a fixed clock, files held in memory,
// and the messages recorded instead of shown. Installed for its lifetime.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/quiet_system.h"

namespace pervedra::testing {

struct Message {
  std::string caption, text;  // UTF-8
  MessageIcon icon;
  bool question = false;  // asked with Yes and No
};

class FakeSystem final : public QuietSystem {
 public:
  // What writeWholeFile answers; anything but Written leaves `files` unchanged.
  WriteStatus writeStatus = WriteStatus::Written;
  // Output streams take this many bytes, then every write fails (a full disk).
  std::size_t streamRoom = static_cast<std::size_t>(-1);
  // The largest single write an output stream was given.
  std::size_t largestWrite = 0;
  std::vector<Message> messages;
  int clockReads = 0;
  // Calls of an output stream's overwrite.
  int overwrites = 0;

  DateTime localTime() override {
    ++clockReads;
    return QuietSystem::localTime();
  }
  void showMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    messages.push_back({std::string(caption), std::string(text), icon});
  }
  // What the user answers to a question.
  bool answerYes = false;
  bool askYesNo(std::string_view caption, std::string_view text, MessageIcon icon) override {
    messages.push_back({std::string(caption), std::string(text), icon, true});
    return answerYes;
  }
  WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) override {
    if (writeStatus == WriteStatus::Written) QuietSystem::writeWholeFile(path, bytes);
    return writeStatus;
  }
  std::string commandLine() override { return "pervedra-tests"; }
  std::unique_ptr<OutputFile> beginOutputFile(const std::filesystem::path& path) override {
    return std::make_unique<LimitedFile>(*this, QuietSystem::beginOutputFile(path));
  }

 private:
  // The in-memory stream, with the room and the writes above.
  class LimitedFile final : public OutputFile {
   public:
    LimitedFile(FakeSystem& system, std::unique_ptr<OutputFile> file) : system_(system), file_(std::move(file)) {}
    bool write(std::string_view bytes) override {
      system_.largestWrite = std::max(system_.largestWrite, bytes.size());
      if (bytes.size() > system_.streamRoom - written_) {
        file_->abandon();
        return false;
      }
      written_ += bytes.size();
      return file_->write(bytes);
    }
    bool overwrite(std::uint64_t offset, std::string_view bytes) override {
      ++system_.overwrites;
      return file_->overwrite(offset, bytes);
    }
    WriteStatus commit() override { return file_->commit(); }
    void abandon() override { file_->abandon(); }
    WriteStatus status() const override { return file_->status(); }

   private:
    FakeSystem& system_;
    std::unique_ptr<OutputFile> file_;
    std::size_t written_ = 0;
  };
};

}  // namespace pervedra::testing
