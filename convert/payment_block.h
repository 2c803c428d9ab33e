#pragma once
// The document tree of a payment file: one PmtInf block per payment line (one
// transaction each), and the group header that counts and sums them, in the
// message format given (pain.001.001.03 unless another is asked for). The
// tree of a block is the one definition of its shape: the block writer's
// templates are made from it, and a test and a fuzz target hold the writer
// to it byte for byte.

#include <cstdint>
#include <string>

#include "convert/batch_totals.h"
#include "convert/block_parts.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "value/value.h"

namespace pervedra {

class TextBuffer;

// The PmtInf block of one payment line; raises the count and adds the amount.
NodeRef PMTINFNODE(const PaymentLine& line, BatchTotals& totals, const MessageFormat& format = kPain001v03,
                   Here here = Here::current());
// The block of the shape `shape` (BlockShapeBit values) whose every slot
// holds its marker instead of a payment's text: what a template is made of.
NodeRef markedBlockTree(std::uint32_t shape, const MessageFormat& format, Here here = Here::current());
// The text by which markedBlockTree marks `slot`: the byte 7F, which no
// markup of a block holds, and a letter for the slot.
inline constexpr char kSlotMark = '\x7F';
std::string slotMarker(BlockSlot slot);

// Appends the block as the document's block list writes it: {PmtInf ->
// block} at its level, through HASH2XML.
void appendBlockText(TextBuffer& out, const NodeRef& block, Here here = Here::current());

// The group header for the totals, stamped now: after the last payment line.
NodeRef GRPHDRNODE(const BatchTotals& totals, Here here = Here::current());
// The same with the stamp `stamp` for MsgId and CreDtTm.
NodeRef GRPHDRNODE(const BatchTotals& totals, const DateTime& stamp, Here here = Here::current());

// The root of the document: the two namespace attributes (the format's
// namespace) and the block list (group header first, then one {PmtInf} node
// per payment) as CstmrCdtTrfInitn.
NodeRef documentRoot(const ListRef& blocks, const MessageFormat& format = kPain001v03, Here here = Here::current());

}  // namespace pervedra
