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

// The count of fields that makes a line a payment line; no later field is read.
inline constexpr std::size_t kPaymentLineFields = 25;

// One payment line: its field texts, numbered from 1, untrimmed. A view into
// the bytes of the PaymentFile it came from, valid while that file lives.
class PaymentLine {
 public:
  // Field `number` (1-based); an empty view for 0 and beyond the last field.
  std::string_view field(std::size_t number) const {
    if (number == 0 || number > count_) return {};
    if (number > kPaymentLineFields) return laterField(number);
    const std::size_t begin = number == 1 ? 0 : ends_[number - 2] + 1;
    return text_.substr(begin, ends_[number - 1] - begin);
  }
  std::size_t fieldCount() const { return count_; }
  // The whole line, its tabs included.
  std::string_view text() const { return text_; }
  // Where the line stands in the file: every line counted from 1, as line
  // feeds count them, the short lines that are skipped included.
  std::size_t fileLine() const { return fileLine_; }

 private:
  friend class PaymentFile;
  // Finds the fields of `text`, one line without its line feed.
  PaymentLine(std::string_view text, std::size_t fileLine);

  std::string_view laterField(std::size_t number) const;

  std::string_view text_;
  std::size_t fileLine_;
  std::size_t count_ = 1;
  // Where each of the first 25 fields ends within the line; the next field
  // starts one byte (the tab) later. Later fields are looked up when asked for.
  std::size_t ends_[kPaymentLineFields] = {};
};

// The payment lines of one file in file order; owns the bytes they view.
// Lines are handed out as views, found anew at each access: keep the line
// (range-for with `const PaymentLine&`) rather than indexing again per field.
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
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const PaymentFile* file_ = nullptr;
    std::size_t index_ = 0;
  };

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  // The bytes the file holds, its carriage returns removed.
  std::size_t byteCount() const { return bytes_.size(); }
  // The line at `index` (0-based, below size()).
  PaymentLine operator[](std::size_t index) const {
    const LineSpan& span = lines_[index];
    return PaymentLine(std::string_view(bytes_).substr(span.start, span.length), span.fileLine);
  }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  friend PaymentFile paymentLinesOf(std::string bytes, Here here);

  // Where a payment line lies in bytes_, without its line feed, and its
  // number among all lines of the file.
  struct LineSpan {
    std::size_t start;
    std::size_t length;
    std::size_t fileLine;
  };

  std::string bytes_;  // the file without its carriage returns
  std::vector<LineSpan> lines_;
};

// Reads the payment lines of `path`. Never fails: a path that is empty, names
// nothing, a folder or an unreadable file yields no lines.
PaymentFile MOKESISLINES(const std::filesystem::path& path, Here here = Here::current());
// The same reading of bytes already in memory.
PaymentFile paymentLinesOf(std::string bytes, Here here = Here::current());

// Value texts for error reports. A line is the list of its field texts. A
// whole file is shown by its size alone, "<payment file: 2000 payment lines,
// 511872 bytes>": its lines hold names, accounts and personal codes, and the
// report is sent by e-mail; the line in progress is in the frames of the
// routines that handle it.
void writeValueText(ValueTextWriter& out, const PaymentLine& line);
void writeValueText(ValueTextWriter& out, const PaymentFile& file);

}  // namespace pervedra
