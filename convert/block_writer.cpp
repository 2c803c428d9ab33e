#include "convert/block_writer.h"

#include <cstring>

#include "convert/payment_block.h"
#include "errors/frame.h"
#include "errors/raise.h"
#include "xml/escape.h"
#include "xml/text_buffer.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

// The name of the element whose opening tag (or attribute) `markup` ends in.
std::string_view elementBefore(std::string_view markup) {
  const std::size_t open = markup.rfind('<');
  if (open == std::string_view::npos) return {};
  const std::string_view tag = markup.substr(open + 1);
  return tag.substr(0, tag.find_first_of(" >"));
}

// Copies `n` bytes of fixed text in runs of kFixedSlack, a few vector moves
// each: the source has kFixedSlack bytes of padding past its end and the room
// as much past the copy.
char* copyFixed(char* to, const char* from, std::size_t n) {
  constexpr std::size_t kRun = BlockTemplate::kFixedSlack;
  char* const end = to + n;
  for (char* at = to; at < end; at += kRun, from += kRun) std::memcpy(at, from, kRun);
  return end;
}

void raiseTemplateError(const char* description, std::uint32_t shape) {
  raiseError(programError(description, "BLOCKTEMPLATE", std::vector<Value>{Decimal::fromInteger(shape)}));
}

}  // namespace

BlockTemplate::BlockTemplate(BlockPiece piece, std::uint32_t shape, const MessageFormat& format, Here here) {
  std::string marked;
  const int pieceNumber = static_cast<int>(piece);
  Frame frame(here, "BLOCKTEMPLATE", {pieceNumber, shape, format}, {marked});
  marked = markedBlockText(piece, shape, format);
  // Each marker is the mark byte and the slot's letter; the text between
  // two markers is fixed.
  text_.reserve(marked.size());
  std::size_t from = 0;
  for (std::size_t at = marked.find(kSlotMark); at != std::string::npos; at = marked.find(kSlotMark, from)) {
    const int slot = at + 1 < marked.size() ? marked[at + 1] - 'A' : -1;
    if (slot < 0 || static_cast<std::size_t>(slot) >= kBlockSlots) {
      raiseTemplateError("Block template with an unknown slot marker", shape);
      return;
    }
    text_.append(marked, from, at - from);
    pieces_.push_back({text_.size(), static_cast<BlockSlot>(slot), {}});
    from = at + 2;
  }
  text_.append(marked, from);
  fixedSize_ = text_.size();
  // Padding, so that copyFixed may read a whole run past the end.
  text_.append(kFixedSlack, '\0');
  // The element names point into text_, now that it no longer grows.
  for (Piece& piece : pieces_) piece.element = elementBefore(std::string_view(text_).substr(0, piece.fixedEnd));
}

void BlockTemplate::write(TextBuffer& out, const BlockParts& parts, std::string_view& element) const {
  // Room for the whole block is made once: the fixed text, copied 64 bytes
  // at a time, and each value at its widest escaped. A block with a huge
  // value goes a value at a time instead, so that the room asked for stays small.
  std::size_t valueBytes = 0;
  for (const Piece& piece : pieces_) valueBytes += parts.slot(piece.slot).text.size();
  if (valueBytes > kLargeValues) {
    writeLarge(out, parts, element);
    return;
  }
  char* const start = out.room(text_.size() + kFixedSlack * (pieces_.size() + 1) + escapedRoom(valueBytes) +
                               pieces_.size() * escapedRoom(0));
  char* to = start;
  const char* const fixed = text_.data();
  std::size_t from = 0;
  for (const Piece& piece : pieces_) {
    to = copyFixed(to, fixed + from, piece.fixedEnd - from);
    element = piece.element;
    // As XMLTEXT writes a text with its length limit: cut, trimmed, escaped,
    // in UTF-8; the writer's own texts are that already.
    const SlotText& slot = parts.slot(piece.slot);
    if (isVerbatimSlot(piece.slot)) {
      std::memcpy(to, slot.text.data(), slot.text.size());
      to += slot.text.size();
    } else {
      to = escapeInto(to, writtenPart(slot.text, slot.limit), true);
    }
    from = piece.fixedEnd;
  }
  element = {};
  to = copyFixed(to, fixed + from, fixedSize_ - from);
  out.advance(static_cast<std::size_t>(to - start));
}

void BlockTemplate::writeLarge(TextBuffer& out, const BlockParts& parts, std::string_view& element) const {
  const std::string_view text = std::string_view(text_).substr(0, fixedSize_);
  std::size_t from = 0;
  for (const Piece& piece : pieces_) {
    out.append(text.substr(from, piece.fixedEnd - from));
    element = piece.element;
    const SlotText& slot = parts.slot(piece.slot);
    appendEscaped(out, writtenPart(slot.text, slot.limit), true);
    from = piece.fixedEnd;
  }
  element = {};
  out.append(text.substr(from));
}

const BlockTemplate& PaymentBlockWriter::templateFor(BlockPiece piece, std::uint32_t shape) {
  // One key for the piece and the shape: shapes stay below kBlockShapes.
  const std::uint32_t key = static_cast<std::uint32_t>(piece) * kBlockShapes + shape;
  if (last_ && key == lastKey_) return *last_;
  std::unique_ptr<BlockTemplate>& made = templates_[key];
  if (!made) made = std::make_unique<BlockTemplate>(piece, shape, *format_);
  lastKey_ = key;
  last_ = made.get();
  return *last_;
}

void PaymentBlockWriter::write(TextBuffer& out, const PaymentLine& line, BatchTotals& totals, Here here) {
  std::string_view element;
  // Named as the routine whose block this is: a report shows the line, the
  // totals, the format, the amount and the element being written.
  Frame frame(here, "PMTINFNODE", {line, totals, *format_}, {parts_.amount, element});
  readBlockParts(parts_, line, totals, *format_);
  templateFor(BlockPiece::Whole, parts_.shape).write(out, parts_, element);
}

void PaymentBlockWriter::writeSalaryHead(TextBuffer& out, const PaymentLine& first, long long number,
                                         const BatchTotals& group, Here here) {
  std::string_view element;
  Frame frame(here, "SALARYBLOCKNODE", {first, number, group, *format_}, {element});
  parts_.shape = 0;
  parts_.slots = {};
  readDebtorSide(parts_, first, *format_);
  readSalaryHead(parts_, number, group);
  templateFor(BlockPiece::SalaryHead, parts_.shape).write(out, parts_, element);
}

void PaymentBlockWriter::writeTransaction(TextBuffer& out, const PaymentLine& line, BatchTotals& totals, Here here) {
  std::string_view element;
  Frame frame(here, "CDTTRFTXINF", {line, totals, *format_}, {parts_.amount, element});
  parts_.shape = 0;
  parts_.slots = {};
  readTransaction(parts_, line, totals, *format_);
  templateFor(BlockPiece::Transaction, parts_.shape).write(out, parts_, element);
}

void PaymentBlockWriter::writeSalaryEnd(TextBuffer& out) {
  std::string_view element;
  templateFor(BlockPiece::SalaryEnd, 0).write(out, parts_, element);
}

}  // namespace pervedra
