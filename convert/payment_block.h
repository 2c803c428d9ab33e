#pragma once
// The document tree of a payment file: one PmtInf block per payment line (one
// transaction each), and the group header that counts and sums them, in the
// message format given (pain.001.001.03 unless another is asked for). The
// tree of a block is the one definition of its shape: the block writer's
// templates are made from it, and a test and a fuzz target hold the writer
// to it byte for byte.

#include <cstdint>
#include <string>
#include <vector>

#include "convert/batch_totals.h"
#include "convert/block_parts.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "value/value.h"

namespace pervedra {

class TextBuffer;

// The PmtInf block of one payment line; raises the count and adds the amount.
// Its debtor side and its transaction are the same pieces a salary block is
// made of.
NodeRef PMTINFNODE(const PaymentLine& line, BatchTotals& totals, const MessageFormat& format = kPain001v03,
                   Here here = Here::current());
// The text by which markedBlockText marks `slot`: the byte 7F, which no
// markup of a block holds, and a letter for the slot.
inline constexpr char kSlotMark = '\x7F';
std::string slotMarker(BlockSlot slot);

// The salary PmtInf block number `number` (from 1) of `lines`, which share
// their debtor side: as the list its entry {PmtInf -> list} holds, the head
// (BtchBookg, NbOfTxs and CtrlSum of the lines, the category purpose SALA,
// the debtor side of the first line), then {CdtTrfTxInf -> transaction} per
// line in order. Raises the count and adds the amounts.
ListRef SALARYBLOCKNODE(const std::vector<PaymentLine>& lines, long long number, BatchTotals& totals,
                        const MessageFormat& format = kPain001v03, Here here = Here::current());

// The pieces whose texts the block writer makes templates of.
enum class BlockPiece {
  Whole,        // a payment's block
  SalaryHead,   // a salary block up to its first transaction
  Transaction,  // one CdtTrfTxInf of a salary block
  SalaryEnd,    // what follows a salary block's last transaction
};
// The text of `piece` for the shape `shape` with markers in its slots:
// HASH2XML's text of the trees above, cut where a salary block's list
// entries meet.
std::string markedBlockText(BlockPiece piece, std::uint32_t shape, const MessageFormat& format,
                            Here here = Here::current());

// Appends the block (a node, or a salary block's list) as the document's
// block list writes it: {PmtInf -> block} at its level, through HASH2XML.
void appendBlockText(TextBuffer& out, const Value& block, Here here = Here::current());

// The group header for the totals, stamped now: after the last payment line.
NodeRef GRPHDRNODE(const BatchTotals& totals, Here here = Here::current());
// The same with the stamp `stamp` for MsgId and CreDtTm.
NodeRef GRPHDRNODE(const BatchTotals& totals, const DateTime& stamp, Here here = Here::current());

// The root of the document: the two namespace attributes (the format's
// namespace) and the block list (group header first, then one {PmtInf} node
// per payment) as CstmrCdtTrfInitn.
NodeRef documentRoot(const ListRef& blocks, const MessageFormat& format = kPain001v03, Here here = Here::current());

}  // namespace pervedra
