/*
 * Builds the text of an error report, in a growing string or a fixed buffer. GETERRORDESC views an
 * error record as a ReportHead, then puts the head, the stack and the system section into one
 * string in that order. The head and stack writers take any TextSink and give each value a
 * ValueTextWriter of its own, while systemSection returns a string. The stack is read from the
 * live chain of frames, so a report has to be made before the failing routines are left.
 */
#include "errors/report.h"

#include <charconv>

#include "errors/frame.h"
#include "errors/gencode.h"
#include "platform/system.h"

namespace pervedra {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Two steps are needed because # turns its argument into text unexpanded: the outer macro first
// expands __GNUC__ to, say, 12, and the inner one then makes "12" instead of "__GNUC__".
#define PERVEDRA_STRINGIFY2(x) #x
#define PERVEDRA_STRINGIFY(x) PERVEDRA_STRINGIFY2(x)

#if defined(_LIBCPP_VERSION)
#define PERVEDRA_LIBRARY "libc++"
#elif defined(__GLIBCXX__)
#define PERVEDRA_LIBRARY "libstdc++"
#elif defined(_MSC_VER)
#define PERVEDRA_LIBRARY "MSVC STL"
#else
#define PERVEDRA_LIBRARY "C++ library"
#endif

#if defined(__clang__)
// Clang is tested first because it can define __GNUC__ too and would then be reported as GCC.
#define PERVEDRA_COMPILER \
  "Clang " PERVEDRA_STRINGIFY(__clang_major__) "." PERVEDRA_STRINGIFY(__clang_minor__) "." PERVEDRA_STRINGIFY(__clang_patchlevel__)
#elif defined(__GNUC__)
#define PERVEDRA_COMPILER \
  "GCC " PERVEDRA_STRINGIFY(__GNUC__) "." PERVEDRA_STRINGIFY(__GNUC_MINOR__) "." PERVEDRA_STRINGIFY(__GNUC_PATCHLEVEL__)
#elif defined(_MSC_VER)
#define PERVEDRA_COMPILER "MSVC " PERVEDRA_STRINGIFY(_MSC_VER)
#else
#define PERVEDRA_COMPILER "C++"
#endif

// The library the program is built on, the compiler that built it, and when.
constexpr std::string_view kRuntimeLibrary = PERVEDRA_LIBRARY ": " PERVEDRA_COMPILER ", " __DATE__ " " __TIME__;

// Empty as the report counts it: nothing but blanks, tabs and line breaks.
bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// to_chars writes no ending zero, so the length comes from the pointer it returns. The longest
// number, a sign and 19 digits, fits the 24 characters.
void putNumber(TextSink& out, long long n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Fills up in front to `width` but does not shorten: 7 with width 3 and '0' gives "007", while
// 12345 with width 4 stays whole.
void putPadded(TextSink& out, int n, int width, char pad) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  for (auto len = end - digits; len < width; ++len) out.append(pad);
  out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void putTimeStamp(TextSink& out, const DateTime& t) {
  putPadded(out, t.date.year, 4, '0');
  out.append('-');
  putPadded(out, t.date.month, 2, '0');
  out.append('-');
  putPadded(out, t.date.day, 2, '0');
  out.append(' ');
  putPadded(out, t.hour, 2, '0');
  out.append(':');
  putPadded(out, t.minute, 2, '0');
  out.append(':');
  putPadded(out, t.second, 2, '0');
  out.append('.');
  putPadded(out, t.millisecond, 3, '0');
}

void putLine(TextSink& out, std::string_view label, std::string_view text) {
  out.append(label);
  out.append(text);
  out.append(kLineEnd);
}

// A writer per value gives each one the full byte limit and its own search for repeated
// containers. finish() has to be called here, since the destructor adds neither the "..." mark nor
// the REPEATS wrapper.
void putValue(TextSink& out, const FrameValue& value, ValueTextWriter::Limits limits) {
  ValueTextWriter writer(out, limits);
  value.write(writer);
  writer.finish();
}

// "    NAME(LINE)", blanks to 32 characters (at least one), "(" arguments ")",
// then ", " and each further value.
void putFrame(TextSink& out, const Frame& frame, ValueTextWriter::Limits limits) {
  std::size_t start = out.size();
  out.append("    ");
  out.append(frame.name() ? frame.name() : "");
  out.append('(');
  putNumber(out, frame.line());
  out.append(')');
  std::size_t width = out.size() - start;
  // "    MAIN(12)" takes 12 characters and gets 20 blanks; from 32 characters on, one blank still
  // keeps the arguments apart.
  for (std::size_t n = width < 32 ? 32 - width : 1; n > 0; --n) out.append(' ');
  out.append('(');
  const char* separator = "";
  for (const FrameValue& arg : frame.args()) {
    out.append(separator);
    putValue(out, arg, limits);
    separator = ", ";
  }
  out.append(')');
  for (const FrameValue& local : frame.locals()) {
    out.append(", ");
    putValue(out, local, limits);
  }
  out.append(kLineEnd);
}

}  // namespace

std::string_view runtimeLibraryText() { return kRuntimeLibrary; }

void writeReportHead(TextSink& out, const DateTime& now, const ReportHead& head, ValueTextWriter::Limits limits) {
  putTimeStamp(out, now);
  out.append(kLineEnd);
  out.append(kLineEnd);

  out.append("Klaida: ");
  out.append(head.subsystem);
  out.append('/');
  // A code without a name shows its number alone, as in "Klaida: PERVEDRA/(77) 0".
  std::string_view name = genCodeName(head.gencode);
  if (!name.empty()) {
    out.append("EG_");
    out.append(name);
  }
  out.append('(');
  putNumber(out, head.gencode);
  out.append(") ");
  putNumber(out, head.subcode);
  out.append(kLineEnd);

  if (!isBlank(head.filename)) putLine(out, "Failas: ", head.filename);
  // 0xF0 is "š" in Windows-1257; the escape ends there because "y" is no hex digit.
  if (!isBlank(head.description)) putLine(out, "Apra\xF0ymas: ", head.description);
  if (!isBlank(head.operation)) putLine(out, "Operacija: ", head.operation);
  if (head.oscode != 0) {
    out.append("OS klaida: ");
    putNumber(out, head.oscode);
    out.append(kLineEnd);
  }
  // A null pointer leaves the section out, while an empty vector still gets its heading.
  if (head.args) {
    putLine(out, "Argumentai:", "");
    int position = 0;
    for (const Value& arg : *head.args) {
      putPadded(out, ++position, 5, ' ');
      out.append(": ");
      putValue(out, arg, limits);
      out.append(kLineEnd);
    }
  }
  out.append(kLineEnd);
}

void writeReportStack(TextSink& out, ValueTextWriter::Limits limits) {
  putLine(out, "Stekas: ", "");
  for (const Frame* frame = Frame::innermost(); frame; frame = frame->outer()) putFrame(out, *frame, limits);
  out.append(kLineEnd);
}

std::string systemSection() {
  System& system = currentSystem();
  std::string text = "EXE failas:  " + system.commandLine();
  text += kLineEnd;
  text += "Versijos:";
  text += kLineEnd;

  // Each value left out takes its blank with it.
  text += "  OS: ";
  if (auto product = system.osVersionValue("ProductName")) text += *product;
  if (auto release = system.osVersionValue("ReleaseId")) text += " " + *release;
  if (auto build = system.osVersionValue("BuildLabEx")) text += " " + *build;
  text += kLineEnd;

  text += "  ";
  text += kRuntimeLibrary;
  text += kLineEnd;

  std::optional<std::string> computer = system.computerName();
  if (!computer) computer = system.environment("HOSTNAME");
  text += "Kompiuteris: " + computer.value_or("");
  text += kLineEnd;

  std::optional<std::string> user = system.userName();
  if (!user) user = system.environment("USER");
  text += "Vartotojas: " + user.value_or("");
  text += kLineEnd;
  text += kLineEnd;
  return text;
}

std::string GETERRORDESC(const ErrorRecord& record) {
  // With memory exhausted, a shorter report is one that can still be built.
  ValueTextWriter::Limits limits;
  // The limit counts per value, so each one may take 4 KB instead of 256 KB; the report as a whole
  // has no limit here.
  if (record.GENCODE == EG_MEM) limits.bytes = 4096;

  ReportHead head;
  head.subsystem = record.SUBSYSTEM;
  head.gencode = record.GENCODE;
  head.subcode = record.SUBCODE;
  head.description = record.DESCRIPTION;
  head.operation = record.OPERATION;
  head.filename = record.FILENAME;
  head.oscode = record.OSCODE;
  head.args = record.ARGS ? &*record.ARGS : nullptr;

  std::string report;
  TextSink out(report);
  writeReportHead(out, currentSystem().localTime(), head, limits);
  writeReportStack(out, limits);
  // For a growing string the sink keeps no position of its own, so appending to `report` directly
  // continues the same text.
  report += systemSection();
  return report;
}

}  // namespace pervedra
