#include "convert/document_text.h"

#include "convert/payment_block.h"
#include "errors/frame.h"
#include "errors/raise.h"
#include "platform/output_file.h"
#include "xml/hash2xml.h"

namespace pervedra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Appends an entry of the block list as the root's NodeList writes it: the
// entry's content alone, at level 2.
void appendEntry(std::string& out, const NodeRef& entry, Here here) {
  static const Value kEntryLevel = Decimal::fromInteger(2);
  appendHash2Xml(out, Missing{}, entry, kEntryLevel, Missing{}, Missing{}, Missing{}, here);
}

}  // namespace

DocumentText::DocumentText(OutputFile& file) : file_(file) {
  // Room for a full buffer and the block that takes it past the mark, so
  // that an ordinary block never makes it grow.
  buffer_.reserve(kBufferBytes + kBufferBytes / 8);
}

bool DocumentText::begin(const NodeRef& headerEntry, Here here) {
  std::string whole, header;
  Frame frame(here, "BEGINDOCUMENT", {headerEntry}, {whole, header});
  // The document with the header entry alone: the blocks go right after it.
  whole = HASH2XML("Document", documentRoot(makeList({headerEntry})));
  appendEntry(header, headerEntry, Here::current());
  const std::size_t at = whole.find(header);
  if (at == std::string::npos) {
    ErrorRecord record;
    record.GENCODE = EG_ARG;
    record.SUBSYSTEM = "PERVEDRA";
    record.DESCRIPTION = "Group header not found in the document text";
    record.OPERATION = "BEGINDOCUMENT";
    raiseError(std::move(record));
    return false;
  }
  const std::size_t split = at + header.size();
  buffer_.append(kByteOrderMark);
  buffer_.append(whole, 0, split);
  closing_.assign(whole, split);
  return flush(kBufferBytes);
}

bool DocumentText::appendBlock(const NodeRef& entry, Here here) {
  Frame frame(here, "APPENDBLOCK", {entry});
  appendEntry(buffer_, entry, Here::current());
  return flush(kBufferBytes);
}

bool DocumentText::finish(Here here) {
  Frame frame(here, "FINISHDOCUMENT");
  buffer_.append(closing_);
  return flush(0);
}

bool DocumentText::flush(std::size_t atLeast) {
  if (file_.status() != WriteStatus::Written) return false;
  if (buffer_.size() < atLeast || buffer_.empty()) return true;
  const bool written = file_.write(buffer_);
  buffer_.clear();
  // A block of a huge field made the buffer grow: give the memory back.
  if (buffer_.capacity() > 4 * kBufferBytes) {
    std::string().swap(buffer_);
    buffer_.reserve(kBufferBytes + kBufferBytes / 8);
  }
  return written;
}

}  // namespace pervedra
