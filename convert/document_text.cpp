#include "convert/document_text.h"

#include "convert/payment_block.h"
#include "convert/stamp_time.h"
#include "errors/frame.h"
#include "errors/raise.h"
#include "platform/output_file.h"
#include "xml/hash2xml.h"
#include "xml/text_buffer.h"

namespace pervedra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The stamp the header is first written with: the width of any real one.
const DateTime kPlaceholderStamp{Date{0, 0, 0}, 0, 0, 0, 0};

void raiseDocumentError(const char* description, const char* operation) {
  raiseError(programError(description, operation));
}

// Where `value` stands as the text of the element `name` within `text`, from `from`.
std::size_t elementText(std::string_view text, std::string_view name, std::string_view value, std::size_t from) {
  std::string element;
  element.reserve(name.size() + value.size() + 4);
  element.append(1, '<').append(name).append(1, '>').append(value).append("</");
  const std::size_t at = text.find(element, from);
  return at == std::string_view::npos ? at : at + name.size() + 2;
}

}  // namespace

DocumentText::DocumentText(OutputFile& file, const MessageFormat& format)
    : file_(file), format_(&format), blocks_(format) {
  // Room for a full buffer and the block that takes it past the mark, so
  // that an ordinary block never makes it move. Reserved, not filled: the
  // pages are touched as the document reaches them, and memory touched for
  // the first time is dear (a file of a few payments touches a few pages).
  buffer_.reserve(kBufferBytes + kBufferBytes / 8);
  spare_.reserve(buffer_.capacity());
}

DocumentText::~DocumentText() {
  // A file written in the background may still be reading the buffer last
  // handed over: its status waits until it is done, before the buffer goes.
  file_.status();
}

bool DocumentText::begin(const BatchTotals& totals, Here here) {
  std::string whole, header;
  Frame frame(here, "BEGINDOCUMENT", {totals}, {whole, header});
  if (file_.status() != WriteStatus::Written) return false;
  const NodeRef headerEntry = makeNode({{"GrpHdr", GRPHDRNODE(totals, kPlaceholderStamp)}});
  // The document with the header entry alone: the blocks go right after it.
  whole = HASH2XML("Document", documentRoot(makeList({headerEntry}), *format_));
  static const Value kEntryLevel = Decimal::fromInteger(2);
  appendHash2Xml(header, Missing{}, headerEntry, kEntryLevel, Missing{}, Missing{}, Missing{});
  const std::size_t at = whole.find(header);
  const std::size_t messageId = elementText(whole, "MsgId", timeStampText(kPlaceholderStamp), at);
  const std::size_t creation = elementText(whole, "CreDtTm", creationText(kPlaceholderStamp), at);
  if (at == std::string::npos || messageId == std::string::npos || creation == std::string::npos) {
    raiseDocumentError("Group header not found in the document text", "BEGINDOCUMENT");
    return false;
  }
  const std::size_t split = at + header.size();
  out_.append(kByteOrderMark);
  messageIdAt_ = kByteOrderMark.size() + messageId;
  creationAt_ = kByteOrderMark.size() + creation;
  out_.append(std::string_view(whole).substr(0, split));
  closing_.assign(whole, split);
  return flush(kBufferBytes);
}

bool DocumentText::appendBlock(const PaymentLine& line, BatchTotals& totals, Here here) {
  Frame frame(here, "APPENDBLOCK", {line});
  blocks_.write(out_, line, totals, Here::current());
  return flush(kBufferBytes);
}

bool DocumentText::appendSalaryBlock(const SalaryGroups& groups, std::size_t group, BatchTotals& totals, Here here) {
  Frame frame(here, "APPENDSALARYBLOCK", {groups, group});
  const BatchTotals& own = groups.totals(group);
  blocks_.writeSalaryHead(out_, groups.line(group, 0), static_cast<long long>(group) + 1, own);
  // A block of a million transactions goes out a buffer at a time.
  for (std::size_t index = 0; index < static_cast<std::size_t>(own.count); ++index) {
    if (!flush(kBufferBytes)) return false;
    blocks_.writeTransaction(out_, groups.line(group, index), totals);
  }
  blocks_.writeSalaryEnd(out_);
  return flush(kBufferBytes);
}

bool DocumentText::finish(Here here) {
  DateTime stamp;
  std::string messageId, creation;
  Frame frame(here, "FINISHDOCUMENT", {}, {stamp, messageId, creation});
  out_.append(closing_);
  if (!flush(0)) return false;
  // The stamp of the group header, taken after the last payment line: never
  // earlier than a block's.
  stamp = stampTime(false);
  messageId = timeStampText(stamp);
  creation = creationText(stamp);
  if (messageId.size() != timeStampText(kPlaceholderStamp).size() ||
      creation.size() != creationText(kPlaceholderStamp).size()) {
    raiseDocumentError("Time stamp wider than the group header's room", "FINISHDOCUMENT");
    return false;
  }
  return file_.overwrite(messageIdAt_, messageId) && file_.overwrite(creationAt_, creation);
}

bool DocumentText::flush(std::size_t atLeast) {
  if (failed_) return false;
  if (out_.size() < atLeast || out_.size() == 0) return true;
  failed_ = !file_.write(out_.textFrom(0));
  out_.truncate(0);
  // The file may write what it was handed after write() returns: the next
  // blocks go into the other buffer, whose bytes it has written by now.
  buffer_.swap(spare_);
  // A block of a huge field made the buffer grow: give the memory back.
  if (buffer_.size() > 4 * kBufferBytes) {
    buffer_.resize(kBufferBytes + kBufferBytes / 8);
    buffer_.shrink_to_fit();
  }
  return !failed_;
}

}  // namespace pervedra
