// pervedra-cli FILE...: converts each payment file as the dialog's convert
// button would, with the messages on the console instead of in message boxes,
// and what the bank will refuse as compiler-style lines on standard error.
// pervedra-cli --check FILE...: the bank check alone, nothing written.
//
// Exit codes: 0 when every file was converted (checked) clean, 3 when every
// file was written (checked) but some had findings, 2 when any file got a
// warning (or the command line was wrong), 1 after a run-time error (the
// error handler ends the process). 2 and 1 win over 3.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "convert/finding_text.h"
#include "convert/mokesis2sepa.h"
#include "errors/frame.h"
#include "errors/handler.h"
#include "platform/system.h"

namespace pervedra {

// The command-line arguments of MAIN, shown in a report as its arguments.
struct ProgramArguments {
  std::vector<std::filesystem::path> items;
};

void writeValueText(ValueTextWriter& out, const ProgramArguments& arguments) {
  for (std::size_t i = 0; i < arguments.items.size(); ++i) {
    if (i > 0) out.append(", ");
    writeValueText(out, arguments.items[i]);
  }
}

namespace {

constexpr std::string_view kUsage =
    "Usage: pervedra-cli [--check] FILE...\n"
    "Converts each LITAS-ESIS payment file (*.mokesis) into a pain.001.001.03\n"
    "SEPA credit-transfer XML file next to it (same name, extension xml).\n"
    "What the bank will refuse is listed on standard error as FILE:LINE:FIELD: text\n"
    "(FILE:0:0: text for the file as a whole); the file is written all the same.\n"
    "\n"
    "  --check    only check the files for what the bank will refuse; write nothing\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 when every file was converted (checked) clean, 3 when every\n"
    "file was written (checked) but the bank will refuse some, 2 when any file\n"
    "was not (no such payment file, write failed), 1 after an unexpected error\n"
    "(reported in Klaidos.log).\n";

// Writes UTF-8 text to standard output or standard error. A Windows console
// gets it as UTF-16, so Lithuanian letters show whatever its code page; a
// pipe or a file gets the UTF-8 bytes.
void writeConsole(std::FILE* stream, std::string_view utf8) {
  std::fflush(stream);
#ifdef _WIN32
  HANDLE handle = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
#endif
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

// The platform's services with the message boxes on the console: the
// confirmation on standard output, warnings and errors on standard error.
// There are no dialogs to end.
class ConsoleSystem final : public System {
 public:
  explicit ConsoleSystem(System& platform) : platform_(platform) {}

  void showMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    std::string line;
    if (icon == MessageIcon::Error) line.append(caption).append(": ");
    line.append(text).push_back('\n');
    writeConsole(icon == MessageIcon::Information ? stdout : stderr, line);
  }
  void endThreadDialogs() override {}

  DateTime localTime() override { return platform_.localTime(); }
  long utcOffsetSeconds() override { return platform_.utcOffsetSeconds(); }
  std::optional<std::string> readWholeFile(const std::filesystem::path& path) override {
    return platform_.readWholeFile(path);
  }
  WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) override {
    return platform_.writeWholeFile(path, bytes);
  }
  bool appendShared(const std::filesystem::path& path, std::string_view bytes) override {
    return platform_.appendShared(path, bytes);
  }
  std::string commandLine() override { return platform_.commandLine(); }
  std::optional<std::string> osVersionValue(std::string_view name) override { return platform_.osVersionValue(name); }
  std::optional<std::string> computerName() override { return platform_.computerName(); }
  std::optional<std::string> userName() override { return platform_.userName(); }
  std::optional<std::string> environment(std::string_view name) override { return platform_.environment(name); }
  [[noreturn]] void exitProcess(int code) override {
    platform_.exitProcess(code);
    std::_Exit(code);  // not reached; the compiler cannot see through the virtual call
  }

 private:
  System& platform_;
};

// The path as the user gave it, in UTF-8 straight from the system's own form.
std::string pathUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Every finding of `file`, one a line, in the compiler form.
void printFindings(const std::filesystem::path& file, const std::vector<Finding>& findings) {
  std::string lines;
  for (const Finding& finding : findings) lines.append(compilerLine(pathUtf8(file), finding)).push_back('\n');
  if (!lines.empty()) writeConsole(stderr, lines);
}

int MAIN(const ProgramArguments& arguments) {
  bool allDone = true, anyFindings = false, checkOnly = false;
  std::vector<Finding> findings;
  Frame frame(Here::current(), "MAIN", {arguments}, {allDone, anyFindings, checkOnly, findings});
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& argument : arguments.items) {
    if (argument == "--help") {
      writeConsole(stdout, kUsage);
      return 0;
    }
    if (argument == "--version") {
      writeConsole(stdout, "pervedra-cli " PERVEDRA_VERSION "\n");
      return 0;
    }
    if (argument == "--check") {
      checkOnly = true;
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) {
    writeConsole(stderr, kUsage);
    return 2;
  }
  for (const std::filesystem::path& file : files) {
    findings.clear();
    // The console confirms a written file and lists the findings after it.
    const bool done = checkOnly ? checkPaymentFile(file, findings) : MOKESIS2SEPA(file, &findings);
    printFindings(file, findings);
    allDone = allDone && done;
    anyFindings = anyFindings || !findings.empty();
  }
  return !allDone ? 2 : anyFindings ? 3 : 0;
}

template <class Char>
int run(int argc, Char** argv) {
  ERRORSYS();
  ConsoleSystem console(currentSystem());
  installSystem(&console);
  ProgramArguments arguments;
  for (int i = 1; i < argc; ++i) arguments.items.emplace_back(argv[i]);
  const int code = MAIN(arguments);
  installSystem(nullptr);
  return code;
}

}  // namespace
}  // namespace pervedra

#ifdef _WIN32
// wmain: the arguments arrive as UTF-16, so any file name reaches the file system unchanged.
int wmain(int argc, wchar_t** argv) { return pervedra::run(argc, argv); }
#else
int main(int argc, char** argv) { return pervedra::run(argc, argv); }
#endif
