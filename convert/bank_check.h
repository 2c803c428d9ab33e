#pragma once
// The bank check: what in a payment file the chosen message's schema or the
// SEPA credit-transfer rules refuse, found before the file is written, line
// by line and field by field, in Lithuanian. Wherever the schema would refuse
// the written file there is a finding; the check may find more (IBAN check
// digits, the currency, a zero amount: rules of the bank, not of the schema).

#include <cstddef>
#include <string_view>
#include <vector>

#include "convert/batch_totals.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "errors/value_text.h"
#include "value/value.h"

namespace pervedra {

// One thing the bank will refuse.
struct Finding {
  std::size_t line = 0;    // the payment's line in the file, from 1; 0: the file as a whole
  std::size_t field = 0;   // the field number, from 1; 0: the file as a whole
  std::string_view text;   // what is wrong and what to do: Lithuanian, UTF-8, static
  friend bool operator==(const Finding&, const Finding&) = default;
};
void writeValueText(ValueTextWriter& out, const Finding& finding);
void writeValueText(ValueTextWriter& out, const std::vector<Finding>& findings);

// The findings for `file` written as `format`: by line, within a line by
// field, then those about the whole file. At most one finding per field of
// a line, the first rule that holds. Never fails; empty when the bank will
// take the file. The same pass counts and sums the payments into `totals`
// when given: the group header's figures, before any block is written.
std::vector<Finding> checkPayments(const PaymentFile& file, const MessageFormat& format,
                                   BatchTotals* totals = nullptr, Here here = Here::current());

}  // namespace pervedra
