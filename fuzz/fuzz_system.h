#pragma once
// The System a fuzz target runs the core against: a fixed clock, files held
// in memory, messages kept instead of shown. Nothing reaches the disk, the
// clock or the screen, so every run of an input does exactly the same.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/quiet_system.h"

namespace pervedra::fuzzing {

class FuzzSystem final : public QuietSystem {
 public:
  std::vector<std::string> messages;

  void showMessage(std::string_view, std::string_view text, MessageIcon) override {
    messages.emplace_back(text);
  }
  std::string commandLine() override { return "fuzz"; }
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
