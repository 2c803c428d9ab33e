#pragma once
// The payment count and control sum of a conversion. The group header, which
// comes first in the file, needs them before any block is written: a pass of
// their own over the lines adds them up (the bank check, which adds them
// too, runs beside the blocks), and the conversion writes its blocks knowing
// them.

#include <string>
#include <string_view>

#include "convert/mokesis_lines.h"
#include "errors/value_text.h"
#include "value/decimal.h"

namespace pervedra {

// The exact sum of rounded amounts. An amount of up to 15 digits of cents,
// the usual kind, adds up as a 64-bit count of cents; any other (a sign, a
// point, hundreds of digits) as an exact decimal, so the sum is exact for
// any file.
class ControlSum {
 public:
  // Adds `cents` hundredths; |cents| below 10^15.
  void addCents(long long cents) {
    cents_ += cents;
    if (cents_ > kFlushAbove || cents_ < -kFlushAbove) flush();
  }
  void add(const Decimal& amount);
  // The sum, with two decimals (as many as the amounts carry).
  Decimal total() const;

 private:
  // Room for one more amount of 15 digits before a long long overflows.
  static constexpr long long kFlushAbove = 9'000'000'000'000'000'000 - 1'000'000'000'000'000;
  void flush();

  long long cents_ = 0;
  Decimal rest_;
};

// The payment count and control total of one conversion.
struct BatchTotals {
  long long count = 0;
  ControlSum sum;  // the plain sum of the rounded amounts

  // Counts one payment whose amount field (21) is `amountField`, read as
  // readAmount reads it, and puts the amount's text as written into `text`
  // (whose room is reused from payment to payment): a field of whole cents,
  // the usual one, without decimal arithmetic.
  void addPayment(std::string_view amountField, std::string& text);
  // The same, without the text.
  void addPayment(std::string_view amountField);
  Decimal total() const { return sum.total(); }
};
// The count and sum of the payment lines of `file`, as the blocks count and
// add them: the group header's figures.
BatchTotals totalsOf(const PaymentFile& file, Here here = Here::current());

// {count, total}, as the error report shows it.
void writeValueText(ValueTextWriter& out, const BatchTotals& totals);

// The amount of a field that holds 1 to 15 digits and nothing else but
// spaces around them, as a count of cents: the usual amount, read without
// a decimal. False for any other field, which readAmount reads.
bool readAmountCents(std::string_view field, long long& cents);

// An amount with exactly two decimals and "." as mark: 123.45, -2.50, 0.00.
std::string amountText(const Decimal& amount);
// The text addPayment gives the amount of `amountField`.
std::string writtenAmount(std::string_view amountField);

}  // namespace pervedra
