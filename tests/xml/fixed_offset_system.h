/*
 * Lets a test choose the UTC offset that formatting sees, and turns use of the other services
 * overridden here into a test failure. The offset goes to the base class on construction and can
 * be changed later. The overrides go through one helper that records the failure and hands back a
 * default value, so the test runs on; only ending the process is handled apart.
 */
#pragma once
// A System whose only real service is a fixed offset from UTC, installed for
// the life of the object; every other service fails the test if used, since
// formatting values must not touch them.

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/quiet_system.h"

namespace pervedra {

class FixedOffsetSystem final : public QuietSystem {
 public:
  explicit FixedOffsetSystem(long offsetSeconds) : QuietSystem(offsetSeconds) {}

  // Changes the base class's own field, so one object can serve several offsets in turn.
  void setOffset(long seconds) { offsetSeconds = seconds; }

  DateTime localTime() override { return unused<DateTime>("localTime"); }
  void showMessage(std::string_view, std::string_view, MessageIcon) override { unused<int>("showMessage"); }
  std::optional<std::string> readWholeFile(const std::filesystem::path&) override {
    return unused<std::optional<std::string>>("readWholeFile");
  }
  WriteStatus writeWholeFile(const std::filesystem::path&, std::string_view) override {
    return unused<WriteStatus>("writeWholeFile");
  }
  bool appendShared(const std::filesystem::path&, std::string_view) override { return unused<bool>("appendShared"); }
  std::string commandLine() override { return unused<std::string>("commandLine"); }
  std::optional<std::string> osVersionValue(std::string_view) override {
    return unused<std::optional<std::string>>("osVersionValue");
  }
  std::optional<std::string> computerName() override { return unused<std::optional<std::string>>("computerName"); }
  std::optional<std::string> userName() override { return unused<std::optional<std::string>>("userName"); }
  std::optional<std::string> environment(std::string_view) override {
    return unused<std::optional<std::string>>("environment");
  }
  std::optional<std::string> storedSetting(std::string_view) override {
    return unused<std::optional<std::string>>("storedSetting");
  }
  bool storeSetting(std::string_view, std::string_view) override { return unused<bool>("storeSetting"); }
  void endThreadDialogs() override { unused<int>("endThreadDialogs"); }
  // A [[noreturn]] function may not come back to its caller, so after recording the failure it
  // aborts the whole test program.
  [[noreturn]] void exitProcess(int) override {
    ADD_FAILURE() << "exitProcess called";
    std::abort();
  }

 private:
  // ADD_FAILURE does not end the test, so a value must still be returned: false for bool, an empty
  // optional for the lookups. Overrides returning void ask for an int and drop it, since T{} needs
  // a type that has a value.
  template <class T>
  T unused(const char* service) {
    ADD_FAILURE() << "unexpected use of System::" << service;
    return T{};
  }
};

}  // namespace pervedra
