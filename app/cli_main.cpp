// pervedra-cli [--format=FORMAT] [--salary] [--check] [--] FILE...: converts
// each payment file as the dialog's convert button would (--salary: as
// salaries), with the messages on the console instead of in message boxes,
// and what the bank check finds as compiler-style lines on standard error,
// each as it is found. --check runs the bank check alone, nothing written.
// Every path and finding reaches the terminal with its control bytes
// escaped (terminalText): a file name is the user's, or anyone's who could
// name a file the user converts.
//
// Exit codes: 0 when every file was converted (checked) clean, 3 when every
// file was written (checked) but the bank will refuse some, 4 when the
// findings are cautions only, 2 when any file got a warning (or the command
// line was wrong), 1 after a run-time error (the error handler ends the
// process). 2 and 1 win over 3 and 4, 3 over 4.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/library_search_win.h"
#endif

#include "convert/finding_text.h"
#include "convert/message_format.h"
#include "convert/mokesis2sepa.h"
#include "errors/frame.h"
#include "errors/handler.h"
#include "platform/system.h"
#include "value/path_text.h"
#include "value/terminal_text.h"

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
    "Usage: pervedra-cli [--format=FORMAT] [--salary] [--check] [--] FILE...\n"
    "Converts each LITAS-ESIS payment file (*.mokesis) into a SEPA credit-transfer\n"
    "XML file next to it (same name, extension xml). What the bank will refuse is\n"
    "listed on standard error as FILE:LINE:FIELD: text (FILE:0:0: text for the\n"
    "file as a whole, FILE:LINE:0: text for a whole line), what the bank takes but\n"
    "is probably not what was meant as FILE:LINE:FIELD: \xC4\xAF" "sp\xC4\x97jimas: text;\n"
    "the file is written all the same.\n"
    "\n"
    "  --format=FORMAT  the message to write (also --format FORMAT):\n"
    "                   pain.001.001.03  ISO 20022, 2009 (the default)\n"
    "                   pain.001.001.09  ISO 20022, 2019, for banks that no\n"
    "                                    longer take the 2009 message\n"
    "                   03 and 09 are short for them\n"
    "  --salary         a payroll: the payments go as salaries (category purpose\n"
    "                   SALA), one block per payer and date, which the bank books\n"
    "                   as one sum\n"
    "  --check          only check the files for what the bank will refuse in\n"
    "                   that format; write nothing\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "  --               ends the options: every later argument is a FILE, even\n"
    "                   one that starts with a dash\n"
    "\n"
    "Exit status: 0 when every file was converted (checked) clean, 3 when every\n"
    "file was written (checked) but the bank will refuse some, 4 when there were\n"
    "cautions only, 2 when any file was not (no such payment file, write failed),\n"
    "1 after an unexpected error (reported in Klaidos.log).\n"
    "\n"
    "Control characters in a file name are shown escaped (\\x1b, \\n, \\t).\n";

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
// With several files on one command line a warning must say which file it
// is about, so it starts with the path as given ("FILE: text"). There are
// no dialogs to end.
class ConsoleSystem final : public System {
 public:
  explicit ConsoleSystem(System& platform) : platform_(platform) {}

  // The file that the next warnings are about; a blank path names none (its
  // warning says that no file was given).
  void setFile(const std::filesystem::path& file) {
    const std::string given = pathUtf8(file);
    file_ = given.find_first_not_of(' ') == std::string::npos ? std::string() : terminalText(given);
  }

  std::string shownPath(const std::filesystem::path& path) override { return terminalText(pathUtf8(path)); }

  void showMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    std::string line;
    if (icon == MessageIcon::Error) line.append(caption).append(": ");
    if (icon == MessageIcon::Warning && !file_.empty()) line.append(file_).append(": ");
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
  std::optional<std::string> storedSetting(std::string_view name) override { return platform_.storedSetting(name); }
  bool storeSetting(std::string_view name, std::string_view value) override {
    return platform_.storeSetting(name, value);
  }
  [[noreturn]] void exitProcess(int code) override {
    platform_.exitProcess(code);
    std::_Exit(code);  // not reached; the compiler cannot see through the virtual call
  }

 private:
  System& platform_;
  std::string file_;
};

// Prints every finding of one file on standard error in the compiler form
// as it is found, through a small buffer: a file with millions of findings
// never has them all in memory at once. Remembers which kinds it saw.
class ConsoleFindings final : public FindingSink {
 public:
  explicit ConsoleFindings(const std::filesystem::path& file) : file_(terminalText(pathUtf8(file))) {}
  ~ConsoleFindings() { flush(); }
  ConsoleFindings(const ConsoleFindings&) = delete;
  ConsoleFindings& operator=(const ConsoleFindings&) = delete;

  void take(const Finding& finding) override {
    (finding.kind == FindingKind::Refusal ? refusals_ : cautions_) = true;
    // The texts are the program's own today; a text that quotes a field of
    // the file must not reach the terminal raw either. The path is escaped
    // already, and escaping leaves escaped text as it is.
    buffer_.append(terminalText(compilerLine(file_, finding))).push_back('\n');
    if (buffer_.size() >= kBufferSize) flush();
  }
  void finished() override { flush(); }
  void flush() {
    if (!buffer_.empty()) writeConsole(stderr, buffer_);
    buffer_.clear();
  }
  bool refusals() const { return refusals_; }
  bool cautions() const { return cautions_; }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  std::string file_, buffer_;
  bool refusals_ = false, cautions_ = false;
};

