#pragma once
// The two ways to write a payment line's PmtInf block: the reference, the
// tree PMTINFNODE builds serialised by HASH2XML, and the block writer's
// template. A test and a fuzz target hold the second to the first, byte for
// byte, on lines of every shape.

#include <string>

#include "convert/batch_totals.h"
#include "convert/block_writer.h"
#include "convert/payment_block.h"
#include "xml/text_buffer.h"

namespace pervedra::testing {

// The block as HASH2XML writes PMTINFNODE's tree of `line`.
inline std::string referenceBlockText(const PaymentLine& line, BatchTotals& totals, const MessageFormat& format) {
  std::string text;
  {
    TextBuffer out(text);  // cuts `text` to what was written when it goes
    appendBlockText(out, PMTINFNODE(line, totals, format));
  }
  return text;
}

// The block as `writer` writes it.
inline std::string writtenBlockText(PaymentBlockWriter& writer, const PaymentLine& line, BatchTotals& totals) {
  std::string text;
  {
    TextBuffer out(text);
    writer.write(out, line, totals);
  }
  return text;
}

}  // namespace pervedra::testing
