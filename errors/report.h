#pragma once
// The error report: what failed, every routine in progress with its line and
// values, and the system it ran on. Lines end with CR LF; the text is
// Windows-1257.

#include <string>
#include <string_view>
#include <vector>

#include "errors/error_record.h"
#include "errors/text_sink.h"
#include "errors/value_text.h"

namespace pervedra {

// The report text for `record`: time stamp, the "Klaida: " line and the lines
// that describe the error, the stack of frames from the innermost routine out,
// and the system section. Reads the clock and the system through
// currentSystem(); raises nothing of its own.
std::string GETERRORDESC(const ErrorRecord& record);

// The part of a report that describes the error, as views (the crash report
// has no ErrorRecord and no heap to build one).
struct ReportHead {
  std::string_view subsystem;
  int gencode = 0;
  int subcode = 0;
  std::string_view description;
  std::string_view operation;
  std::string_view filename;
  int oscode = 0;
  const std::vector<Value>* args = nullptr;  // null: no "Argumentai:" section
};

// Writes the report up to the stack: time stamp, error lines and arguments
// (each within `limits`), and the empty line after them. Uses no heap when
// `out` is a fixed buffer and the limits are shallow.
void writeReportHead(TextSink& out, const DateTime& now, const ReportHead& head, ValueTextWriter::Limits limits);
// Writes the stack section: "Stekas: ", a line per routine in progress from
// the innermost out, each value within `limits`, and an empty line. Uses no
// heap on the same terms.
void writeReportStack(TextSink& out, ValueTextWriter::Limits limits);

// The system section, from "EXE failas:" to the final empty line, read
// through currentSystem().
std::string systemSection();

// The run-time library line without its two leading blanks:
// "libstdc++: GCC 12.2.0, Jun 10 2025 12:00:00".
std::string_view runtimeLibraryText();

}  // namespace pervedra
