#include "xml/xmltext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "errors/frame.h"
#include "errors/raise.h"
#include "platform/system.h"
#include "xml/escape.h"
#include "xml/text_buffer.h"

namespace pervedra {
namespace {

// What a report shows as the result of an XMLTEXT in progress: the bytes it
// has appended to the output so far.
struct AppendedText {
  const TextBuffer* out;
  std::size_t from;
};

void writeValueText(ValueTextWriter& writer, const AppendedText& text) {
  writeValueText(writer, text.out->textFrom(text.from));
}

const Value kMissing{};

bool isTrimmedAtStart(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// |number| without its fraction, or `cap` when it is larger.
std::size_t wholePart(const Decimal& number, std::size_t cap) {
  std::size_t scale = static_cast<std::size_t>(std::max(number.scale, 0));
  if (number.digits.size() <= scale) return 0;
  std::size_t wholeDigits = number.digits.size() - scale;
  std::size_t whole = 0;
  for (std::size_t i = 0; i < wholeDigits; ++i) {
    whole = whole * 10 + static_cast<std::size_t>(number.digits[i] - '0');
    if (whole >= cap) return cap;
  }
  return whole;
}

constexpr std::size_t kNumberField = 20;

// The number right-aligned in a field of 20 with `decimals` decimals, left
// trimmed: that is its plain text, or twenty asterisks when it is longer.
std::string numberText(const Decimal& number, std::size_t decimals) {
  // "0." and 19 decimals already overflow the field.
  if (decimals > kNumberField - 2) return std::string(kNumberField, '*');
  std::string text = toText(roundHalfAway(number, static_cast<int>(decimals)));
  if (text.size() > kNumberField) return std::string(kNumberField, '*');
  return text;
}

void appendNumber(TextBuffer& out, const Decimal& number, const Value& format, const Value& convert, Here here) {
  std::size_t decimals = 2;
  bool stripZeros = false;
  if (const Decimal* places = std::get_if<Decimal>(&format)) {
    decimals = wholePart(*places, kNumberField);
    stripZeros = places->negative;
  } else if (!isMissing(format)) {
    // The count of decimals is the absolute value of `format`: a text has none.
    Value substitute = raiseArgumentError(1089, "ABS", {format}, true, here);
    const Decimal* places = std::get_if<Decimal>(&substitute);
    decimals = places ? wholePart(*places, kNumberField) : 0;
  }
  std::string text = numberText(number, decimals);
  // Only a fraction loses its trailing zeros: without a point they are digits
  // of the whole number (100 must not become 1).
  if (stripZeros && text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  const bool* flag = std::get_if<bool>(&convert);
  if (!(flag && !*flag)) std::replace(text.begin(), text.end(), '.', ',');
  out.append(text);
}

// The last `width` digits of `value`; a nonsense negative field still gives
// digits, never other bytes.
void putDigits(char*& p, int value, int width) {
  auto digits = static_cast<unsigned>(value);
  for (int i = width - 1; i >= 0; --i, digits /= 10) p[i] = static_cast<char>('0' + digits % 10);
  p += width;
}

bool isLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

// Writes `date` by `pattern` (its first 10 characters) into `p`; the result
// is exactly as long as the pattern. Runs of y, m and d are taken greedily: four
// y give the year, two y its last two digits, two m the month, two d the day. A
// lone field letter left over is copied like any other letter, in upper case.
// The empty date turns every y, m and d into a space.
std::size_t formatDate(char* p, const Date& date, std::string_view pattern) {
  char* start = p;
  pattern = pattern.substr(0, 10);
  for (std::size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    bool isField = isLetter(c, 'y') || isLetter(c, 'm') || isLetter(c, 'd');
    if (!isField) {
      *p++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      ++i;
      continue;
    }
    char lower = static_cast<char>(c | 0x20);
    std::size_t run = 1;
    while (i + run < pattern.size() && isLetter(pattern[i + run], lower)) ++run;
    i += run;
    if (date.isEmpty()) {
      p = std::fill_n(p, run, ' ');
      continue;
    }
    if (lower == 'y') {
      for (; run >= 4; run -= 4) putDigits(p, date.year % 10000, 4);
      if (run >= 2) {
        putDigits(p, date.year % 100, 2);
        run -= 2;
      }
    } else {
      for (; run >= 2; run -= 2) putDigits(p, (lower == 'm' ? date.month : date.day) % 100, 2);
    }
    if (run == 1) *p++ = static_cast<char>(lower - 'a' + 'A');
  }
  return static_cast<std::size_t>(p - start);
}

// The machine's offset from UTC in whole hours, halves away from zero.
long utcOffsetHours() {
  long seconds = currentSystem().utcOffsetSeconds();
  long hours = (std::labs(seconds) + 1800) / 3600;
  return seconds < 0 ? -hours : hours;
}

// "yyyy-mm-ddThh:mm:ss+hh:00" with the machine's current UTC offset.
std::size_t formatDateTime(char* p, const DateTime& dateTime) {
  char* start = p;
  p += formatDate(p, dateTime.date, "yyyy-mm-dd");
  *p++ = ' ';
  putDigits(p, dateTime.hour % 100, 2);
  *p++ = ':';
  putDigits(p, dateTime.minute % 100, 2);
  *p++ = ':';
  putDigits(p, dateTime.second % 100, 2);
  std::replace(start, p, ' ', 'T');
  long hours = utcOffsetHours();
  *p++ = hours < 0 ? '-' : '+';
  hours = std::labs(hours);
  putDigits(p, static_cast<int>(hours), hours >= 100 ? 3 : 2);  // offsets never reach 100 hours
  *p++ = ':';
  *p++ = '0';
  *p++ = '0';
  return static_cast<std::size_t>(p - start);
}

}  // namespace

void appendXmlText(TextBuffer& out, const Value& value, const Value& format, const Value& convert, Here here) {
  AppendedText result{&out, out.size()};
  Frame frame(here, "XMLTEXT", {value, format, convert}, {result});
  const bool* flag = std::get_if<bool>(&convert);
  const bool toUtf8 = flag && *flag;

  if (const std::string* text = std::get_if<std::string>(&value)) {
    std::string_view source = *text;
    // A limit counts characters of the source, leading spaces included; the
    // trim that follows on the converted text then acts on the cut text.
    const Decimal* limit = std::get_if<Decimal>(&format);
    if (limit && !limit->negative && !limit->isZero()) source = source.substr(0, wholePart(*limit, source.size()));
    appendEscaped(out, trimBothSides(source), toUtf8);
  } else if (const Decimal* number = std::get_if<Decimal>(&value)) {
    appendNumber(out, *number, format, convert, here);
  } else if (const Date* date = std::get_if<Date>(&value)) {
    const std::string* pattern = std::get_if<std::string>(&format);
    char buffer[10];
    std::size_t size = formatDate(buffer, *date, pattern ? std::string_view(*pattern) : kDefaultDatePattern);
    // A pattern's own characters may need escaping like any text.
    appendEscaped(out, trimBothSides({buffer, size}), toUtf8);
  } else if (const DateTime* dateTime = std::get_if<DateTime>(&value)) {
    char buffer[32];
    out.append(std::string_view(buffer, formatDateTime(buffer, *dateTime)));
  } else if (!toUtf8) {
    // A logical, missing value, node or list has no text form.
    Value substitute = raiseArgumentError(2022, "ALLTRIM", {value}, true);
    if (const std::string* text = std::get_if<std::string>(&substitute)) out.append(*text);
  }
}

void appendXmlText(TextBuffer& out, const List& args, Here here) {
  // The library routine that calls a routine with a list's elements as its
  // arguments shows in reports as CALL, between the caller and XMLTEXT.
  const RoutineRef routine{"XMLTEXT"};
  Frame frame(Frame::Library{}, "CALL", {routine, args});
  const Value& value = args.size() >= 1 ? *args.begin() : kMissing;
  const Value& format = args.size() >= 2 ? *(args.begin() + 1) : kMissing;
  const Value& convert = args.size() >= 3 ? *(args.begin() + 2) : kMissing;
  appendXmlText(out, value, format, convert, here);
}

std::string_view trimBothSides(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && isTrimmedAtStart(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

std::string writtenCharacters(std::string_view text, std::size_t limit) {
  std::string written(writtenPart(text, limit));
  for (char& c : written) c = writtenCharacter(c);
  return written;
}

char writtenCharacter(char byte) { return isControlByte(static_cast<unsigned char>(byte)) ? '?' : byte; }

void appendXmlText(std::string& out, const Value& value, const Value& format, const Value& convert, Here here) {
  TextBuffer buffer(out);
  appendXmlText(buffer, value, format, convert, here);
}

void appendXmlText(std::string& out, const List& args, Here here) {
  TextBuffer buffer(out);
  appendXmlText(buffer, args, here);
}

std::string XMLTEXT(const Value& value, const Value& format, const Value& convert, Here here) {
  std::string out;
  appendXmlText(out, value, format, convert, here);
  return out;
}

std::string XMLTEXT(const List& args, Here here) {
  std::string out;
  appendXmlText(out, args, here);
  return out;
}

}  // namespace pervedra
