#include "convert/payment_block.h"

#include <charconv>
#include <string>
#include <string_view>

#include "convert/field_reading.h"
#include "errors/frame.h"
#include "platform/system.h"
#include "sepa/bic.h"
#include "sepa/sepatxt.h"

namespace pervedra {
namespace {

constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kPainNamespace = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03";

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

// FormatArgs {text, limit, true}: the first `limit` characters, escaped, in
// UTF-8. Only those characters are kept (a field of 100 MB is cut to 140 all
// the same), and the limits in use are made once: a number made anew costs a
// conversion to digits in every block.
Value cutText(std::string_view text, int limit) {
  static const Value k35 = Decimal::fromInteger(35), k70 = Decimal::fromInteger(70), k140 = Decimal::fromInteger(140);
  if (limit > 0) text = text.substr(0, static_cast<std::size_t>(limit));
  switch (limit) {
    case 35: return formatArgs(text, k35);
    case 70: return formatArgs(text, k70);
    case 140: return formatArgs(text, k140);
    default: return formatArgs(text, Decimal::fromInteger(limit));
  }
}

// FormatArgs {text, missing, true} is written exactly as a plain text leaf,
// except that a plain leaf beginning with "<!" would be copied into the file
// unescaped. Texts from the payment file must never shape the markup.
Value fileText(std::string_view text) { return formatArgs(text, Missing{}); }

Value plain(std::string_view text) { return std::string(text); }

// The schema's BIC form is stricter than GERASBIC: six letters, then a
// location whose first character is not 0 or 1 and whose second is not "O".
// A code GERASBIC accepts but the schema refuses (eight digits, say) would
// make the bank reject the whole file, so it is treated as refused. Asked
// only about codes GERASBIC accepted (8 or 11 characters of A-Z and 0-9).
bool hasSchemaBicForm(std::string_view code) {
  for (std::size_t i = 0; i < 6; ++i)
    if (code[i] < 'A' || code[i] > 'Z') return false;
  return code[6] != '0' && code[6] != '1' && code[7] != 'O';
}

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

// {Nm} and, only when the code is not empty, {Id}: the ultimate parties.
NodeRef ultimateParty(std::string_view name, std::string_view code, Here here = Here::current()) {
  NodeRef party = makeNode({{"Nm", cutText(name, 70)}});
  if (!isEmptyField(code)) party->set("Id", partyIdentification(code, here));
  return party;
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

NodeRef PMTINFNODE(const PaymentLine& line, BatchTotals& totals, Here here) {
  NodeRef block = makeNode();
  Decimal amount;
  Frame frame(here, "PMTINFNODE", {line, totals}, {block, amount});
  totals.count += 1;
  block->reserve(10);
  block->set("PmtInfId", paymentInfoId(currentSystem().localTime(), totals.count));
  block->set("PmtMtd", plain("TRF"));
  block->set("NbOfTxs", plain("1"));
  // One rounded amount serves the block, the transaction and the control total.
  amount = readAmount(line.field(21));
  const std::string amountString = amountText(amount);
  block->set("CtrlSum", amountString);
  totals.total = add(totals.total, amount);
  block->set("ReqdExctnDt", makeList({readDate(line.field(3)), std::string("yyyy-mm-dd")}));

  // A customer identifier (field 9) takes the place of the debtor's code;
  // the code then only decides between a person and an organisation.
  const std::string_view debtorCode = line.field(7), customerId = line.field(9);
  NodeRef debtorId = isEmptyField(customerId) ? partyIdentification(debtorCode)
                                              : IDENTIFICATIONNODE(partyKind(debtorCode), customerId, "CUST");
  block->set("Dbtr", makeNode({{"Nm", cutText(line.field(6), 70)}, {"Id", debtorId}}));
  block->set("DbtrAcct", accountNode(line.field(5)));
  const std::string_view bic = line.field(8);
  const bool bicAccepted = GERASBIC(bic) && hasSchemaBicForm(bic);
  block->set("DbtrAgt", makeNode({{"FinInstnId", bicAccepted ? Value(makeNode({{"BIC", plain(bic)}})) : plain("")}}));
  if (!isEmptyField(line.field(11))) block->set("UltmtDbtr", ultimateParty(line.field(11), line.field(12)));

  NodeRef transaction = makeNode();
  transaction->reserve(6);
  const Value instructionId = cutText(SEPATXT(line.field(1)), 35);
  transaction->set("PmtId", makeNode({{"InstrId", instructionId}, {"EndToEndId", instructionId}}));
  const std::string_view currency = line.field(22);
  NodeRef instructed = makeNode({{"#Ccy", isEmptyField(currency) ? plain("EUR") : plain(currency)}, {"", amountString}});
  transaction->set("Amt", makeNode({{"InstdAmt", instructed}}));
  transaction->set("Cdtr", makeNode({{"Nm", cutText(line.field(14), 70)}, {"Id", partyIdentification(line.field(15))}}));
  transaction->set("CdtrAcct", accountNode(line.field(13)));
  if (!isEmptyField(line.field(19))) transaction->set("UltmtCdtr", ultimateParty(line.field(19), line.field(20)));
  transaction->set("RmtInf", remittanceNode(line.field(23), line.field(24)));
  block->set("CdtTrfTxInf", transaction);
  return block;
}

NodeRef GRPHDRNODE(const BatchTotals& totals, Here here) {
  NodeRef header;
  DateTime now;
  Frame frame(here, "GRPHDRNODE", {totals}, {header, now});
  now = currentSystem().localTime();
  header = makeNode({{"MsgId", timeStampText(now)},
                     {"CreDtTm", creationText(now)},
                     {"NbOfTxs", std::to_string(totals.count)},
                     {"CtrlSum", amountText(totals.total)},
                     {"InitgPty", plain("")}});
  return header;
}

NodeRef documentRoot(const ListRef& blocks, Here here) {
  Frame frame(here, "DOCUMENTROOT", {blocks});
  return makeNode({{"@xmlns:xsi", plain(kXsiNamespace)}, {"@xmlns", plain(kPainNamespace)}, {"CstmrCdtTrfInitn", blocks}});
}

}  // namespace pervedra
