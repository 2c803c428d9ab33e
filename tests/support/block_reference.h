#pragma once
// The two ways to write a payment line's PmtInf block (and a salary block of
// several lines): the reference, the tree PMTINFNODE (SALARYBLOCKNODE)
// builds serialised by HASH2XML, and the block writer's templates. A test and a fuzz target hold the second to the first, byte for
// byte, on lines of every shape.

#include <string>
#include <vector>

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

// A salary block of `lines` (taken to share their debtor side), number
// `number`, as HASH2XML writes SALARYBLOCKNODE's tree.
inline std::string referenceSalaryBlockText(const std::vector<PaymentLine>& lines, long long number,
                                            BatchTotals& totals, const MessageFormat& format) {
  std::string text;
  {
    TextBuffer out(text);
    appendBlockText(out, SALARYBLOCKNODE(lines, number, totals, format));
  }
  return text;
}

// The same block as `writer` writes it: head, transactions, end.
inline std::string writtenSalaryBlockText(PaymentBlockWriter& writer, const std::vector<PaymentLine>& lines,
                                          long long number, BatchTotals& totals) {
  BatchTotals group;
  std::string amount;
  for (const PaymentLine& line : lines) group.addPayment(line.field(21), amount);
  std::string text;
  {
    TextBuffer out(text);
    writer.writeSalaryHead(out, lines.front(), number, group);
    for (const PaymentLine& line : lines) writer.writeTransaction(out, line, totals);
    writer.writeSalaryEnd(out);
  }
  return text;
}

}  // namespace pervedra::testing
