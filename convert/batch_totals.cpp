/*
 * Reads amount fields and adds them up exactly by two routes: plain digits as 64-bit cents,
 * anything else as a Decimal. Both addPayment overloads choose the route alike, so a counting pass
 * and the blocks reach the same sum. ControlSum joins the two parts in total().
 */
#include "convert/batch_totals.h"

#include "convert/field_reading.h"
#include "errors/frame.h"
#include "value/digits.h"

namespace pervedra {

void ControlSum::add(const Decimal& amount) { rest_ = pervedra::add(rest_, amount); }

// Moves the cents into the decimal part, 12345 as 123.45; without the reset they would count
// twice.
void ControlSum::flush() {
  add(shiftRight(Decimal::fromInteger(cents_), 2));
  cents_ = 0;
}

// Joins both parts without flushing, so it can be called between additions and changes nothing.
Decimal ControlSum::total() const {
  // Two decimals even when nothing was added, as the rounded amounts carry.
  return roundHalfAway(pervedra::add(rest_, shiftRight(Decimal::fromInteger(cents_), 2)), 2);
}

namespace {

// amountText for a count of cents: "-0.05", the sign before the whole part,
// which may be zero.
void amountTextInto(std::string& text, long long cents) {
  char digits[kMostDigits + 4];
  char* end = digits;
  // Negating as unsigned avoids overflow at the lowest long long. For -5 the magnitude is 5,
  // written as "-", "0", ".", "05".
  const unsigned long long magnitude =
      cents < 0 ? 0ull - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  if (cents < 0) *end++ = '-';
  end = putDigits(end, magnitude / 100);
  *end++ = '.';
  end = putTwoDigits(end, static_cast<unsigned>(magnitude % 100));
  text.assign(digits, end);
}

}  // namespace

void BatchTotals::addPayment(std::string_view amountField, std::string& text) {
  // Counted before readPaymentInfoId runs in readBlockParts, which uses it as the block's number,
  // from 1.
  count += 1;
  long long cents;
  if (readAmountCents(amountField, cents)) {
    sum.addCents(cents);
    amountTextInto(text, cents);
  } else {
    const Decimal amount = readAmount(amountField);
    sum.add(amount);
    text = amountText(amount);
  }
}

void BatchTotals::addPayment(std::string_view amountField) {
  count += 1;
  long long cents;
  if (readAmountCents(amountField, cents))
    sum.addCents(cents);
  else
    sum.add(readAmount(amountField));
}

BatchTotals totalsOf(const PaymentFile& file, Here here) {
  BatchTotals totals;
  Frame frame(here, "TOTALSOF", {file}, {totals});
  for (const PaymentLine& line : file) totals.addPayment(line.field(21));
  return totals;
}

std::string writtenAmount(std::string_view amountField) {
  BatchTotals totals;
  std::string text;
  totals.addPayment(amountField, text);
  return text;
}

void writeValueText(ValueTextWriter& out, const BatchTotals& totals) {
  out.append("{");
  writeValueText(out, totals.count);
  out.append(", ");
  writeValueText(out, totals.total());
  out.append("}");
}

bool readAmountCents(std::string_view field, long long& cents) {
  const std::string_view digits = amountDigits(field);
  // Fifteen digits keep the value below the 10^15 that addCents requires; leading zeros count too.
  // `cents` is left untouched on failure.
  if (digits.empty() || digits.size() > 15) return false;
  long long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  cents = value;
  return true;
}

// Halves round away from zero: 2.345 gives 2.35 and -2.345 gives -2.35.
std::string amountText(const Decimal& amount) { return toText(roundHalfAway(amount, 2)); }

}  // namespace pervedra
