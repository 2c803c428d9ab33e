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

#include "value/value.h"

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
  PaymentLine() = default;
  // Finds the line that `text` starts with, up to its line feed or the end
  // of `text`, and its fields.
  PaymentLine(std::string_view text, std::size_t fileLine) { find(text, fileLine); }
  // The same, in place: the walk along a file finds every line into one.
  // Returns the line's length, where its line feed stands in `text`.
  std::size_t find(std::string_view text, std::size_t fileLine);

  std::string_view laterField(std::size_t number) const;

  std::string_view text_;
  std::size_t fileLine_ = 0;
  std::size_t count_ = 1;
  // Where each of the first 25 fields ends within the line; the next field
  // starts one byte (the tab) later. Later fields are looked up when asked for.
  std::size_t ends_[kPaymentLineFields] = {};
};

// The payment lines of one file in file order; owns the bytes they view.
// Lines are found as they are walked, with nothing stored per line, so that
// a file of millions of lines costs its bytes and no more: keep the line
// (range-for with `const PaymentLine&`) rather than indexing again per field.
class PaymentFile {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = PaymentLine;
    using difference_type = std::ptrdiff_t;
    using reference = const PaymentLine&;
    using pointer = const PaymentLine*;

    Iterator() = default;
    const PaymentLine& operator*() const { return line_; }
    const PaymentLine* operator->() const { return &line_; }
    Iterator& operator++() {
      // The next line starts after this one's line feed.
      file_->findLine(*this, start_ + line_.text().size() + 1, line_.fileLine() + 1);
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.start_ == b.start_; }

   private:
    friend class PaymentFile;
    Iterator(const PaymentFile* file, const PaymentLine& line, std::size_t start, std::size_t minFields)
        : file_(file), line_(line), start_(start), minFields_(minFields) {}

    const PaymentFile* file_ = nullptr;
    PaymentLine line_;  // the fields found once, when the line was found
    std::size_t start_ = kEnd;  // where the line starts in the file's bytes; kEnd past the last line
    std::size_t minFields_ = kPaymentLineFields;  // the lines walked: those of at least this many fields
  };

  // Every line of the file, the short ones that are not payments included:
  // for the review, which tells about lines that look like lost payments.
  struct EveryLine {
    const PaymentFile* file;
    Iterator begin() const { return file->firstLine(0); }
    Iterator end() const { return file->end(); }
  };

  // The count of payment lines, walked to the end: for tests and reports.
  std::size_t size() const;
  bool empty() const { return begin() == end(); }
  // The bytes the file holds, its carriage returns removed.
  std::size_t byteCount() const { return bytes_.size(); }
  // The line at `index` (0-based, below size()), walked to from the first:
  // for tests and reports, not for a loop over the lines.
  PaymentLine operator[](std::size_t index) const;
  Iterator begin() const { return firstLine(kPaymentLineFields); }
  Iterator end() const { return Iterator(this, PaymentLine(), kEnd, 0); }
  EveryLine everyLine() const { return {this}; }
  // The bytes the lines view, carriage returns removed.
  std::string_view bytes() const { return bytes_; }
  // Whether the file, as its bytes stood before the reading removed
  // anything, was saved as UTF-8 rather than Windows-1257 (isUtf8File).
  bool savedAsUtf8() const { return savedAsUtf8_; }
  // Where `line`, a line of this file, starts in bytes(); and the line found
  // again from that place and its number, as a walk gave it.
  std::size_t offsetOf(const PaymentLine& line) const {
    return static_cast<std::size_t>(line.text().data() - bytes_.data());
  }
  PaymentLine lineAt(std::size_t offset, std::size_t fileLine) const;
  // Whether `line`, a line of this file, is its last and holds something
  // with no line feed after it: a file cut off in the middle of a line (a
  // copy or a download that stopped) ends so.
  bool isUnfinishedLastLine(const PaymentLine& line) const {
    return !line.text().empty() && offsetOf(line) + line.text().size() == bytes_.size();
  }

 private:
  friend PaymentFile paymentLinesOf(std::string bytes, Here here);
  static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

  // The first line of at least `minFields` fields, or end().
  Iterator firstLine(std::size_t minFields) const;
  // Moves `line` to the first line of at least its fields that starts at
  // or after `from`, the start of the file's line number `number`, or to end().
  void findLine(Iterator& line, std::size_t from, std::size_t number) const;

  std::string bytes_;  // the file without its carriage returns
  bool savedAsUtf8_ = false;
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
