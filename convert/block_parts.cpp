#include "convert/block_parts.h"

#include <charconv>
#include <cstring>

#include "convert/field_reading.h"
#include "convert/stamp_time.h"
#include "convert/written_text.h"
#include "errors/frame.h"
#include "sepa/bic.h"
#include "sepa/sepatxt.h"
#include "value/digits.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

// Writes `value` in decimal at `to`, padded with leading zeros to at least
// `width` digits; returns the end. Room: kNumberRoom bytes.
constexpr std::size_t kNumberRoom = kMostDigits + 1;
char* putNumber(char* to, long long value, int width) {
  if (value >= 0) return putDigits(to, static_cast<unsigned long long>(value), static_cast<std::size_t>(width));
  // No clock or date gives a negative field; should one come, its sign
  // stands among the zeros as it always has: "00-5".
  char digits[48];
  char* start = digits + 24;
  char* const end = std::to_chars(start, digits + sizeof digits, value).ptr;
  while (end - start < width) *--start = '0';
  std::memcpy(to, start, static_cast<std::size_t>(end - start));
  return to + (end - start);
}

// The 17 digits of a stamp: 20261214135917042.
constexpr std::size_t kStampRoom = 7 * kNumberRoom;
char* putStamp(char* to, const DateTime& t) {
  to = putNumber(to, t.date.year, 4);
  to = putNumber(to, t.date.month, 2);
  to = putNumber(to, t.date.day, 2);
  to = putNumber(to, t.hour, 2);
  to = putNumber(to, t.minute, 2);
  to = putNumber(to, t.second, 2);
  return putNumber(to, t.millisecond, 3);
}

// The date as yyyy-mm-dd: 2026-12-14.
constexpr std::size_t kDateRoom = 3 * kNumberRoom + 2;
char* putDate(char* to, long long year, int month, int day) {
  to = putNumber(to, year, 4);
  *to++ = '-';
  to = putNumber(to, month, 2);
  *to++ = '-';
  return putNumber(to, day, 2);
}

std::string_view partyKind(bool isPerson) { return isPerson ? "PrvtId" : "OrgId"; }

// The normalised code that an identification {kind -> {Othr -> {Id, SchmeNm
// -> {Cd -> scheme}}}} holds, into `normalised`.
void IDENTIFICATIONNODE(std::string_view kind, std::string_view id, std::string_view scheme, std::string& normalised,
                        Here here = Here::current()) {
  Frame frame(here, "IDENTIFICATIONNODE", {kind, id, scheme}, {normalised});
  sepaTextInto(normalised, id);
}

// A person's code is identified under the scheme NIDN, every other code
// (the empty one included) as an organisation's under COID.
void partyIdentification(std::string_view code, bool isPerson, std::string& normalised,
                         Here here = Here::current()) {
  IDENTIFICATIONNODE(partyKind(isPerson), code, isPerson ? "NIDN" : "COID", normalised, here);
}

// Whether `format` leaves out the element whose text is `field` written so.
bool leavesOut(const MessageFormat& format, std::string_view field, std::size_t limit, Normalisation normalisation) {
  return format.leavesOutEmpty && isWrittenEmpty(field, limit, normalisation);
}

void set(BlockParts& parts, BlockSlot slot, std::string_view text, std::size_t limit = 0) {
  parts.slots[static_cast<std::size_t>(slot)] = {text, limit};
}

// Dbtr and Cdtr: the name and the identification `normalisedId`, each
// unless the format leaves it out; `shownCode` is the code whose text the Id holds.
void readParty(BlockParts& parts, const MessageFormat& format, std::string_view name, std::string_view shownCode,
               const std::string& normalisedId, BlockShapeBit withName, BlockShapeBit withId, BlockSlot nameSlot,
               BlockSlot idSlot) {
  if (!leavesOut(format, name, 70, Normalisation::None)) parts.shape |= withName;
  if (!leavesOut(format, shownCode, 35, Normalisation::Sepa)) parts.shape |= withId;
  set(parts, nameSlot, name, 70);
  set(parts, idSlot, normalisedId, 35);
}

