#include "convert/document_text.h"

#include "convert/payment_block.h"
#include "errors/frame.h"
#include "errors/raise.h"
#include "platform/output_file.h"
#include "xml/hash2xml.h"
#include "xml/text_buffer.h"

namespace pervedra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Appends an entry of the block list as the root's NodeList writes it: the
// entry's content alone, at level 2.
template <class Out>
void appendEntry(Out& out, const NodeRef& entry, Here here) {
  static const Value kEntryLevel = Decimal::fromInteger(2);
  appendHash2Xml(out, Missing{}, entry, kEntryLevel, Missing{}, Missing{}, Missing{}, here);
}

}  // namespace

DocumentText::DocumentText(OutputFile& file, const MessageFormat& format) : file_(file), format_(&format) {
  // Room for a full buffer and the block that takes it past the mark, so
  // that an ordinary block never makes it grow.
  out_.room(kBufferBytes + kBufferBytes / 8);
}

bool DocumentText::begin(const NodeRef& headerEntry, Here here) {
  std::string whole, header;
  Frame frame(here, "BEGINDOCUMENT", {headerEntry}, {whole, header});
  // The document with the header entry alone: the blocks go right after it.
  whole = HASH2XML("Document", documentRoot(makeList({headerEntry}), *format_));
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
  out_.append(kByteOrderMark);
  out_.append(std::string_view(whole).substr(0, split));
  closing_.assign(whole, split);
  return flush(kBufferBytes);
}

bool DocumentText::appendBlock(const NodeRef& entry, Here here) {
  Frame frame(here, "APPENDBLOCK", {entry});
  appendEntry(out_, entry, Here::current());
  return flush(kBufferBytes);
}

bool DocumentText::finish(Here here) {
  Frame frame(here, "FINISHDOCUMENT");
  out_.append(closing_);
  return flush(0);
}

bool DocumentText::flush(std::size_t atLeast) {
  if (file_.status() != WriteStatus::Written) return false;
  if (out_.size() < atLeast || out_.size() == 0) return true;
  const bool written = file_.write(out_.textFrom(0));
  out_.truncate(0);
  // A block of a huge field made the buffer grow: give the memory back.
  if (buffer_.size() > 4 * kBufferBytes) {
    buffer_.resize(kBufferBytes + kBufferBytes / 8);
    buffer_.shrink_to_fit();
  }
  return written;
}

}  // namespace pervedra
