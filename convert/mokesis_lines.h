#pragma once
// The payment file reader: a LITAS-ESIS payment file is Windows-1257 text,
// lines separated by line feeds (carriage returns carry no meaning), fields
// by tabs; every line of at least 25 fields is a payment.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "xml/value.h"

namespace pervedra {

class ValueTextWriter;

// The count of fields that makes a line a payment line.
inline constexpr std::size_t kPaymentLineFields = 25;

// One payment line: its field texts, numbered from 1, untrimmed. A view into
// the bytes of the PaymentFile it came from, valid while that file lives.
class PaymentLine {
 public:
  // Field `number` (1-based); an empty view for 0 and beyond the last field.
  std::string_view field(std::size_t number) const {
    if (number == 0 || number > count_) return {};
    std::uint32_t begin = number == 1 ? 0 : ends_[number - 2] + 1;
    return {text_ + begin, ends_[number - 1] - begin};
  }
  std::size_t fieldCount() const { return count_; }

 private:
  friend class PaymentFile;
  PaymentLine(const char* text, const std::uint32_t* ends, std::uint32_t count)
      : text_(text), ends_(ends), count_(count) {}

  const char* text_;
  // Where each field ends, counted from the start of the line; the next
  // field starts one byte (the tab) later.
  const std::uint32_t* ends_;
  std::uint32_t count_;
};

// The payment lines of one file in file order; owns the bytes they view.
// Lines are handed out as views: range-for with `const PaymentLine&` works.
class PaymentFile {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = PaymentLine;
    using difference_type = std::ptrdiff_t;
    using reference = PaymentLine;
    using pointer = void;

    Iterator() = default;
    Iterator(const PaymentFile* file, std::size_t index) : file_(file), index_(index) {}
    PaymentLine operator*() const { return (*file_)[index_]; }
    Iterator& operator++() { ++index_; return *this; }
    Iterator operator++(int) { Iterator before = *this; ++index_; return before; }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const PaymentFile* file_ = nullptr;
    std::size_t index_ = 0;
  };

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  // The line at `index` (0-based, below size()).
  PaymentLine operator[](std::size_t index) const {
    const LineStart& line = lines_[index];
    std::size_t next = index + 1 < lines_.size() ? lines_[index + 1].firstEnd : ends_.size();
    return PaymentLine(bytes_.data() + line.text, ends_.data() + line.firstEnd,
                       static_cast<std::uint32_t>(next - line.firstEnd));
  }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  friend PaymentFile paymentLinesOf(std::string bytes, Here here);

  // Where a line's text starts in bytes_, and its first field end in ends_.
  struct LineStart {
    std::size_t text;
    std::size_t firstEnd;
  };

  std::string bytes_;                // the file without its carriage returns
  std::vector<std::uint32_t> ends_;  // the field ends of all lines, line after line
  std::vector<LineStart> lines_;
};

// Reads the payment lines of `path`. Never fails: a path that is empty, names
// nothing, a folder or an unreadable file yields no lines.
PaymentFile MOKESISLINES(const std::filesystem::path& path, Here here = Here::current());
// The same reading of bytes already in memory. A line of 4 GiB or more, which
// no payment order can be, is skipped like a short line.
PaymentFile paymentLinesOf(std::string bytes, Here here = Here::current());

// Value texts for error reports: a line is a list of texts, a file a list of lines.
void writeValueText(ValueTextWriter& out, const PaymentLine& line);
void writeValueText(ValueTextWriter& out, const PaymentFile& file);

}  // namespace pervedra
