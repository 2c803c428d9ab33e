// errors_probe MODE [TEXT]: a small program with the shape of the real one
// (ERRORSYS, then MAIN calling framed routines) that fails on request, so
// that tests can run the whole failure path in a real process. MODE:
//   error   an argument error raised in FAILING
//   throw   a std::runtime_error that nothing catches
//   oom     a std::bad_alloc that nothing catches
//   abort   std::abort(), as the C library does on a corrupted heap
//   segv    a write to an unmapped address in FAILING
//   deep    endless recursion until the stack overflows
//   spoiled a write to an unmapped address in FAILING, while CONVERT holds a
//           value spoiled as a wild write would leave it: reading it for the
//           report faults a second time
//   nested  an error raised while the report of a first one is built
//   zerodiv a division by zero, settled as 0: the program goes on
// The failing lines carry a "probe:" comment, so tests know where to look.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "errors/frame.h"
#include "errors/handler.h"
#include "errors/raise.h"
#include "platform/system.h"

namespace pervedra {

// A value whose text raises an error the first time a report writes it.
struct Poison {
  mutable int raises = 1;
};
void writeValueText(ValueTextWriter& out, const Poison& poison) {
  if (poison.raises-- > 0) {
    ErrorRecord record;
    record.GENCODE = EG_DATATYPE;
    record.SUBCODE = 4242;
    raiseError(record);
  }
  out.append("poison");
}

// A value whose text faults: it points where nothing is mapped.
struct Spoiled {
  const std::string* text;
};
void writeValueText(ValueTextWriter& out, const Spoiled& spoiled) { writeValueText(out, *spoiled.text); }

// MAIN's arguments as the programs show theirs: the command line as it was
// given, which the report's "EXE failas:" line shows anyway, unmasked.
struct CommandArgument {
  const std::string* text;
};
void writeValueText(ValueTextWriter& out, const CommandArgument& argument) { writeOwnText(out, *argument.text); }

namespace {

// The error message on standard error, as pervedra-cli shows it.
class ConsoleSystem final : public System {
 public:
  explicit ConsoleSystem(System& platform) : p_(platform) {}
  void showMessage(std::string_view caption, std::string_view text, MessageIcon) override {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
  }
  void endThreadDialogs() override {}
  DateTime localTime() override { return p_.localTime(); }
  long utcOffsetSeconds() override { return p_.utcOffsetSeconds(); }
  std::optional<std::string> readWholeFile(const std::filesystem::path& f) override { return p_.readWholeFile(f); }
  WriteStatus writeWholeFile(const std::filesystem::path& f, std::string_view b) override {
    return p_.writeWholeFile(f, b);
  }
  bool appendShared(const std::filesystem::path& f, std::string_view b) override { return p_.appendShared(f, b); }
  std::string commandLine() override { return p_.commandLine(); }
  std::optional<std::string> osVersionValue(std::string_view n) override { return p_.osVersionValue(n); }
  std::optional<std::string> computerName() override { return p_.computerName(); }
  std::optional<std::string> userName() override { return p_.userName(); }
  std::optional<std::string> environment(std::string_view n) override { return p_.environment(n); }
  std::optional<std::string> storedSetting(std::string_view n) override { return p_.storedSetting(n); }
  bool storeSetting(std::string_view n, std::string_view v) override { return p_.storeSetting(n, v); }
  [[noreturn]] void exitProcess(int code) override {
    p_.exitProcess(code);
    std::abort();  // not reached: the call through System& hides its noreturn
  }

 private:
  System& p_;
};

int failing(const std::string& mode, Here here = Here::current()) {
  int result = 0;
  Frame frame(here, "FAILING", {mode}, {result});  // probe:frame
  if (mode == "error") {
    ErrorRecord record;
    record.GENCODE = EG_ARG;
    record.SUBCODE = 1081;
    record.OPERATION = "+";
    record.ARGS = std::vector<Value>{std::string("abc"), Missing{}};
    raiseError(record);  // probe:error
  }
  if (mode == "segv" || mode == "spoiled") {
    // Not null, which the sanitizers would catch before the fault: the first
    // page is never mapped either.
    volatile std::uintptr_t nowhere = 16;
    frame.at(); *reinterpret_cast<int*>(nowhere) = 1;  // probe:segv
  }
  if (mode == "throw") throw std::runtime_error("probe failure");
  if (mode == "oom") throw std::bad_alloc();
  if (mode == "abort") std::abort();
  if (mode == "zerodiv") {
    ErrorRecord record;
    record.GENCODE = EG_ZERODIV;
    record.OPERATION = "/";
    record.CANSUBSTITUTE = true;
    Value quotient = raiseError(record);
    std::printf("quotient %s\n", valueText(quotient).c_str());
  }
  if (mode == "nested") {
    const Poison poison;
    frame.local(poison);
    ErrorRecord record;
    record.GENCODE = EG_ARG;
    raiseError(record);
  }
  return result;
}

volatile int gBottom = -1;  // never reached; keeps the compiler from seeing an endless loop

int deep(int depth, Here here = Here::current()) {
  volatile char room[256] = {};
  Frame frame(here, "DEEP", {depth});
  if (depth == gBottom) return 0;
  return deep(depth + 1) + room[depth % 256];
}

int convert(const std::string& mode, const std::string& text, Here here = Here::current()) {
  const int size = static_cast<int>(text.size());
  Frame frame(here, "CONVERT", {mode, text}, {size});
  // Not null, which the sanitizers would catch before the fault.
  const Spoiled spoiled{reinterpret_cast<const std::string*>(std::uintptr_t{16})};
  if (mode == "spoiled") frame.local(spoiled);
  if (mode == "deep") return deep(1);
  return failing(mode);
}

int MAIN(const std::string& mode, const std::string& text) {
  const CommandArgument shownMode{&mode}, shownText{&text};
  Frame frame(Here::current(), "MAIN", {shownMode, shownText});
  return convert(mode, text);
}

}  // namespace
}  // namespace pervedra

int main(int argc, char** argv) {
  pervedra::ERRORSYS();
  pervedra::ConsoleSystem console(pervedra::currentSystem());
  pervedra::installSystem(&console);
  return pervedra::MAIN(argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "");
}
