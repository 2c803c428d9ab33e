#pragma once
// Value texts of the error report: how every kind of value is written in the
// argument list and the stack lines ("abc" quoted, 0d20240131, NIL, {...}).
//
// Texts are quoted by what they hold: "abc"; 'say "hi"' when the text holds
// a double quote; [it's "x"] when it holds both quotes; and e"a\nb" with
// backslash escapes when it holds a line break, a zero byte, or both quotes
// and "]" at once.
//
// A list or node met a second time within one value (shared, or holding
// itself) is written out only where it is first met; later places show NIL,
// and the whole text is wrapped so that nothing is lost:
//
//   REPEATS({1, {2}, NIL}; [3]=[2])
//
// Each "; later=first" pair gives the path of a later place and of the place
// where that container was written. A path lists the positions (from 1) of
// the list element or node entry taken at each level; [] is the value itself,
// so a list holding itself as its second element is REPEATS({1, NIL}; [2]=[]).
//
// A report masks the texts of values (errors/masked_text.h): "Jonas" is shown
// as "Xxxxx", quoted as the text itself would be. Texts of the program's own
// (names of elements, formats and routines, the findings' words) and the
// paths and command-line arguments the user gave (which the report's
// "EXE failas:" line shows anyway) are written as they are: writeOwnText.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "errors/text_sink.h"
#include "value/value.h"

namespace pervedra {

// Collects the text of one value into a sink.
class ValueTextWriter {
 public:
  // Longest text of one value in a report. A report may show a frame that
  // holds a whole payment file or document; past this it is cut with "...",
  // so that one report stays a size that can be built, sent and read.
  static constexpr std::size_t kReportLimit = 256 * 1024;

  struct Limits {
    std::size_t bytes = kReportLimit;
    // Lists and nodes as "{...}" and "{=>...}" without their content (the
    // crash report, which must not use the heap to track containers).
    bool shallow = false;
    // Texts as their shape alone: letters x and X, digits #.
    bool masked = true;
  };

  // A writer that keeps the text itself, without limit and unmasked; text()
  // returns it.
  ValueTextWriter();
  // A writer that appends one value's text to `out`.
  explicit ValueTextWriter(TextSink& out, Limits limits);
  ~ValueTextWriter();
  ValueTextWriter(const ValueTextWriter&) = delete;
  ValueTextWriter& operator=(const ValueTextWriter&) = delete;

  void append(std::string_view s) {
    if (cut_) return;
    if (s.size() > room_) return cutAt(s);
    room_ -= s.size();
    out_->append(s);
  }
  // Whether the limit has been reached; nothing more is written.
  bool full() const { return cut_; }
  bool shallow() const { return limits_.shallow; }
  bool masked() const { return limits_.masked; }

  // The value's text so far (the writer made without a sink).
  const std::string& text();
  // Ends the value: the cut mark and the wrapper of repeated containers.
  void finish();

  // Used by the writers of lists and nodes: begins `container` at the next
  // position of the one being written. Returns false when it was met before:
  // NIL has been written in its place and it must not be written again.
  bool enter(const void* container);
  void leave();
  // The position (from 1) that the next entered container takes in the
  // current one.
  void at(std::size_t position);

 private:
  struct Tracking;
  void cutAt(std::string_view s);

  std::string own_;
  TextSink ownSink_{own_};
  TextSink* out_;
  Limits limits_;
  std::size_t start_;
  std::size_t room_;
  bool cut_ = false;
  bool finished_ = false;
  std::unique_ptr<Tracking> tracking_;
};

void writeValueText(ValueTextWriter& out, const Value& value);
void writeValueText(ValueTextWriter& out, const std::string& text);
void writeValueText(ValueTextWriter& out, std::string_view text);
// A text of the program's own, or a path or argument the user gave: quoted
// like any text, never masked.
void writeOwnText(ValueTextWriter& out, std::string_view text);
// A text the program spells out (a literal): its own, never masked.
void writeValueText(ValueTextWriter& out, const char* text);
void writeValueText(ValueTextWriter& out, bool logical);
void writeValueText(ValueTextWriter& out, int number);
void writeValueText(ValueTextWriter& out, long number);
void writeValueText(ValueTextWriter& out, long long number);
void writeValueText(ValueTextWriter& out, unsigned number);
void writeValueText(ValueTextWriter& out, unsigned long number);
void writeValueText(ValueTextWriter& out, unsigned long long number);
void writeValueText(ValueTextWriter& out, const Decimal& number);
void writeValueText(ValueTextWriter& out, const Date& date);
void writeValueText(ValueTextWriter& out, const DateTime& dateTime);
void writeValueText(ValueTextWriter& out, const NodeRef& node);
void writeValueText(ValueTextWriter& out, const ListRef& list);
void writeValueText(ValueTextWriter& out, const XmlNode& node);
void writeValueText(ValueTextWriter& out, const List& list);
void writeValueText(ValueTextWriter& out, const Missing&);
// A list of texts (a payment line).
void writeValueText(ValueTextWriter& out, const std::vector<std::string>& texts);
// A list of values (the arguments of an error).
void writeValueText(ValueTextWriter& out, const std::vector<Value>& values);
// A file path, as Windows-1257 text, never masked.
void writeValueText(ValueTextWriter& out, const std::filesystem::path& path);
// UTF-8 text (a POSIX path, a finding of the bank check) as a Windows-1257
// text of the program's own (never masked), like the rest of the report: letters of the code page as they are,
// "?" for the rest and for each malformed sequence. In a shallow (crash)
// report without the heap, at most 4096 characters.
void writeUtf8Text(ValueTextWriter& out, std::string_view utf8);
// Wide text (UTF-16 on Windows: a path, the command line) as a Windows-1257
// text of the program's own without the heap, for the crash report, whose value writers must not allocate: letters of the
// code page as they are, "?" for the rest, at most 512 characters.
void writeWideTextWithoutHeap(ValueTextWriter& out, std::wstring_view text);
// A reference to a routine, as handed to a library routine that calls it: "@NAME()".
struct RoutineRef {
  const char* name;
};
void writeValueText(ValueTextWriter& out, const RoutineRef& routine);
// An operating-system handle: "<pointer>".
void writeValueText(ValueTextWriter& out, const void* handle);

// The shortened time stamp of a date-time value, without the t"" around it:
// "2017-03-19 08:05:00.12", "2017-03-19 08:05", "2017-03-19", "08:05", "00:00".
// Writes into `buffer` and returns the part used.
std::string_view shortTimeStamp(const DateTime& time, char (&buffer)[32]);

// The whole text of one value, without limit (tests and small helpers).
template <class T>
std::string valueText(const T& value) {
  ValueTextWriter writer;
  writeValueText(writer, value);
  return writer.text();
}

}  // namespace pervedra
