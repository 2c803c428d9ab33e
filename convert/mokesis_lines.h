#pragma once
// The payment file reader: a LITAS-ESIS payment file is Windows-1257 text,
// lines separated by line feeds (carriage returns carry no meaning), fields
// by tabs; every line of at least 25 fields is a payment.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "xml/value.h"

namespace pervedra {

// One payment line: its field texts, numbered from 1, untrimmed. Views into
// the bytes of the PaymentFile it came from.
class PaymentLine {
 public:
  // Field `number` (1-based); an empty view beyond the last field.
  std::string_view field(std::size_t number) const;
  std::size_t fieldCount() const;
  // ... representation chosen by the reader
};

// The payment lines of one file in file order; owns the bytes they view.
class PaymentFile {
 public:
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  const PaymentLine& operator[](std::size_t index) const;  // 0-based
  auto begin() const;
  auto end() const;
  // ... representation chosen by the reader
};

// Reads the payment lines of `path`. Never fails: a path that is empty, names
// nothing, a folder or an unreadable file yields no lines.
PaymentFile MOKESISLINES(const std::filesystem::path& path, Here here = Here::current());
// The same reading of bytes already in memory.
PaymentFile paymentLinesOf(std::string bytes);

}  // namespace pervedra
