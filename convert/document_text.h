#pragma once
// The text of the output file, written as a stream: the front (byte-order
// mark, XML declaration, the root's opening tags and the group header), then
// one payment block at a time as it is built, then the closing tags. Only
// the tree of the block in hand and a buffer of about a megabyte are held in
// memory, whatever the size of the file, yet the bytes are exactly what
// HASH2XML writes for the whole document: a NodeList is written as the texts
// of its nodes, one after the other.

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/message_format.h"
#include "xml/text_buffer.h"
#include "xml/value.h"

namespace pervedra {

class OutputFile;

class DocumentText {
 public:
  // Bytes collected before they go to the file in one write.
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

  // Writes into `file`, which must outlive this; `format` gives the root's namespace.
  explicit DocumentText(OutputFile& file, const MessageFormat& format = kPain001v03);

  // Writes the front, the entry {GrpHdr -> header} last. Returns false when
  // the file cannot take it (begun or written with a failure).
  bool begin(const NodeRef& headerEntry, Here here = Here::current());
  // Appends one entry of the block list, the node {PmtInf -> block}. Returns
  // false once a write has failed; then nothing more is written.
  bool appendBlock(const NodeRef& entry, Here here = Here::current());
  // Writes the closing tags and whatever is still buffered. Returns false
  // when a write failed. Committing the file is the caller's.
  bool finish(Here here = Here::current());

 private:
  // Hands the buffer to the file once it holds at least `atLeast` bytes.
  bool flush(std::size_t atLeast);

  OutputFile& file_;
  std::string buffer_;
  TextBuffer out_{buffer_};  // writes into buffer_, kept from block to block
  std::string closing_;      // what follows the last block
  const MessageFormat* format_;
};

}  // namespace pervedra
