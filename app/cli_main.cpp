// pervedra-cli FILE...: converts each payment file as the dialog's convert
// button would, with the messages on the console instead of in message boxes.
//
// Exit codes: 0 when every file was converted, 2 when any file got a warning
// (or the command line was wrong), 1 after a run-time error (the error
// handler ends the process).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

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
  for (std::size_t i = 0; i < arguments.items.size() && !out.full(); ++i) {
    if (i > 0) out.append(", ");
    writeValueText(out, arguments.items[i]);
  }
}

namespace {

constexpr std::string_view kUsage =
    "Usage: pervedra-cli FILE...\n"
    "Converts each LITAS-ESIS payment file (*.mokesis) into a pain.001.001.03\n"
    "SEPA credit-transfer XML file next to it (same name, extension xml).\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 when every file was converted, 2 when any was not,\n"
    "1 after an unexpected error (reported in Klaidos.log).\n";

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

int MAIN(const ProgramArguments& arguments) {
  bool allConverted = true;
  Frame frame(Here::current(), "MAIN", {arguments}, {allConverted});
  if (arguments.items.empty()) {
    writeConsole(stderr, kUsage);
    return 2;
  }
  for (const std::filesystem::path& argument : arguments.items) {
    if (argument == "--help") {
      writeConsole(stdout, kUsage);
      return 0;
    }
    if (argument == "--version") {
      writeConsole(stdout, "pervedra-cli " PERVEDRA_VERSION "\n");
      return 0;
    }
  }
  for (const std::filesystem::path& file : arguments.items) {
    if (!MOKESIS2SEPA(file)) allConverted = false;
  }
  return allConverted ? 0 : 2;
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
