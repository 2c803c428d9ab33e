#pragma once
// The block writer: a payment line's PmtInf block written straight from its
// parts into the output, through a template. A template is the text of a
// block of one shape with every payment text replaced by its slot: the
// fixed markup between two slots is one piece, copied whole. It is made once
// per format and shape, the first time a payment of that shape comes, by
// serialising the tree PMTINFNODE's shape definition builds with marker
// values (markedBlockText) through HASH2XML: so the tree stays the one
// definition of a block, and the writer writes exactly what HASH2XML writes
// for PMTINFNODE's tree (a test and a fuzz target compare the two). A salary
// block is written from three templates of the same trees: its head, one
// transaction per line and its end.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/batch_totals.h"
#include "convert/block_parts.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "convert/payment_block.h"
#include "value/value.h"

namespace pervedra {

class TextBuffer;

class BlockTemplate {
 public:
  // The template of `piece` of `shape` (BlockShapeBit values) in `format`.
  BlockTemplate(BlockPiece piece, std::uint32_t shape, const MessageFormat& format, Here here = Here::current());

  // Appends the block of `parts`, which must have this template's shape.
  // `element` names the element whose text is being written, for a report.
  void write(TextBuffer& out, const BlockParts& parts, std::string_view& element) const;

  // The fixed texts and slots in order, for tests: what came out of HASH2XML.
  struct Piece {
    std::size_t fixedEnd;    // the fixed text before the slot ends here in text_
    BlockSlot slot;
    std::string_view element;  // the name of the element (or attribute's element) of the slot
  };
  const std::vector<Piece>& pieces() const { return pieces_; }
  std::string_view text() const { return std::string_view(text_).substr(0, fixedSize_); }

  // The padding after the fixed texts and the unit of their copy.
  static constexpr std::size_t kFixedSlack = 64;
  // Values of more bytes than this in one block are written one at a time.
  static constexpr std::size_t kLargeValues = 64 * 1024;

 private:
  void writeLarge(TextBuffer& out, const BlockParts& parts, std::string_view& element) const;

  std::string text_;  // every fixed text, one after another, then kFixedSlack bytes of padding
  std::size_t fixedSize_ = 0;
  std::vector<Piece> pieces_;
};

class PaymentBlockWriter {
 public:
  explicit PaymentBlockWriter(const MessageFormat& format) : format_(&format) {}

  // Appends the block of `line`; raises the count and adds the amount, as PMTINFNODE does.
  void write(TextBuffer& out, const PaymentLine& line, BatchTotals& totals, Here here = Here::current());

  // A salary block, as SALARYBLOCKNODE's tree writes it: the head of block
  // `number`, whose lines `group` counts and sums and whose first is `first`;
  // then each line's transaction, which raises the count and adds the
  // amount; then the end.
  void writeSalaryHead(TextBuffer& out, const PaymentLine& first, long long number, const BatchTotals& group,
                       Here here = Here::current());
  void writeTransaction(TextBuffer& out, const PaymentLine& line, BatchTotals& totals, Here here = Here::current());
  void writeSalaryEnd(TextBuffer& out);

 private:
  const BlockTemplate& templateFor(BlockPiece piece, std::uint32_t shape);

  const MessageFormat* format_;
  BlockParts parts_;  // kept from block to block: its texts' room is made once
  std::unordered_map<std::uint32_t, std::unique_ptr<BlockTemplate>> templates_;
  std::uint32_t lastKey_ = 0;
  const BlockTemplate* last_ = nullptr;
};

}  // namespace pervedra
