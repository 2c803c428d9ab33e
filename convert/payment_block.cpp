#include "convert/payment_block.h"

#include <charconv>
#include <string>
#include <string_view>

#include "convert/field_reading.h"
#include "convert/written_text.h"
#include "convert/stamp_time.h"
#include "errors/frame.h"
#include "sepa/bic.h"
#include "sepa/sepatxt.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// Appends `value` in decimal, padded with leading zeros to at least `width` digits.
void appendDigits(std::string& out, long long value, int width) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;  // 24 characters hold any long long
  for (auto n = end - digits; n < width; ++n) out.push_back('0');
  out.append(digits, end);
}

// 2026-12-14T13:59:17: local time without fraction or zone.
std::string creationText(const DateTime& t) {
  std::string text;
  text.reserve(19);
  appendDigits(text, t.date.year, 4);
  text.push_back('-');
  appendDigits(text, t.date.month, 2);
  text.push_back('-');
  appendDigits(text, t.date.day, 2);
  text.push_back('T');
  appendDigits(text, t.hour, 2);
  text.push_back(':');
  appendDigits(text, t.minute, 2);
  text.push_back(':');
  appendDigits(text, t.second, 2);
  return text;
}

// The time stamp and the count, at least five digits: 2026121413591704200001.
// From the 100,000th payment on the count is written in full, so the
// identifiers stay unique (a fixed five-digit field would overflow).
std::string paymentInfoId(const DateTime& now, long long count) {
  std::string id = timeStampText(now);
  appendDigits(id, count, 5);
  return id;
}

// FormatArgs {text, format, true}, filled in place: a list literal would
// copy the text once more.
Value formatArgs(std::string_view text, Value format) {
  ListRef args = makeList();
  args->reserve(3);
  args->append(std::string(text));
  args->append(std::move(format));
  args->append(true);
  return args;
}

// FormatArgs {text, limit, true}: the first `limit` characters, escaped, in UTF-8.
Value cutText(std::string_view text, int limit) { return formatArgs(text, Decimal::fromInteger(limit)); }

// FormatArgs {text, missing, true} is written exactly as a plain text leaf,
// except that a plain leaf beginning with "<!" would be copied into the file
// unescaped. Texts from the payment file must never shape the markup.
Value fileText(std::string_view text) { return formatArgs(text, Missing{}); }

Value plain(std::string_view text) { return std::string(text); }

// {kind -> {Othr -> {Id, SchmeNm -> {Cd -> scheme}}}}.
NodeRef IDENTIFICATIONNODE(std::string_view kind, std::string_view id, std::string_view scheme,
                           Here here = Here::current()) {
  std::string normalised;
  Frame frame(here, "IDENTIFICATIONNODE", {kind, id, scheme}, {normalised});
  normalised = SEPATXT(id);
  NodeRef other = makeNode({{"Id", cutText(normalised, 35)}, {"SchmeNm", makeNode({{"Cd", plain(scheme)}})}});
  return makeNode({{std::string(kind), makeNode({{"Othr", other}})}});
}

std::string_view partyKind(std::string_view code) { return isPersonalCode(code) ? "PrvtId" : "OrgId"; }

// A person's code is identified under the scheme NIDN, every other code
// (the empty one included) as an organisation's under COID.
NodeRef partyIdentification(std::string_view code, Here here = Here::current()) {
  std::string_view kind = partyKind(code);
  return IDENTIFICATIONNODE(kind, code, kind == "PrvtId" ? "NIDN" : "COID", here);
}

// Whether `format` leaves out the element whose text is `field` written so.
bool leavesOut(const MessageFormat& format, std::string_view field, std::size_t limit, Normalisation normalisation) {
  return format.leavesOutEmpty && isWrittenEmpty(field, limit, normalisation);
}

// Dbtr and Cdtr: {Nm, Id}, each unless the format leaves it out; `id` is the
// identification and `shownCode` the code whose text its Id holds.
NodeRef party(const MessageFormat& format, std::string_view name, std::string_view shownCode, NodeRef id) {
  const bool withName = !leavesOut(format, name, 70, Normalisation::None);
  const bool withId = !leavesOut(format, shownCode, 35, Normalisation::Sepa);
  // The usual case as one literal: cheaper than a search per key.
  if (withName && withId) return makeNode({{"Nm", cutText(name, 70)}, {"Id", std::move(id)}});
  NodeRef node = makeNode();
  if (withName) node->set("Nm", cutText(name, 70));
  if (withId) node->set("Id", std::move(id));
  return node;
}

// {Nm} and, only when the code is not empty (nor left out), {Id}: the ultimate parties.
NodeRef ultimateParty(const MessageFormat& format, std::string_view name, std::string_view code,
                      Here here = Here::current()) {
  NodeRef node = makeNode({{"Nm", cutText(name, 70)}});
  if (!isEmptyField(code) && !leavesOut(format, code, 35, Normalisation::Sepa))
    node->set("Id", partyIdentification(code, here));
  return node;
}

// ReqdExctnDt: the date, or in a Dt child, where the empty date is written empty.
Value executionDate(const MessageFormat& format, const Date& date) {
  Value written = makeList({date, std::string("yyyy-mm-dd")});
  if (!format.dateInDt) return written;
  return makeNode({{"Dt", date.isEmpty() ? plain("") : std::move(written)}});
}

// FinInstnId: the bank code in the format's element when GERASBIC and the
// format's schema accept it, otherwise empty.
Value institutionId(const MessageFormat& format, std::string_view bic) {
  if (!GERASBIC(bic) || !format.hasBicForm(bic)) return plain("");
  return makeNode({{std::string(format.bicElement), plain(bic)}});
}

