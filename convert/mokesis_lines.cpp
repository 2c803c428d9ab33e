#include "convert/mokesis_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "errors/frame.h"
#include "platform/system.h"

namespace pervedra {
namespace {

// Carriage returns carry no meaning wherever they stand: CR LF and LF read
// the same, and a lone CR joins the two lines around it. The bytes between
// two CRs move down in one block.
void removeCarriageReturns(std::string& bytes) {
  char* out = static_cast<char*>(std::memchr(bytes.data(), '\r', bytes.size()));
  if (!out) return;
  const char* in = out;
  const char* end = bytes.data() + bytes.size();
  while (in < end) {
    ++in;  // past the CR
    const char* next = static_cast<const char*>(std::memchr(in, '\r', static_cast<std::size_t>(end - in)));
    if (!next) next = end;
    std::size_t run = static_cast<std::size_t>(next - in);
    std::memmove(out, in, run);
    out += run;
    in = next;
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

// Calls `found(position)` for each tab of `text` in order while it returns
// true. Eight bytes at a time: lines are long and tabs a few bytes apart, so
// a byte-by-byte scan costs the reader most of its time.
template <class Found>
void forEachTab(std::string_view text, Found found) {
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kLow7 = 0x7F7F7F7F7F7F7F7F;
    for (; at + 8 <= text.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, 8);
      const std::uint64_t x = word ^ (kOnes * '\t');  // a zero byte where a tab is
      // The high bit of each byte that is zero, exactly (no borrow between bytes).
      std::uint64_t tabs = ~(((x & kLow7) + kLow7) | x | kLow7);
      for (; tabs != 0; tabs &= tabs - 1) {
        if (!found(at + static_cast<std::size_t>(std::countr_zero(tabs)) / 8)) return;
      }
    }
  }
  for (; at < text.size(); ++at) {
    if (text[at] == '\t' && !found(at)) return;
  }
}

// Whether `line` holds at least 25 fields, that is 24 tabs; stops counting there.
bool isPaymentLine(std::string_view line) {
  std::size_t tabs = 0;
  forEachTab(line, [&tabs](std::size_t) { return ++tabs < kPaymentLineFields - 1; });
  return tabs >= kPaymentLineFields - 1;
}

// The bytes of a whole payment file in a report: their count only, as for
// a PaymentFile.
struct FileBytes {
  const std::string* bytes;
};
void writeValueText(ValueTextWriter& out, const FileBytes& file) {
  out.append("<payment file: ");
  writeValueText(out, file.bytes->size());
  out.append(" bytes>");
}

}  // namespace

PaymentLine::PaymentLine(std::string_view text, std::size_t fileLine) : text_(text), fileLine_(fileLine) {
  std::size_t found = 0;
  forEachTab(text, [&](std::size_t i) {
    if (found < kPaymentLineFields) ends_[found++] = i;
    ++count_;
    return true;
  });
  // With no tab after it, the last field found ends with the line.
  if (found < kPaymentLineFields) ends_[found] = text.size();
}

std::string_view PaymentLine::laterField(std::size_t number) const {
  // Fields after the 25th are never read by the conversion: walk to them.
  std::size_t begin = ends_[kPaymentLineFields - 1] + 1;
  for (std::size_t n = kPaymentLineFields + 1; n < number; ++n) begin = text_.find('\t', begin) + 1;
  return text_.substr(begin, text_.find('\t', begin) - begin);
}

PaymentFile MOKESISLINES(const std::filesystem::path& path, Here here) {
  PaymentFile lines;
  Frame frame(here, "MOKESISLINES", {path}, {lines});
  // Whatever cannot be read (no path, no file, a folder, no rights) reads as
  // an empty file: the caller tells the user it holds no payments.
  std::optional<std::string> bytes;
  if (!path.empty()) bytes = currentSystem().readWholeFile(path);
  lines = paymentLinesOf(bytes ? std::move(*bytes) : std::string());
  return lines;
}

PaymentFile paymentLinesOf(std::string bytes, Here here) {
  PaymentFile file;
  const FileBytes shownBytes{&bytes};
  Frame frame(here, "paymentLinesOf", {shownBytes}, {file});
  removeCarriageReturns(bytes);
  // Every line feed ends a line, so a final line feed leaves an empty last
  // line and the empty text is one empty line; neither is a payment.
  std::string_view text(bytes);
  // Removing carriage returns changes no line's number: only line feeds count.
  std::size_t start = 0;
  for (std::size_t number = 1;; ++number) {
    std::size_t lineFeed = text.find('\n', start);
    std::size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
    if (isPaymentLine(text.substr(start, end - start))) file.lines_.push_back({start, end - start, number});
    if (lineFeed == std::string_view::npos) break;
    start = lineFeed + 1;
  }
  file.bytes_ = std::move(bytes);
  return file;
}

// The fields in one walk along the line, up to the report's limit: a line
// of 100,000 tabs must not cost a lookup from the 26th field for each.
void writeValueText(ValueTextWriter& out, const PaymentLine& line) {
  out.append("{");
  std::string_view rest = line.text();
  for (bool first = true; !out.full(); first = false) {
    const std::size_t tab = rest.find('\t');
    if (!first) out.append(", ");
    writeValueText(out, rest.substr(0, tab));
    if (tab == std::string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
  out.append("}");
}

void writeValueText(ValueTextWriter& out, const PaymentFile& file) {
  out.append("<payment file: ");
  writeValueText(out, file.size());
  out.append(" payment lines, ");
  writeValueText(out, file.byteCount());
  out.append(" bytes>");
}

}  // namespace pervedra
