#pragma once
// The text of the output file, built one payment block at a time. Only the
// tree of the block in hand is held in memory (a whole tree costs several
// times the size of its text), yet the result is byte for byte what HASH2XML
// writes for the whole document: a NodeList is written as the texts of its
// nodes, one after the other.

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/message_format.h"
#include "xml/value.h"

namespace pervedra {

class DocumentText {
 public:
  // `expectedBlocks` sizes the buffer once the first block shows its size;
  // `format` gives the root's namespace.
  explicit DocumentText(std::size_t expectedBlocks, const MessageFormat& format = kPain001v03);

  // Appends one entry of the block list, the node {PmtInf -> block}.
  void appendBlock(const NodeRef& entry, Here here = Here::current());
  // Puts the byte-order mark, the XML declaration, the root's opening tags and
  // the entry {GrpHdr -> header} in front of the blocks and the closing tags
  // after them; returns the complete file content, valid while this lives.
  std::string_view finish(const NodeRef& headerEntry, Here here = Here::current());

 private:
  std::string text_;  // room for the front, then the blocks
  std::size_t expectedBlocks_;
  const MessageFormat* format_;
  std::size_t blocks_ = 0;
};

}  // namespace pervedra
