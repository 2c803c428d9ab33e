#include "convert/mokesis_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "convert/file_encoding.h"
#include "errors/frame.h"
#include "platform/system.h"
#include "value/sse2.h"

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

// Calls `tabs(base, mask)` for the tabs of the line that `text` starts
// with, in order: bit k of `mask` stands for a tab at base + k. Returns
// where the line ends: at its line feed, or with `text`. Sixteen bytes at a
// time with SSE2, eight where the machine allows, tabs and the line feed in
// one look: a payment line holds 24 tabs in some 200 bytes, and every line
// is looked at twice in a conversion.
template <class OnTabs>
std::size_t forEachTabOfLine(std::string_view text, OnTabs tabs) {
  std::size_t i = 0;
#ifdef PERVEDRA_SSE2
  const __m128i tab = _mm_set1_epi8('\t'), lineFeed = _mm_set1_epi8('\n');
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab)));
    if (const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)))) {
      const auto at = static_cast<unsigned>(std::countr_zero(feeds));
      found &= (1u << at) - 1;  // the tabs before it
      if (found) tabs(i, found);
      return i + at;
    }
    if (found) tabs(i, found);
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kLow7 = 0x7F7F7F7F7F7F7F7F;
    // The top bit of each byte of `word` that is `byte`, exactly: no carry crosses a byte.
    const auto bytesEqual = [](std::uint64_t word, char byte) {
      const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
      return ~(((x & kLow7) + kLow7) | x | kLow7);
    };
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      std::uint64_t found = bytesEqual(word, '\t');
      const std::uint64_t feeds = bytesEqual(word, '\n');
      if (feeds) found &= (feeds & (0 - feeds)) - 1;  // the tabs before the first
      for (; found; found &= found - 1) tabs(i + static_cast<std::size_t>(std::countr_zero(found)) / 8, 1u);
      if (feeds) return i + static_cast<std::size_t>(std::countr_zero(feeds)) / 8;
    }
  }
  for (; i < text.size(); ++i) {
    if (text[i] == '\n') return i;
    if (text[i] == '\t') tabs(i, 1u);
  }
  return text.size();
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

std::size_t PaymentLine::find(std::string_view text, std::size_t fileLine) {
  std::size_t found = 0, later = 0;  // tabs that end one of the first 25 fields, and after them
  const std::size_t end = forEachTabOfLine(text, [&](std::size_t base, unsigned mask) {
    for (; mask && found < kPaymentLineFields; mask &= mask - 1)
      ends_[found++] = base + static_cast<std::size_t>(std::countr_zero(mask));
    for (; mask; mask &= mask - 1) ++later;
  });
  text_ = text.substr(0, end);
  fileLine_ = fileLine;
  count_ = 1 + found + later;
  // With no tab after it, the last field found ends with the line.
  if (found < kPaymentLineFields) ends_[found] = end;
  return end;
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
  // Decided on the file's own bytes: a CR removed from inside a Windows-1257
  // text could leave a valid UTF-8 sequence behind.
  file.savedAsUtf8_ = isUtf8File(bytes);
  removeCarriageReturns(bytes);
  file.bytes_ = std::move(bytes);
  return file;
}

std::size_t PaymentFile::size() const {
  std::size_t count = 0;
  for (Iterator line = begin(); line != end(); ++line) ++count;
  return count;
}

PaymentFile::Iterator PaymentFile::firstLine(std::size_t minFields) const {
  Iterator line(this, PaymentLine(), 0, minFields);
  findLine(line, 0, 1);
  return line;
}

void PaymentFile::findLine(Iterator& line, std::size_t from, std::size_t number) const {
  // Every line feed ends a line, so a final line feed leaves an empty last
  // line and the empty text is one empty line; neither is a payment.
  // Removing carriage returns changed no line's number: only line feeds count.
  const std::string_view text(bytes_);
  for (; from <= text.size(); ++number) {
    const std::size_t end = from + line.line_.find(text.substr(from), number);
    if (line.line_.fieldCount() >= line.minFields_) {
      line.start_ = from;
      return;
    }
    if (end == text.size()) break;  // the last line
    from = end + 1;
  }
  line = end();
}

PaymentLine PaymentFile::lineAt(std::size_t offset, std::size_t fileLine) const {
  return PaymentLine(std::string_view(bytes_).substr(offset), fileLine);
}

PaymentLine PaymentFile::operator[](std::size_t index) const {
  Iterator line = begin();
  for (; index > 0; --index) ++line;
  return *line;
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
