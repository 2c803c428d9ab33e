#pragma once
// The batch totals of a payment file ahead of its blocks: the group header,
// which comes first in the file, needs them before any block is written.

#include "convert/mokesis_lines.h"
#include "convert/payment_block.h"

namespace pervedra {

// The count of payment lines and the sum of their rounded amounts (field
// 21): the totals PMTINFNODE reaches after the last line.
BatchTotals paymentTotals(const PaymentFile& lines, Here here = Here::current());

}  // namespace pervedra
