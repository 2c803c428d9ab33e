#pragma once
// Value texts of the error report: how every kind of value is written in the
// argument list and the stack lines ("abc" quoted, 0d20240131, NIL, {...}).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "xml/value.h"

namespace pervedra {

// Collects the text of one value. Remembers the containers already written,
// so that a container met again is written once.
class ValueTextWriter {
 public:
  void append(std::string_view s) { text_.append(s); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

void writeValueText(ValueTextWriter& out, const Value& value);
void writeValueText(ValueTextWriter& out, const std::string& text);
void writeValueText(ValueTextWriter& out, std::string_view text);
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
// A list of texts (a payment line).
void writeValueText(ValueTextWriter& out, const std::vector<std::string>& texts);
// A file path, as Windows-1257 text.
void writeValueText(ValueTextWriter& out, const std::filesystem::path& path);
// A reference to a routine, as handed to a library routine that calls it: "@NAME()".
struct RoutineRef {
  const char* name;
};
void writeValueText(ValueTextWriter& out, const RoutineRef& routine);
// An operating-system handle: "<pointer>".
void writeValueText(ValueTextWriter& out, const void* handle);

}  // namespace pervedra
