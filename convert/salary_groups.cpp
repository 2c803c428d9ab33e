#include "convert/salary_groups.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "convert/block_parts.h"
#include "errors/frame.h"
#include "errors/raise.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

// The slots of the debtor side, each written as the block's head writes it.
constexpr BlockSlot kDebtorSlots[] = {BlockSlot::ExecutionDate,      BlockSlot::DebtorName,
                                      BlockSlot::DebtorId,           BlockSlot::DebtorAccount,
                                      BlockSlot::DebtorBic,          BlockSlot::UltimateDebtorName,
                                      BlockSlot::UltimateDebtorId};
static_assert(kDebtorSideShape < 256, "the debtor side's shape is one byte of the key");

// The debtor side of `line` as `format` writes it, into `key`: the shape's
// debtor bits, then each slot's characters as written (cut, trimmed, a
// control byte as "?"), parted by tabs, which no written text holds. Two
// lines with equal keys get the same head, byte for byte.
void writtenDebtorSide(std::string& key, BlockParts& parts, const PaymentLine& line, const MessageFormat& format) {
  parts.shape = 0;
  parts.slots = {};
  readDebtorSide(parts, line, format);
  key.assign(1, static_cast<char>(parts.shape & kDebtorSideShape));
  for (BlockSlot slot : kDebtorSlots) {
    const SlotText& text = parts.slot(slot);
    const std::size_t from = key.size();
    key.append(isVerbatimSlot(slot) ? text.text : writtenPart(text.text, text.limit));
    for (std::size_t at = from; at < key.size(); ++at)
      if (static_cast<unsigned char>(key[at]) < ' ') key[at] = writtenCharacter(key[at]);
    key.push_back('\t');
  }
}

}  // namespace

SalaryGroups::SalaryGroups(const PaymentFile& file, const MessageFormat& format, KeyHash keyHash, Here here)
    : file_(file) {
  Frame frame(here, "SALARYGROUPS", {file, format});
  // The groups by their key's hash; several may share one.
  std::unordered_multimap<std::size_t, std::uint32_t> table;
  BlockParts parts, earlierParts;
  std::string key, earlierKey, amount;
  // The key of the group last found: a payroll's lines follow one another
  // with the same debtor side, and compare with it without reading again.
  std::size_t lastGroup = 0, lastHash = 0;
  std::string lastKey;
  std::vector<std::uint32_t> groupOf;
  places_.reserve(file.bytes().size() / 128);
  groupOf.reserve(places_.capacity());
  for (const PaymentLine& line : file) {
    if (places_.size() == std::numeric_limits<std::uint32_t>::max()) {
      raiseError(programError("Too many payment lines for a salary file", "SALARYGROUPS"));
      return;
    }
    writtenDebtorSide(key, parts, line, format);
    const std::size_t hash = keyHash(key);
    std::size_t group;
    if (!groups_.empty() && hash == lastHash && key == lastKey) {
      group = lastGroup;
    } else {
      // Among the groups of this hash, the one whose first line has this key.
      const auto [from, to] = table.equal_range(hash);
      const auto found = std::find_if(from, to, [&](const auto& candidate) {
        const Place& first = places_[groups_[candidate.second].firstLine];
        writtenDebtorSide(earlierKey, earlierParts, file.lineAt(first.offset, first.line), format);
        return earlierKey == key;
      });
      if (found != to) {
        group = found->second;
      } else {
        group = groups_.size();
        groups_.push_back({{}, places_.size()});
        table.emplace(hash, static_cast<std::uint32_t>(group));
      }
      lastGroup = group;
      lastHash = hash;
      lastKey = key;
    }
    groups_[group].totals.addPayment(line.field(21), amount);
    groupOf.push_back(static_cast<std::uint32_t>(group));
    places_.push_back({file.offsetOf(line), line.fileLine()});
  }
  // The lines group by group, each group's in file order: a counting sort.
  std::size_t begin = 0;
  for (Group& group : groups_) {
    group.begin = begin;
    begin += static_cast<std::size_t>(group.totals.count);
  }
  order_.resize(places_.size());
  std::vector<std::size_t> next(groups_.size());
  for (std::size_t g = 0; g < groups_.size(); ++g) next[g] = groups_[g].begin;
  for (std::size_t at = 0; at < groupOf.size(); ++at) order_[next[groupOf[at]]++] = static_cast<std::uint32_t>(at);
}

PaymentLine SalaryGroups::line(std::size_t group, std::size_t index) const {
  const Place& place = places_[order_[groups_[group].begin + index]];
  return file_.lineAt(place.offset, place.line);
}

void writeValueText(ValueTextWriter& out, const SalaryGroups& groups) {
  out.append("<salary groups: ");
  writeValueText(out, static_cast<unsigned long>(groups.size()));
  out.append(">");
}

}  // namespace pervedra
