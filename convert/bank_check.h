#pragma once
// The bank check: a review of a payment file before it goes to the bank,
// line by line and field by field, in Lithuanian. Two kinds of finding: what
// the chosen message's schema, the SEPA credit-transfer rules or the bank
// refuse (wherever the schema would refuse the written file there is one;
// the check finds more: IBAN check digits and structure, the currency, a
// zero amount, RF references, banks that dropped the format), and what the
// bank takes but the user probably did not mean (payment lines lost or
// merged by the reading, a file cut off in a line, a UTF-8 file, the same
// payment twice).

#include <cstddef>
#include <string>

#include "convert/batch_totals.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "value/value.h"

namespace pervedra {

enum class FindingKind {
  Refusal,  // the bank will refuse the file
  Caution,  // the bank will take it, but something the user meant is probably lost or wrong
};

struct BankProfile;

// One thing found, and where.
struct Finding {
  std::size_t line = 0;   // the line in the file, from 1; 0: the file as a whole
  std::size_t field = 0;  // the field number, from 1; 0: the whole line (or file)
  std::string text;       // what is wrong and what to do: Lithuanian, UTF-8
  FindingKind kind = FindingKind::Refusal;
  // A debtor bank that does not take the file's format: that bank, and the
  // format that every debtor bank of the file takes (null when none does),
  // in which a second conversion would leave no such refusal.
  const BankProfile* refusingBank = nullptr;
  const MessageFormat* takenByAll = nullptr;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// Where the check hands each finding the moment it is found, so that a file
// with millions of findings costs no more memory than one with a few.
class FindingSink {
 public:
  virtual void take(const Finding& finding) = 0;
  // The check of a file is over: a sink that buffers writes out what it holds.
  virtual void finished() {}

 protected:
  ~FindingSink() = default;
};

// Checks `file` written as `format` and hands every finding to `sink`: first
// those about the file's bytes, then by line, within a line its fields by
// number and then the line as a whole, then those about the file's totals. At most
// one finding per field of a line from the field rules, the first rule that
// holds; a bank that refuses the format is told once per file, at its first
// line. Never fails. The same pass counts and sums the payments into
// `totals` when given: the group header's figures, before any block is written.
void checkPayments(const PaymentFile& file, const MessageFormat& format, FindingSink& sink,
                   BatchTotals* totals = nullptr, Here here = Here::current());

}  // namespace pervedra
