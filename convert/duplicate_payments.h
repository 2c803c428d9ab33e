#pragma once
// The same payment twice in one file, as when an accounting export is run
// twice into one file: the bank takes both and pays twice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
// place each (not their texts: a file of millions of lines stays small). A
// line whose hash matches is compared in full.
class DuplicatePayments {
 public:
  explicit DuplicatePayments(const PaymentFile& file);
  // A payment line's key hashed, and its place in the table asked of the
  // memory ahead of time: work on the line can go on while it comes.
  // `amount` is its amount's text as written (writtenAmount).
  struct Probe {
    const PaymentLine* line;
    std::uint32_t check;
  };
  Probe prepare(const PaymentLine& line, std::string_view amount);
  // The file line of the first earlier payment line with the same key as
  // the probe's, 0 when there is none; the line is remembered in that case only.
  std::size_t earlierCopyOf(const Probe& probe);

 private:
  // 8 bytes a remembered line in the table, half empty at most, and 16 in
  // the list of places, written in order.
  struct Slot {
    std::uint32_t check = 0;  // the key's hash: it also places the slot
    std::uint32_t place = 0;  // 1 + the index of the line's place; 0: free
  };
  struct Place {
    std::size_t offset;  // where the line starts in the file's bytes
    std::size_t line;    // its file line
  };
  void grow();

  const PaymentFile& file_;
  std::vector<Slot> slots_;  // open addressing, a power of two
  std::vector<Place> places_;
};

}  // namespace pervedra
