/*
 * Writes values as report text through overloads of writeValueText that share one ValueTextWriter,
 * which counts the bytes left. A Value goes to the overload for the type it holds, and lists and
 * nodes come back for their items. They call enter() first, at() before each item and leave() at
 * the end, from which the writer learns paths and finds containers met before. finish() has to
 * come last, as it adds the cut mark and the repeats. In shallow mode lists and nodes are not
 * entered, so no tracking is allocated.
 */
#include "errors/value_text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <variant>

#include "errors/masked_text.h"
#include "value/codepage.h"

namespace pervedra {
namespace {

constexpr std::uint32_t kNoPlace = std::numeric_limits<std::uint32_t>::max();

template <class Integer>
void writeInteger(ValueTextWriter& out, Integer n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// `n` with at least `width` digits, zeros in front.
char* putPadded(char* at, long n, int width) {
  char digits[24];
  // Negating in unsigned arithmetic gives the smallest long its magnitude too, where negating it
  // as a long would overflow.
  unsigned long magnitude = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  // The sign is not counted in `width`: -5 with width 4 gives "-0005". The digits were collected
  // lowest first and are copied from the back.
  if (n < 0) *at++ = '-';
  for (int i = count; i < width; ++i) *at++ = '0';
  while (count) *at++ = digits[--count];
  return at;
}

// The characters of a text, or, `masked`, their shape: a byte at a time,
// since the crash report has neither the heap nor, after a stack overflow,
// room on the stack for a buffer.
void putCharacters(ValueTextWriter& out, std::string_view text, bool masked) {
  if (!masked) return out.append(text);
  for (std::size_t i = 0; i < text.size() && !out.full(); ++i) {
    const char shape = maskedByte(text[i]);
    out.append(std::string_view(&shape, 1));
  }
}

void writeEscaped(ValueTextWriter& out, std::string_view text, bool masked) {
  out.append("e\"");
  // Start of the run not yet written. A run goes out when an escape interrupts it, so for "a", a
  // line break and "b" the loop writes "a" and the escape, and the call after it writes "b".
  // Escapes are not masked.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size() && !out.full(); ++i) {
    std::string_view escape;
    switch (text[i]) {
      case '\r': escape = "\\r"; break;
      case '\n': escape = "\\n"; break;
      case '\0': escape = "\\000"; break;
      case '"': escape = "\\\""; break;
      case '\\': escape = "\\\\"; break;
      default: continue;
    }
    putCharacters(out, text.substr(plain, i - plain), masked);
    out.append(escape);
    plain = i + 1;
  }
  putCharacters(out, text.substr(plain), masked);
  out.append("\"");
}

// Quoted by what the text holds. Masking keeps every byte that decides the
// quotes and escapes, so a masked text is quoted as the text itself.
void writeQuoted(ValueTextWriter& out, std::string_view text, bool masked) {
  bool doubleQuote = false, apostrophe = false, bracket = false, control = false;
  for (char c : text) {
    switch (c) {
      case '"': doubleQuote = true; break;
      case '\'': apostrophe = true; break;
      case ']': bracket = true; break;
      case '\r':
      case '\n':
      case '\0': control = true; break;
      default: break;
    }
  }
  if (control || (doubleQuote && apostrophe && bracket)) return writeEscaped(out, text, masked);
  // The pair chosen is one whose closing sign the text does not hold, so nothing inside needs an
  // escape. A text holding all three signs has already gone to writeEscaped.
  const char* quotes = !doubleQuote ? "\"\"" : apostrophe ? "[]" : "''";
  out.append(std::string_view(quotes, 1));
  putCharacters(out, text, masked);
  out.append(std::string_view(quotes + 1, 1));
}

}  // namespace

// Made by the first enter(), so a value without containers does not pay for it. A container is
// known by its address, and its number is its index in `places`.
struct ValueTextWriter::Tracking {
  // The place where each container was first met: its parent's place and its
  // position there. Paths are read back by walking up.
  struct Place {
    std::uint32_t parent;
    std::uint32_t position;
  };
  struct Repeat {
    std::uint32_t parent;
    std::uint32_t position;
    std::uint32_t first;
  };
  // Entries stay after their container is closed, because finish() still needs them for the paths.
  std::vector<Place> places;
  std::unordered_map<const void*, std::uint32_t> seen;
  std::vector<std::uint32_t> open;
  std::vector<Repeat> repeats;
  std::uint32_t next = 0;