// InstrId and EndToEndId, both the normalised payment identifier. When it
// would be written empty, EndToEndId is the format's stand-in for "no
// reference" and InstrId may be left out.
NodeRef paymentId(const MessageFormat& format, std::string_view identifier) {
  const Value instructionId = cutText(identifier, 35);
  // Already normalised: what the writer keeps of it decides, without a copy.
  if (!writtenPart(identifier, 35).empty()) return makeNode({{"InstrId", instructionId}, {"EndToEndId", instructionId}});
  const Value endToEndId = plain(format.emptyEndToEndId);
  if (format.leavesOutEmpty) return makeNode({{"EndToEndId", endToEndId}});
  return makeNode({{"InstrId", instructionId}, {"EndToEndId", endToEndId}});
}

NodeRef accountNode(std::string_view iban) { return makeNode({{"Id", makeNode({{"IBAN", fileText(iban)}})}}); }

NodeRef remittanceNode(std::string_view reference, std::string_view purpose) {
  if (!isEmptyField(reference)) {
    NodeRef type = makeNode({{"CdOrPrtry", makeNode({{"Cd", plain("SCOR")}})}});
    NodeRef creditorReference = makeNode({{"Tp", type}, {"Ref", cutText(reference, 35)}});
    return makeNode({{"Strd", makeNode({{"CdtrRefInf", creditorReference}})}});
  }
  return makeNode({{"Ustrd", isEmptyField(purpose) ? plain(".") : cutText(purpose, 140)}});
}

}  // namespace

void writeValueText(ValueTextWriter& out, const BatchTotals& totals) {
  out.append("{");
  writeValueText(out, totals.count);
  out.append(", ");
  writeValueText(out, totals.total);
  out.append("}");
}

std::string timeStampText(const DateTime& t) {
  std::string text;
  text.reserve(24);
  appendDigits(text, t.date.year, 4);
  appendDigits(text, t.date.month, 2);
  appendDigits(text, t.date.day, 2);
  appendDigits(text, t.hour, 2);
  appendDigits(text, t.minute, 2);
  appendDigits(text, t.second, 2);
  appendDigits(text, t.millisecond, 3);
  return text;
}

std::string amountText(const Decimal& amount) { return toText(roundHalfAway(amount, 2)); }

NodeRef PMTINFNODE(const PaymentLine& line, BatchTotals& totals, const MessageFormat& format, Here here) {
  NodeRef block = makeNode();
  Decimal amount;
  Frame frame(here, "PMTINFNODE", {line, totals, format}, {block, amount});
  totals.count += 1;
  block->reserve(10);
  block->set("PmtInfId", paymentInfoId(stampTime(totals.count == 1), totals.count));
  block->set("PmtMtd", plain("TRF"));
  block->set("NbOfTxs", plain("1"));
  // One rounded amount serves the block, the transaction and the control total.
  amount = readAmount(line.field(21));
  const std::string amountString = amountText(amount);
  block->set("CtrlSum", amountString);
  totals.total = add(totals.total, amount);
  block->set("ReqdExctnDt", executionDate(format, readDate(line.field(3))));

  // A customer identifier (field 9) takes the place of the debtor's code;
  // the code then only decides between a person and an organisation.
  // An identifier that would be written empty is not replaced by field 7's.
  const std::string_view debtorCode = line.field(7), customerId = line.field(9);
  const bool byCustomerId = !isEmptyField(customerId);
  NodeRef debtorId = byCustomerId ? IDENTIFICATIONNODE(partyKind(debtorCode), customerId, "CUST")
                                  : partyIdentification(debtorCode);
  block->set("Dbtr", party(format, line.field(6), byCustomerId ? customerId : debtorCode, std::move(debtorId)));
  block->set("DbtrAcct", accountNode(line.field(5)));
  block->set("DbtrAgt", makeNode({{"FinInstnId", institutionId(format, line.field(8))}}));
  if (!isEmptyField(line.field(11))) block->set("UltmtDbtr", ultimateParty(format, line.field(11), line.field(12)));

  NodeRef transaction = makeNode();
  transaction->reserve(6);
  transaction->set("PmtId", paymentId(format, SEPATXT(line.field(1))));
  const std::string_view currency = line.field(22);
  NodeRef instructed = makeNode({{"#Ccy", isEmptyField(currency) ? plain("EUR") : plain(currency)}, {"", amountString}});
  transaction->set("Amt", makeNode({{"InstdAmt", instructed}}));
  transaction->set("Cdtr", party(format, line.field(14), line.field(15), partyIdentification(line.field(15))));
  transaction->set("CdtrAcct", accountNode(line.field(13)));
  if (!isEmptyField(line.field(19)))
    transaction->set("UltmtCdtr", ultimateParty(format, line.field(19), line.field(20)));
  transaction->set("RmtInf", remittanceNode(line.field(23), line.field(24)));
  block->set("CdtTrfTxInf", transaction);
  return block;
}

NodeRef GRPHDRNODE(const BatchTotals& totals, Here here) {
  NodeRef header;
  DateTime now;
  Frame frame(here, "GRPHDRNODE", {totals}, {header, now});
  now = stampTime(totals.count == 0);
  header = makeNode({{"MsgId", timeStampText(now)},
                     {"CreDtTm", creationText(now)},
                     {"NbOfTxs", std::to_string(totals.count)},
                     {"CtrlSum", amountText(totals.total)},
                     {"InitgPty", plain("")}});
  return header;
}

NodeRef documentRoot(const ListRef& blocks, const MessageFormat& format, Here here) {
  Frame frame(here, "DOCUMENTROOT", {blocks, format});
  return makeNode(
      {{"@xmlns:xsi", plain(kXsiNamespace)}, {"@xmlns", plain(format.xmlNamespace)}, {"CstmrCdtTrfInitn", blocks}});
}

}  // namespace pervedra
