#pragma once
// The text of the output file, written as a stream: the front (byte-order
// mark, XML declaration, the root's opening tags and the group header), then
// one payment block at a time, then the closing tags. Only a buffer of about
// a megabyte (two, while the file writes one) is held in memory, whatever the size of the file, yet the bytes
// are exactly what HASH2XML writes for the whole document: a NodeList is
// written as the texts of its nodes, one after the other.
//
// The header's count and control sum are known before the first block (the
// bank check's pass adds them up), but its stamp is taken after the last
// block: the header goes out with a placeholder of the stamp's width, which
// finish() overwrites in the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/batch_totals.h"
#include "convert/block_writer.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "convert/salary_groups.h"
#include "xml/text_buffer.h"
#include "value/value.h"

namespace pervedra {

class OutputFile;

class DocumentText {
 public:
  // Bytes collected before they go to the file in one write.
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

  // Writes into `file`, which must outlive this; `format` gives the root's namespace.
  explicit DocumentText(OutputFile& file, const MessageFormat& format = kPain001v03);
  ~DocumentText();
  DocumentText(const DocumentText&) = delete;
  DocumentText& operator=(const DocumentText&) = delete;

  // Writes the front, the group header for `totals` last, its stamp left
  // open. Returns false when the file cannot take it.
  bool begin(const BatchTotals& totals, Here here = Here::current());
  // Appends the block of `line`, counted in `totals` as PMTINFNODE counts.
  // Returns false once a write has failed; then nothing more is written.
  bool appendBlock(const PaymentLine& line, BatchTotals& totals, Here here = Here::current());
  // Appends the salary block of group `group` (from 0) of `groups`: its
  // head, its lines' transactions, its end; counted in `totals`. Returns
  // false once a write has failed.
  bool appendSalaryBlock(const SalaryGroups& groups, std::size_t group, BatchTotals& totals,
                         Here here = Here::current());
  // Writes the closing tags and whatever is still buffered, then the
  // header's stamp, taken now. Returns false when a write failed.
  // Committing the file is the caller's.
  bool finish(Here here = Here::current());

 private:
  // Hands the buffer to the file once it holds at least `atLeast` bytes,
  // and takes the other one.
  bool flush(std::size_t atLeast);

  OutputFile& file_;
  bool failed_ = false;  // a write failed: nothing more goes to the file
  // Two buffers: one is filled while the file writes the other (see
  // writtenInBackground).
  std::string buffer_, spare_;
  TextBuffer out_{buffer_};  // writes into buffer_, kept from block to block
  std::string closing_;      // what follows the last block
  const MessageFormat* format_;
  PaymentBlockWriter blocks_;
  // Where the header's MsgId and CreDtTm texts stand in the file.
  std::uint64_t messageIdAt_ = 0, creationAt_ = 0;
};

}  // namespace pervedra