// The ultimate party of `name` and `code`: present with a name, its Id only
// with a code (that the format does not leave out).
void readUltimateParty(BlockParts& parts, const MessageFormat& format, std::string_view name, std::string_view code,
                       std::string& normalised, BlockShapeBit present, BlockShapeBit withId, BlockShapeBit isPerson,
                       BlockSlot nameSlot, BlockSlot idSlot) {
  if (isEmptyField(name)) return;
  parts.shape |= present;
  set(parts, nameSlot, name, 70);
  if (isEmptyField(code) || leavesOut(format, code, 35, Normalisation::Sepa)) return;
  parts.shape |= withId;
  const bool person = isPersonalCode(code);
  if (person) parts.shape |= isPerson;
  partyIdentification(code, person, normalised);
  set(parts, idSlot, normalised, 35);
}

}  // namespace

std::string timeStampText(const DateTime& t) {
  char text[kStampRoom];
  return std::string(text, putStamp(text, t));
}

std::string creationText(const DateTime& t) {
  char text[kDateRoom + 3 * kNumberRoom + 3];
  char* to = putDate(text, t.date.year, t.date.month, t.date.day);
  *to++ = 'T';
  to = putNumber(to, t.hour, 2);
  *to++ = ':';
  to = putNumber(to, t.minute, 2);
  *to++ = ':';
  to = putNumber(to, t.second, 2);
  return std::string(text, to);
}

void writeValueText(ValueTextWriter& out, const BlockParts& parts) {
  out.append("{");
  writeValueText(out, static_cast<unsigned long>(parts.shape));
  for (const SlotText& slot : parts.slots) {
    out.append(", ");
    writeValueText(out, slot.text);
  }
  out.append("}");
}

void readBlockParts(BlockParts& parts, const PaymentLine& line, BatchTotals& totals, const MessageFormat& format) {
  parts.shape = 0;
  parts.slots = {};
  readTransaction(parts, line, totals, format);
  readPaymentInfoId(parts, totals.count, totals.count == 1);
  readDebtorSide(parts, line, format);
}

void readPaymentInfoId(BlockParts& parts, long long number, bool firstOfConversion) {
  // The time stamp and the count, at least five digits:
  // 2026121413591704200001. From the 100,000th block on the count is
  // written in full, so the identifiers stay unique. Blocks of the same
  // millisecond share the stamp's text.
  const DateTime stamp = stampTime(firstOfConversion);
  char idText[kStampRoom + kNumberRoom];
  if (!(stamp == parts.stampOfText) || parts.stampLength == 0) {
    parts.stampLength = static_cast<std::size_t>(putStamp(idText, stamp) - idText);
    parts.stampOfText = stamp;
  } else {
    std::memcpy(idText, parts.paymentInfoId.data(), parts.stampLength);
  }
  parts.paymentInfoId.assign(idText, putNumber(idText + parts.stampLength, number, 5));
  set(parts, BlockSlot::PaymentInfoId, parts.paymentInfoId);
}

void readSalaryHead(BlockParts& parts, long long number, const BatchTotals& group) {
  readPaymentInfoId(parts, number, number == 1);
  char count[kNumberRoom];
  parts.transactionCount.assign(count, putNumber(count, group.count, 1));
  set(parts, BlockSlot::TransactionCount, parts.transactionCount);
  parts.amount = amountText(group.total());
  set(parts, BlockSlot::Amount, parts.amount);
}

