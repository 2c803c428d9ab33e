#pragma once
// XMLTEXT: one value of the document tree as the text that stands in the XML
// output (element content or attribute value): cut or trimmed, escaped,
// numbers, dates and date-times in fixed forms, converted to UTF-8 on request.

#include <string>
#include <string_view>

#include "value/value.h"

namespace pervedra {

class TextBuffer;

// The pattern of a date formatted without one.
inline constexpr std::string_view kDefaultDatePattern = "YYYY-MM-DD";

// `format`: length limit of a text, decimals of a number, pattern of a date.
// `convert`: true converts to UTF-8; anything but false gives a number a
// decimal comma. Control bytes other than tab, LF and CR are written as "?",
// so the result is always well-formed XML character data. Raises an argument
// error (EG_ARG) when `convert` is not true and the value has no text form
// (logical, missing, node, list).
std::string XMLTEXT(const Value& value, const Value& format = Missing{}, const Value& convert = Missing{},
                    Here here = Here::current());
// XMLTEXT called with the elements of `args` as its arguments (absent ones missing).
std::string XMLTEXT(const List& args, Here here = Here::current());

// The same results appended to `out`, without a text of their own: the
// serialiser calls these once per leaf.
void appendXmlText(std::string& out, const Value& value, const Value& format, const Value& convert,
                   Here here = Here::current());
void appendXmlText(std::string& out, const List& args, Here here = Here::current());
void appendXmlText(TextBuffer& out, const Value& value, const Value& format, const Value& convert,
                   Here here = Here::current());
void appendXmlText(TextBuffer& out, const List& args, Here here = Here::current());

// The part of the text `text` that XMLTEXT writes with the length limit
// `limit` (0: no limit): the first `limit` characters, trimmed as the writer
// trims. Empty exactly when the element's text is written empty.
// Inline, as the block writer asks it of every value: most texts have
// nothing to trim, which two byte tests tell.
inline std::string_view writtenPart(std::string_view text, std::size_t limit = 0);
// The characters XMLTEXT writes for that part, before escaping and
// conversion: control bytes as "?". Windows-1257, one byte a character, so
// its size is the written length.
std::string writtenCharacters(std::string_view text, std::size_t limit = 0);
// The character XMLTEXT writes for one byte of such a part: a control byte as "?".
char writtenCharacter(char byte);

// The both-sides trim: space, tab, LF and CR from the start, spaces only
// from the end, so a trailing tab, LF or CR stays.
std::string_view trimBothSides(std::string_view text);

inline std::string_view writtenPart(std::string_view text, std::size_t limit) {
  if (limit > 0 && text.size() > limit) text = text.substr(0, limit);
  // A first byte above space is not trimmed, nor a last byte other than space.
  if (text.empty() || (static_cast<unsigned char>(text.front()) > ' ' && text.back() != ' ')) return text;
  return trimBothSides(text);
}

}  // namespace pervedra
