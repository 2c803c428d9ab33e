#include "convert/mokesis_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "errors/frame.h"
#include "platform/system.h"

namespace pervedra {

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
  Frame frame(here, "paymentLinesOf", {bytes}, {file});
  // Carriage returns carry no meaning wherever they stand: CR LF and LF read
  // the same, and a lone CR joins the two lines around it.
  std::erase(bytes, '\r');

  // Size the tables once. A payment line holds at least 24 tabs, and each of
  // its fields ends at a tab or at the end of its line; the one more end is
  // for a short line, whose ends are dropped as soon as it is counted.
  std::size_t tabs = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\t'));
  std::size_t mostLines = tabs / (kPaymentLineFields - 1);
  file.lines_.reserve(mostLines);
  file.ends_.reserve(tabs + mostLines + 1);

  const char* text = bytes.data();
  std::size_t size = bytes.size();
  std::size_t lineStart = 0;
  // Every line feed ends a line, so a final line feed leaves an empty last
  // line and the empty text is one empty line; neither is a payment.
  for (;;) {
    const void* lineFeed = std::memchr(text + lineStart, '\n', size - lineStart);
    std::size_t lineEnd = lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text) : size;
    if (lineEnd - lineStart <= std::numeric_limits<std::uint32_t>::max()) {
      std::size_t firstEnd = file.ends_.size();
      for (std::size_t i = lineStart; i < lineEnd; ++i) {
        if (text[i] == '\t') file.ends_.push_back(static_cast<std::uint32_t>(i - lineStart));
      }
      file.ends_.push_back(static_cast<std::uint32_t>(lineEnd - lineStart));
      if (file.ends_.size() - firstEnd >= kPaymentLineFields) {
        file.lines_.push_back({lineStart, firstEnd});
      } else {
        file.ends_.resize(firstEnd);
      }
    }
    if (!lineFeed) break;
    lineStart = lineEnd + 1;
  }
  file.bytes_ = std::move(bytes);
  return file;
}

void writeValueText(ValueTextWriter& out, const PaymentLine& line) {
  out.append("{");
  for (std::size_t n = 1; n <= line.fieldCount(); ++n) {
    if (n > 1) out.append(", ");
    writeValueText(out, line.field(n));
  }
  out.append("}");
}

void writeValueText(ValueTextWriter& out, const PaymentFile& file) {
  out.append("{");
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (i > 0) out.append(", ");
    writeValueText(out, file[i]);
  }
  out.append("}");
}

}  // namespace pervedra