void readDebtorSide(BlockParts& parts, const PaymentLine& line, const MessageFormat& format) {
  // The date as XMLTEXT writes it with the pattern yyyy-mm-dd (the empty
  // date, rare, by XMLTEXT itself); the format that puts it into Dt writes
  // the empty date empty.
  parts.date = readDate(line.field(3));
  if (!(parts.date == parts.dateOfText)) {
    parts.dateText.clear();
    if (!parts.date.isEmpty()) {
      char text[kDateRoom];
      parts.dateText.assign(text, putDate(text, parts.date.year % 10000, parts.date.month, parts.date.day));
    } else if (!format.dateInDt) {
      parts.dateText = XMLTEXT(parts.date, std::string("yyyy-mm-dd"));
    }
    parts.dateOfText = parts.date;
  }
  set(parts, BlockSlot::ExecutionDate, parts.dateText);

  // A customer identifier (field 9) takes the place of the debtor's code;
  // the code then only decides between a person and an organisation.
  // An identifier that would be written empty is not replaced by field 7's.
  const std::string_view debtorCode = line.field(7), customerId = line.field(9);
  const bool byCustomerId = !isEmptyField(customerId);
  const bool debtorIsPerson = isPersonalCode(debtorCode);
  if (byCustomerId) parts.shape |= kDebtorByCustomerId;
  if (debtorIsPerson) parts.shape |= kDebtorIsPerson;
  const std::string_view shownCode = byCustomerId ? customerId : debtorCode;
  if (byCustomerId)
    IDENTIFICATIONNODE(partyKind(debtorIsPerson), customerId, "CUST", parts.debtorId);
  else
    partyIdentification(debtorCode, debtorIsPerson, parts.debtorId);
  readParty(parts, format, line.field(6), shownCode, parts.debtorId, kDebtorName, kDebtorId, BlockSlot::DebtorName,
            BlockSlot::DebtorId);
  set(parts, BlockSlot::DebtorAccount, line.field(5));

  // The bank code in the format's element when GERASBIC and the format's
  // schema accept it; otherwise FinInstnId is empty.
  const std::string_view bic = line.field(8);
  if (GERASBIC(bic) && format.hasBicForm(bic)) {
    parts.shape |= kDebtorBic;
    set(parts, BlockSlot::DebtorBic, bic);
  }
  readUltimateParty(parts, format, line.field(11), line.field(12), parts.ultimateDebtorId, kUltimateDebtor,
                    kUltimateDebtorId, kUltimateDebtorIsPerson, BlockSlot::UltimateDebtorName,
                    BlockSlot::UltimateDebtorId);
}

void readTransaction(BlockParts& parts, const PaymentLine& line, BatchTotals& totals, const MessageFormat& format) {
  // One amount serves the block, the transaction and the control total.
  totals.addPayment(line.field(21), parts.amount);
  set(parts, BlockSlot::Amount, parts.amount);

  // InstrId and EndToEndId, both the normalised payment identifier. When it
  // would be written empty, EndToEndId is the format's stand-in for "no
  // reference" and InstrId may be left out.
  sepaTextInto(parts.paymentId, line.field(1));
  if (!writtenPart(parts.paymentId, 35).empty()) parts.shape |= kPaymentIdWritten;
  set(parts, BlockSlot::PaymentId, parts.paymentId, 35);

  const std::string_view currency = line.field(22);
  set(parts, BlockSlot::Currency, isEmptyField(currency) ? std::string_view("EUR") : currency);

  const std::string_view creditorCode = line.field(15);
  const bool creditorIsPerson = isPersonalCode(creditorCode);
  if (creditorIsPerson) parts.shape |= kCreditorIsPerson;
  partyIdentification(creditorCode, creditorIsPerson, parts.creditorId);
  readParty(parts, format, line.field(14), creditorCode, parts.creditorId, kCreditorName, kCreditorId,
            BlockSlot::CreditorName, BlockSlot::CreditorId);
  set(parts, BlockSlot::CreditorAccount, line.field(13));
  readUltimateParty(parts, format, line.field(19), line.field(20), parts.ultimateCreditorId, kUltimateCreditor,
                    kUltimateCreditorId, kUltimateCreditorIsPerson, BlockSlot::UltimateCreditorName,
                    BlockSlot::UltimateCreditorId);

  // A creditor reference makes the remittance structured; otherwise the
  // purpose, or "." for none.
  const std::string_view reference = line.field(23), purpose = line.field(24);
  if (!isEmptyField(reference)) {
    parts.shape |= kStructured;
    set(parts, BlockSlot::Reference, reference, 35);
  } else if (isEmptyField(purpose)) {
    set(parts, BlockSlot::Purpose, ".");
  } else {
    set(parts, BlockSlot::Purpose, purpose, 140);
  }
}

}  // namespace pervedra
