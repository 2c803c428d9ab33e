#pragma once
// The payment lines of a salary file grouped by their debtor side as the
// chosen format writes it (the date, Dbtr, DbtrAcct, DbtrAgt, UltmtDbtr):
// each group becomes one salary block. Groups stand in the order of their
// first line, their lines in file order.
//
// What is kept is small beside the file's own bytes (some 200 a line): per
// payment line its place in the file (16 bytes) and its position in the
// group order (4, and 4 more while they are sorted), per group its totals
// and first line; no text of a line. Lines are matched by a hash of their
// debtor side's written text and then compared in full with the group's
// first line, so that two debtors never share a block by a hash alone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "convert/batch_totals.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"

namespace pervedra {

class SalaryGroups {
 public:
  // The hash of a debtor side's written text (a test may give one under
  // which every text collides).
  using KeyHash = std::size_t (*)(std::string_view key);
  static std::size_t standardHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  SalaryGroups(const PaymentFile& file, const MessageFormat& format, KeyHash hash = standardHash,
               Here here = Here::current());

  // The count of groups: the blocks of the salary file.
  std::size_t size() const { return groups_.size(); }
  // The count and sum of the lines of group `group` (from 0).
  const BatchTotals& totals(std::size_t group) const { return groups_[group].totals; }
  // The `index`th line (from 0) of group `group`, in file order.
  PaymentLine line(std::size_t group, std::size_t index) const;

 private:
  struct Place {
    std::size_t offset;  // where the line starts in the file's bytes
    std::size_t line;    // its file line
  };
  struct Group {
    BatchTotals totals;
    std::size_t firstLine;  // index into places_ of its first line
    std::size_t begin = 0;  // where its lines start in order_
  };

  const PaymentFile& file_;
  std::vector<Place> places_;         // the payment lines in file order
  std::vector<std::uint32_t> order_;  // indexes into places_, group by group
  std::vector<Group> groups_;
};

// The groups in a report: how many there are.
void writeValueText(ValueTextWriter& out, const SalaryGroups& groups);

}  // namespace pervedra
