#pragma once
// The common ground of the Systems that tests, fuzz targets and benchmarks
// run the core against: installed for the life of the object, a fixed clock
// (14 December 2026, 13:59:17.042), a fixed offset from UTC, files and
// settings and environment held in memory, and nothing shown, read from the machine or ended. A subclass
// overrides only what it records or answers differently. An output file is
// collected in memory and handed to writeWholeFile when committed, so a
// subclass that answers writeWholeFile answers for streams too.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/stamp_time.h"
#include "platform/output_file.h"
#include "platform/system.h"

namespace pervedra {

class QuietSystem : public System {
 public:
  // Starts with no time stamp used, as a new process does, so that the fixed
  // clock gives every test the same identifiers.
  explicit QuietSystem(long utcOffset = 2 * 3600) : offsetSeconds(utcOffset), previous_(installSystem(this)) {
    forgetStampTimes();
  }
  ~QuietSystem() override { installSystem(previous_); }
  QuietSystem(const QuietSystem&) = delete;
  QuietSystem& operator=(const QuietSystem&) = delete;

  DateTime now{Date{2026, 12, 14}, 13, 59, 17, 42};
  long offsetSeconds;
  std::map<std::filesystem::path, std::string> files;
  std::map<std::string, std::string, std::less<>> settings;
  std::map<std::string, std::string, std::less<>> environmentValues;

  DateTime localTime() override { return now; }
  long utcOffsetSeconds() override { return offsetSeconds; }
  void showMessage(std::string_view, std::string_view, MessageIcon) override {}
  std::optional<std::string> readWholeFile(const std::filesystem::path& path) override {
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) override {
    files[path] = std::string(bytes);
    return WriteStatus::Written;
  }
  std::unique_ptr<OutputFile> beginOutputFile(const std::filesystem::path& path) override {
    return std::make_unique<MemoryFile>(*this, path);
  }
  void removePendingOutput() override {}
  bool appendShared(const std::filesystem::path& path, std::string_view bytes) override {
    files[path].append(bytes);
    return true;
  }
  std::string commandLine() override { return {}; }
  std::optional<std::string> osVersionValue(std::string_view) override { return std::nullopt; }
  std::optional<std::string> computerName() override { return std::nullopt; }
  std::optional<std::string> userName() override { return std::nullopt; }
  std::optional<std::string> environment(std::string_view name) override {
    auto found = environmentValues.find(name);
    if (found == environmentValues.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> storedSetting(std::string_view name) override {
    auto found = settings.find(name);
    if (found == settings.end()) return std::nullopt;
    return found->second;
  }
  bool storeSetting(std::string_view name, std::string_view value) override {
    settings.insert_or_assign(std::string(name), std::string(value));
    return true;
  }
  void endThreadDialogs() override {}
  [[noreturn]] void exitProcess(int code) override { std::exit(code); }

 private:
  class MemoryFile final : public OutputFile {
   public:
    MemoryFile(System& system, std::filesystem::path path) : system_(system), path_(std::move(path)) {}
    bool write(std::string_view bytes) override {
      if (status_ == WriteStatus::Written) bytes_.append(bytes);
      return status_ == WriteStatus::Written;
    }
    bool overwrite(std::uint64_t offset, std::string_view bytes) override {
      if (status_ != WriteStatus::Written) return false;
      if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset) {
        status_ = WriteStatus::Incomplete;  // beyond what was written: a caller's fault a test must see
        return false;
      }
      bytes_.replace(offset, bytes.size(), bytes);
      return true;
    }
    WriteStatus commit() override {
      if (status_ == WriteStatus::Written) status_ = system_.writeWholeFile(path_, bytes_);
      bytes_.clear();
      return status_;
    }
    void abandon() override { status_ = WriteStatus::Incomplete; }
    WriteStatus status() const override { return status_; }

   private:
    System& system_;
    std::filesystem::path path_;
    std::string bytes_;
    WriteStatus status_ = WriteStatus::Written;
  };

  System* previous_;
};

}  // namespace pervedra