  // In REPEATS({1, {2}, NIL}; [3]=[2]) the outer list is place 0, and {2} is place 1 with parent 0
  // and position 2. The repeat has parent 0 and position 3, which gives [3]; place 1 walks up one
  // step and gives [2]. A `lastPosition` of 0 means no extra step, as positions count from 1.
  void writePath(TextSink& out, std::uint32_t place, std::uint32_t lastPosition) const {
    std::vector<std::uint32_t> steps;
    if (lastPosition) steps.push_back(lastPosition);
    for (; place != kNoPlace && places[place].parent != kNoPlace; place = places[place].parent)
      steps.push_back(places[place].position);
    out.append('[');
    for (std::size_t i = steps.size(); i-- > 0;) {
      char digits[12];
      auto end = std::to_chars(digits, digits + sizeof digits, steps[i]).ptr;
      out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
      if (i) out.append(',');
    }
    out.append(']');
  }
};

ValueTextWriter::ValueTextWriter()
    : out_(&ownSink_), limits_{std::numeric_limits<std::size_t>::max(), false, false}, start_(0), room_(limits_.bytes) {}

ValueTextWriter::ValueTextWriter(TextSink& out, Limits limits)
    : out_(&out), limits_(limits), start_(out.size()), room_(limits.bytes) {}

// Defined here because unique_ptr needs the complete Tracking to delete it, and the header only
// declares that type.
ValueTextWriter::~ValueTextWriter() = default;

// With 5 bytes left, "abcdefg" is written as "abcde" and finish() adds the "...". A text that fits
// exactly is not cut.
void ValueTextWriter::cutAt(std::string_view s) {
  out_->append(s.substr(0, room_));
  room_ = 0;
  cut_ = true;
}

const std::string& ValueTextWriter::text() {
  finish();
  return own_;
}

// Writes to the sink directly, because append() drops everything after a cut; the mark and the
// paths therefore come on top of the limit. A second call does nothing, so text() can be called
// again.
void ValueTextWriter::finish() {
  if (finished_) return;
  finished_ = true;
  if (cut_) out_->append("...");
  if (!tracking_ || tracking_->repeats.empty()) return;
  // The repeats are known only once the value is written, so the opening is inserted afterwards,
  // at the place where the value began.
  out_->insert(start_, "REPEATS(");
  for (const Tracking::Repeat& r : tracking_->repeats) {
    out_->append("; ");
    tracking_->writePath(*out_, r.parent, r.position);
    out_->append('=');
    tracking_->writePath(*out_, r.first, 0);
  }
  out_->append(')');
}

// An address stays in `seen` after its container is closed, so a list shared by two siblings is a
// repeat just like one that holds itself, and a cycle ends at the second meeting. On false nothing
// was opened, so the caller must not call leave().
bool ValueTextWriter::enter(const void* container) {
  if (!tracking_) tracking_ = std::make_unique<Tracking>();
  Tracking& t = *tracking_;
  std::uint32_t parent = t.open.empty() ? kNoPlace : t.open.back();
  std::uint32_t position = t.next;
  t.next = 0;
  if (container) {
    // The index stored is the one that the push into `places` below will get, so nothing may be
    // added to it in between.
    auto [it, fresh] = t.seen.try_emplace(container, static_cast<std::uint32_t>(t.places.size()));
    if (!fresh) {
      append("NIL");
      t.repeats.push_back({parent, position, it->second});
      return false;
    }
  }
  t.open.push_back(static_cast<std::uint32_t>(t.places.size()));
  t.places.push_back({parent, position});
  return true;
}

void ValueTextWriter::leave() {
  if (tracking_ && !tracking_->open.empty()) tracking_->open.pop_back();
}

void ValueTextWriter::at(std::size_t position) {
  if (tracking_) tracking_->next = static_cast<std::uint32_t>(position);
}

void writeValueText(ValueTextWriter& out, std::string_view text) { writeQuoted(out, text, out.masked()); }
void writeOwnText(ValueTextWriter& out, std::string_view text) { writeQuoted(out, text, false); }

void writeValueText(ValueTextWriter& out, const std::string& text) { writeValueText(out, std::string_view(text)); }
// Without this overload a literal would go to the const void* one and be written as <pointer>.
void writeValueText(ValueTextWriter& out, const char* text) {
  if (!text) return out.append("NIL");
  writeOwnText(out, std::string_view(text));
}

void writeValueText(ValueTextWriter& out, bool logical) { out.append(logical ? ".T." : ".F."); }
void writeValueText(ValueTextWriter& out, const Missing&) { out.append("NIL"); }

void writeValueText(ValueTextWriter& out, int number) { writeInteger(out, number); }
void writeValueText(ValueTextWriter& out, long number) { writeInteger(out, number); }
void writeValueText(ValueTextWriter& out, long long number) { writeInteger(out, number); }
void writeValueText(ValueTextWriter& out, unsigned number) { writeInteger(out, number); }
void writeValueText(ValueTextWriter& out, unsigned long number) { writeInteger(out, number); }
void writeValueText(ValueTextWriter& out, unsigned long long number) { writeInteger(out, number); }

// As toText() writes it, but without a string of its own: the crash report
// writes numbers too.
void writeValueText(ValueTextWriter& out, const Decimal& number) {
  // The last `scale` digits stand after the point: with scale 2, "12345" gives 123.45 and "5"
  // gives 0.05, with one zero filled in. No digits at all give 0.00 without a minus, and a
  // negative scale counts as 0.
  std::string_view digits = number.digits;
  std::size_t scale = number.scale > 0 ? static_cast<std::size_t>(number.scale) : 0;
  if (number.negative && !digits.empty()) out.append("-");
  if (digits.size() <= scale) {
    out.append("0");
    if (!scale) return;
    out.append(".");
    for (std::size_t i = digits.size(); i < scale; ++i) out.append("0");
    out.append(digits);
    return;
  }
  std::size_t whole = digits.size() - scale;
  out.append(digits.substr(0, whole));
  if (!scale) return;
  out.append(".");
  out.append(digits.substr(whole));
}

void writeValueText(ValueTextWriter& out, const Date& date) {
  char text[32] = {'0', 'd'};
  char* end = text + 2;
  if (date.isEmpty()) {
    end = putPadded(end, 0, 8);
  } else {
    end = putPadded(end, date.year, 4);
    end = putPadded(end, date.month, 2);
    end = putPadded(end, date.day, 2);
  }
  out.append(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// The result points into `buffer` unless it is the literal "00:00", so the buffer has to live as
// long as the result is used.
std::string_view shortTimeStamp(const DateTime& time, char (&buffer)[32]) {
  char* end = buffer;
  const Date& date = time.date;
  if (!date.isEmpty()) {
    end = putPadded(end, date.year, 4);
    *end++ = '-';
    end = putPadded(end, date.month, 2);
    *end++ = '-';
    end = putPadded(end, date.day, 2);
  }
  bool midnight = time.hour == 0 && time.minute == 0 && time.second == 0 && time.millisecond == 0;
  if (midnight) {
    if (date.isEmpty()) return "00:00";
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
  }
  if (!date.isEmpty()) *end++ = ' ';
  end = putPadded(end, time.hour, 2);
  *end++ = ':';
  end = putPadded(end, time.minute, 2);
  char* minutesEnd = end;
  *end++ = ':';
  end = putPadded(end, time.second, 2);
  char* secondsEnd = end;
  *end++ = '.';
  end = putPadded(end, time.millisecond, 3);
  while (end > secondsEnd + 1 && end[-1] == '0') --end;
  // The loop above has stripped zeros, so 08:05:00.120 ends as 08:05:00.12. With nothing left
  // after the point, the point goes too, and then the seconds if they are 0: 08:05:07.000 gives
  // 08:05:07, and 08:05:00.000 gives 08:05.
  if (end == secondsEnd + 1) {
    end = secondsEnd;
    if (time.second == 0) end = minutesEnd;
  }
  return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

void writeValueText(ValueTextWriter& out, const DateTime& dateTime) {
  char buffer[32];
  out.append("t\"");
  out.append(shortTimeStamp(dateTime, buffer));
  out.append("\"");
}

void writeValueText(ValueTextWriter& out, const NodeRef& node) {
  if (!node) return out.append("NIL");
  writeValueText(out, *node);
}

void writeValueText(ValueTextWriter& out, const ListRef& list) {
  if (!list) return out.append("NIL");
  writeValueText(out, *list);
}

void writeValueText(ValueTextWriter& out, const XmlNode& node) {
  // Tested before enter(), which would allocate the tracking.
  if (out.shallow()) return out.append(node.size() ? "{=>...}" : "{=>}");
  if (!out.enter(&node)) return;
  if (node.size() == 0) out.append("{=>}");
  else {
    out.append("{");
    std::size_t position = 0;
    for (const XmlNode::Pair& pair : node) {
      if (out.full()) break;
      if (position) out.append(", ");
      // Has to come before the value is written: a container there takes its position as it is
      // entered.
      out.at(++position);
      writeOwnText(out, pair.key);  // an element's name, the program's own
      out.append("=>");
      writeValueText(out, pair.value);
    }
    out.append("}");
  }
  out.leave();
}

void writeValueText(ValueTextWriter& out, const List& list) {
  if (out.shallow()) return out.append(list.empty() ? "{}" : "{...}");
  if (!out.enter(&list)) return;
  out.append("{");
  std::size_t position = 0;
  for (const Value& item : list) {
    if (out.full()) break;
    if (position) out.append(", ");
    out.at(++position);
    writeValueText(out, item);
  }
  out.append("}");
  out.leave();
}

void writeValueText(ValueTextWriter& out, const std::vector<Value>& values) {
  if (out.shallow()) return out.append(values.empty() ? "{}" : "{...}");
  // A path step of its own, though a vector cannot be met twice.
  out.enter(nullptr);
  out.append("{");
  for (std::size_t i = 0; i < values.size() && !out.full(); ++i) {
    if (i) out.append(", ");
    out.at(i + 1);
    writeValueText(out, values[i]);
  }
  out.append("}");
  out.leave();
}

void writeValueText(ValueTextWriter& out, const std::vector<std::string>& texts) {
  // Texts hold no containers, so there is nothing to enter, and a shallow writer shows them as
  // well.
  out.append("{");
  for (std::size_t i = 0; i < texts.size() && !out.full(); ++i) {
    if (i) out.append(", ");
    writeValueText(out, texts[i]);
  }
  out.append("}");
}

void writeValueText(ValueTextWriter& out, const Value& value) {
  // The list and node overloads call this again for their items, so the call depth follows the
  // nesting of the value.
  std::visit([&out](const auto& v) { writeValueText(out, v); }, value);
}

namespace {

// The platform's own form of a path: UTF-8 bytes (POSIX) or UTF-16 (Windows).
[[maybe_unused]] void writePath(ValueTextWriter& out, const std::string& native) { writeUtf8Text(out, native); }

[[maybe_unused]] void writePath(ValueTextWriter& out, const std::wstring& native) {
  if (out.shallow()) return writeWideTextWithoutHeap(out, native);
  std::u16string_view wide(reinterpret_cast<const char16_t*>(native.data()), native.size());
  writeOwnText(out, utf16ToCp1257(wide));
}

}  // namespace

void writeUtf8Text(ValueTextWriter& out, std::string_view utf8) {
  if (!out.shallow()) return writeOwnText(out, utf8ToCp1257(utf8));
  // No conversion that allocates in a crash report: one character at a time.
  char text[4096];
  std::size_t n = 0;
  for (std::size_t at = 0; at < utf8.size() && n < sizeof text;) {
    // nextUtf8 moves `at` past what it read, which is why the loop has no step of its own. Text
    // beyond the buffer is dropped without a mark.
    const char32_t cp = nextUtf8(utf8, at);
    const int byte = cp == kMalformedUtf8 ? -1 : codePointToCp1257(cp);
    text[n++] = byte < 0 ? '?' : static_cast<char>(byte);
  }
  writeOwnText(out, std::string_view(text, n));
}

void writeWideTextWithoutHeap(ValueTextWriter& out, std::wstring_view wide) {
  char text[512];
  std::size_t n = 0;
  for (std::size_t i = 0; i < wide.size() && n < sizeof text; ++i) {
    const auto unit = static_cast<char32_t>(wide[i]);
    // A UTF-16 surrogate pair is one character, and beyond the code page.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && static_cast<char32_t>(wide[i + 1]) >= 0xDC00 &&
        static_cast<char32_t>(wide[i + 1]) <= 0xDFFF)
      ++i;
    // After a surrogate pair `unit` is still the first half, so the pair gives a single "?".
    const int byte = codePointToCp1257(unit);
    text[n++] = byte < 0 ? '?' : static_cast<char>(byte);
  }
  writeOwnText(out, std::string_view(text, n));
}

void writeValueText(ValueTextWriter& out, const std::filesystem::path& path) { writePath(out, path.native()); }

void writeValueText(ValueTextWriter& out, const RoutineRef& routine) {
  out.append("@");
  out.append(routine.name ? routine.name : "");
  out.append("()");
}

// The address itself is not written, so the parameter has no name.
void writeValueText(ValueTextWriter& out, const void*) { out.append("<pointer>"); }

}  // namespace pervedra
