#pragma once
// The document tree of a payment file: one PmtInf block per payment line (one
// transaction each), and the group header that counts and sums them, in the
// message format given (pain.001.001.03 unless another is asked for).

#include <cstdint>

#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "errors/value_text.h"
#include "xml/decimal.h"
#include "xml/value.h"

namespace pervedra {

// The payment count and control total of one conversion.
struct BatchTotals {
  long long count = 0;
  Decimal total;  // the plain sum of the rounded amounts
};
// {count, total}, as the error report shows it.
void writeValueText(ValueTextWriter& out, const BatchTotals& totals);

// The PmtInf block of one payment line; raises the count and adds the amount.
NodeRef PMTINFNODE(const PaymentLine& line, BatchTotals& totals, const MessageFormat& format = kPain001v03,
                   Here here = Here::current());
// The group header for the totals after the last payment line.
NodeRef GRPHDRNODE(const BatchTotals& totals, Here here = Here::current());

// The root of the document: the two namespace attributes (the format's
// namespace) and the block list (group header first, then one {PmtInf} node
// per payment) as CstmrCdtTrfInitn.
NodeRef documentRoot(const ListRef& blocks, const MessageFormat& format = kPain001v03, Here here = Here::current());

// 17 digits of local date and time with milliseconds: 20261214135917042.
std::string timeStampText(const DateTime& time);
// An amount with exactly two decimals and "." as mark: 123.45, -2.50, 0.00.
std::string amountText(const Decimal& amount);

}  // namespace pervedra
