#include "convert/document_text.h"

#include <cstring>

#include "convert/payment_block.h"
#include "errors/frame.h"
#include "errors/raise.h"
#include "platform/system.h"
#include "xml/hash2xml.h"

namespace pervedra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Room kept before the blocks for everything that precedes them (about 500
// bytes); the front is copied into it, so the blocks never move.
constexpr std::size_t kFrontRoom = 1024;

// Appends an entry of the block list as the root's NodeList writes it: the
// entry's content alone, at level 2.
void appendEntry(std::string& out, const NodeRef& entry, Here here) {
  static const Value kEntryLevel = Decimal::fromInteger(2);
  appendHash2Xml(out, Missing{}, entry, kEntryLevel, Missing{}, Missing{}, Missing{}, here);
}

}  // namespace

DocumentText::DocumentText(std::size_t expectedBlocks, const MessageFormat& format)
    : text_(kFrontRoom, ' '), expectedBlocks_(expectedBlocks), format_(&format) {}

void DocumentText::appendBlock(const NodeRef& entry, Here here) {
  Frame frame(here, "APPENDBLOCK", {entry});
  const std::size_t before = text_.size();
  appendEntry(text_, entry, Here::current());
  if (++blocks_ == 1) {
    // Blocks differ in size only by their field texts: a little over the
    // first block's size each avoids regrowing a buffer of hundreds of MB.
    const std::size_t block = text_.size() - before;
    text_.reserve(kFrontRoom + (block + block / 4) * expectedBlocks_ + 4096);
    // Filled once, front to back: large pages make its first touch cheap.
    currentSystem().adviseLargeBuffer(text_.data() + text_.size(), text_.capacity() - text_.size());
  }
}

std::string_view DocumentText::finish(const NodeRef& headerEntry, Here here) {
  std::string whole, header;
  Frame frame(here, "FINISHDOCUMENT", {headerEntry}, {whole, header});
  // The document with the header entry alone; the blocks go right after it.
  whole = HASH2XML("Document", documentRoot(makeList({headerEntry}), *format_));
  appendEntry(header, headerEntry, Here::current());
  const std::size_t at = whole.find(header);
  if (at == std::string::npos) {
    ErrorRecord record;
    record.GENCODE = EG_ARG;
    record.SUBSYSTEM = "PERVEDRA";
    record.DESCRIPTION = "Group header not found in the document text";
    record.OPERATION = "FINISHDOCUMENT";
    raiseError(std::move(record));
    return {};
  }
  const std::size_t split = at + header.size();
  text_.append(whole, split);

  const std::size_t frontSize = kByteOrderMark.size() + split;
  std::size_t room = kFrontRoom;
  if (frontSize > room) {  // only for a control total hundreds of digits long
    text_.insert(0, frontSize - room, ' ');
    room = frontSize;
  }
  char* front = text_.data() + (room - frontSize);
  std::memcpy(front, kByteOrderMark.data(), kByteOrderMark.size());
  std::memcpy(front + kByteOrderMark.size(), whole.data(), split);
  return std::string_view(text_).substr(room - frontSize);
}

}  // namespace pervedra
