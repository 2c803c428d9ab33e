#pragma once
// The conversion command: a payment file in, a pain.001.001.03 file next to it.

#include <filesystem>

#include "convert/mokesis_lines.h"
#include "xml/decimal.h"
#include "xml/value.h"

namespace pervedra {

// The payment count and control total of one conversion.
struct BatchTotals {
  long long count = 0;
  Decimal total;
};

// The PmtInf block of one payment line; raises the count and adds the amount.
NodeRef PMTINFNODE(const PaymentLine& line, BatchTotals& totals, Here here = Here::current());
// The group header for the totals after the last payment line.
NodeRef GRPHDRNODE(const BatchTotals& totals, Here here = Here::current());
// Converts the payment file at `path`, tells the user the result through the
// platform's message box, and returns true when the XML file was written.
bool MOKESIS2SEPA(const std::filesystem::path& path, Here here = Here::current());

}  // namespace pervedra