// What the command line asks for.
struct Request {
  enum class Action { Convert, Check, Help, Version, Refuse } action = Action::Convert;
  const MessageFormat* format = &kPain001v03;
  PaymentForm form = PaymentForm::Ordinary;
  std::vector<std::filesystem::path> files;
  std::string refusal;  // why the command line is refused, for Refuse
};

// "pain.001.001.03 (03), pain.001.001.09 (09)": the accepted values, from the formats themselves.
std::string acceptedFormats() {
  std::string text;
  for (const MessageFormat* format : messageFormats()) {
    if (!text.empty()) text.append(", ");
    text.append(format->name).append(" (").append(format->shortName).append(")");
  }
  return text;
}

Request answer(Request::Action action, std::string refusal = {}) {
  Request request;
  request.action = action;
  request.refusal = std::move(refusal);
  return request;
}

// Reads the arguments left to right: --help and --version answer at once, a
// wrong option or format refuses the whole command line, anything else not
// starting with "--" is a file, and so is every argument after "--" (a file
// named "--format=09.mokesis" is converted as `-- --format=09.mokesis`). A
// later --format replaces an earlier one. The refusals quote what was given,
// escaped for the terminal.
Request readArguments(const std::vector<std::filesystem::path>& arguments) {
  Request request;
  constexpr std::string_view kFormatOption = "--format", kFormatPrefix = "--format=", kEndOfOptions = "--";
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string argument = pathUtf8(arguments[i]);
    if (optionsEnded || !argument.starts_with("--")) {
      request.files.push_back(arguments[i]);
      continue;
    }
    if (argument == kEndOfOptions) {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help") return answer(Request::Action::Help);
    if (argument == "--version") return answer(Request::Action::Version);
    if (argument == "--check") {
      request.action = Request::Action::Check;
      continue;
    }
    if (argument == "--salary") {
      request.form = PaymentForm::Salary;
      continue;
    }
    std::string value;
    if (argument.starts_with(kFormatPrefix)) {
      value = argument.substr(kFormatPrefix.size());
    } else if (argument == kFormatOption && i + 1 < arguments.size()) {
      value = pathUtf8(arguments[++i]);
    } else if (argument == kFormatOption) {
      return answer(Request::Action::Refuse, "--format needs a value: " + acceptedFormats());
    } else {
      return answer(Request::Action::Refuse,
                    "unknown option \"" + terminalText(argument) +
                        "\"; the options are --format, --salary, --check, --help and --version"
                        " (-- before a FILE whose name starts with --)");
    }
    request.format = findMessageFormat(value);
    if (!request.format)
      return answer(Request::Action::Refuse,
                    "unknown format \"" + terminalText(value) + "\"; FORMAT is one of " + acceptedFormats());
  }
  return request;
}

int MAIN(const ProgramArguments& arguments, ConsoleSystem& console) {
  bool allDone = true, anyRefusals = false, anyCautions = false;
  Frame frame(Here::current(), "MAIN", {arguments}, {allDone, anyRefusals, anyCautions});
  const Request request = readArguments(arguments.items);
  switch (request.action) {
    case Request::Action::Help:
      writeConsole(stdout, kUsage);
      return 0;
    case Request::Action::Version:
      writeConsole(stdout, "pervedra-cli " PERVEDRA_VERSION "\n");
      return 0;
    case Request::Action::Refuse:
      writeConsole(stderr, "pervedra-cli: " + request.refusal + "\n");
      return 2;
    case Request::Action::Convert:
    case Request::Action::Check:
      break;
  }
  if (request.files.empty()) {
    writeConsole(stderr, kUsage);
    return 2;
  }
  frame.local(*request.format);
  const bool checkOnly = request.action == Request::Action::Check;
  for (const std::filesystem::path& file : request.files) {
    console.setFile(file);
    // The findings come as the check finds them, before the file is
    // written; the console then confirms the written file. The bank check
    // of a salary file has the same rules as any other.
    ConsoleFindings findings(file);
    const bool done = checkOnly ? checkPaymentFile(file, *request.format, findings)
                                : MOKESIS2SEPA(file, *request.format, &findings, request.form).confirmed;
    allDone = allDone && done;
    anyRefusals = anyRefusals || findings.refusals();
    anyCautions = anyCautions || findings.cautions();
  }
  return !allDone ? 2 : anyRefusals ? 3 : anyCautions ? 4 : 0;
}

template <class Char>
int run(int argc, Char** argv) {
  ERRORSYS();
  ConsoleSystem console(currentSystem());
  installSystem(&console);
  ProgramArguments arguments;
  for (int i = 1; i < argc; ++i) arguments.items.emplace_back(argv[i]);
  const int code = MAIN(arguments, console);
  installSystem(nullptr);
  return code;
}

}  // namespace
}  // namespace pervedra

#ifdef _WIN32
// wmain: the arguments arrive as UTF-16, so any file name reaches the file system unchanged.
int wmain(int argc, wchar_t** argv) {
  pervedra::native::loadLibrariesFromSystemFolderOnly();
  return pervedra::run(argc, argv);
}
#else
int main(int argc, char** argv) { return pervedra::run(argc, argv); }
#endif
