#pragma once
// The same payment twice in one file, as when an accounting export is run
// twice into one file: the bank takes both and pays twice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/mokesis_lines.h"

namespace pervedra {

// The fields that make two payment lines the same payment, as the conversion
// writes them, in one text: the payment identifier (normalised and cut), the
// debtor's and the creditor's IBAN, the amount as its decimal text, the
// currency (EUR when empty), the reference and, only where it is written
// (no reference), the purpose.
std::string duplicateKeyOf(const PaymentLine& line);

// Remembers the payment lines of one file as they are walked, a hash and a
// place each (not their texts: a file of millions of lines stays small).
class DuplicatePayments {
 public:
  explicit DuplicatePayments(const PaymentFile& file) : file_(file) {}
  // The file line of the first earlier payment line with the same key as
  // `line`, 0 when there is none; `line` is remembered in that case only.
  std::size_t earlierCopyOf(const PaymentLine& line);

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t offset = 0;  // where the line starts in the file's bytes
    std::size_t line = 0;    // its file line; 0: the slot is free
  };
  void grow();

  const PaymentFile& file_;
  std::vector<Slot> slots_;  // open addressing, a power of two, at most half full
  std::size_t used_ = 0;
};

}  // namespace pervedra
