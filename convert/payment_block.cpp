#include "convert/payment_block.h"

#include <string>
#include <string_view>

#include "convert/stamp_time.h"
#include "errors/frame.h"
#include "errors/raise.h"
#include "xml/hash2xml.h"
#include "xml/text_buffer.h"

namespace pervedra {
namespace {

constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

Value plain(std::string_view text) { return std::string(text); }

// FormatArgs {text, limit, true}, filled in place: a list literal would copy
// the text once more. Without a limit, {text, missing, true} is written
// exactly as a plain text leaf, except that a plain leaf beginning with "<!"
// would be copied into the file unescaped: texts from the payment file must
// never shape the markup.
Value formatArgs(std::string_view text, std::size_t limit) {
  // The limits in use are made once: a number made anew costs a conversion
  // to digits in every block.
  static const Value k35 = Decimal::fromInteger(35), k70 = Decimal::fromInteger(70), k140 = Decimal::fromInteger(140);
  ListRef args = makeList();
  args->reserve(3);
  // Only the characters the cut keeps (a field of 100 MB is cut to 140 all the same).
  args->append(std::string(limit > 0 ? text.substr(0, limit) : text));
  switch (limit) {
    case 0: args->append(Missing{}); break;
    case 35: args->append(k35); break;
    case 70: args->append(k70); break;
    case 140: args->append(k140); break;
    default: args->append(Decimal::fromInteger(static_cast<std::int64_t>(limit))); break;
  }
  args->append(true);
  return args;
}

// How the leaves of a block are filled: with a payment's values, or with markers.
using Leaf = Value (*)(const BlockParts& parts, BlockSlot slot, const MessageFormat& format);

// A payment's value as the tree holds it: texts from the payment file as
// FormatArgs, the program's own texts plain, the date as a date.
Value paymentLeaf(const BlockParts& parts, BlockSlot slot, const MessageFormat& format) {
  const SlotText& text = parts.slot(slot);
  switch (slot) {
    case BlockSlot::PaymentInfoId:
    case BlockSlot::Amount:
    case BlockSlot::DebtorBic:
    case BlockSlot::Currency:
      return plain(text.text);
    case BlockSlot::ExecutionDate:
      if (format.dateInDt && parts.date.isEmpty()) return plain("");
      return makeList({parts.date, std::string("yyyy-mm-dd")});
    case BlockSlot::Purpose:
      if (text.limit == 0) return plain(text.text);  // "." for no purpose
      return formatArgs(text.text, text.limit);
    default:
      return formatArgs(text.text, text.limit);
  }
}

Value markerLeaf(const BlockParts&, BlockSlot slot, const MessageFormat&) { return slotMarker(slot); }

// {kind -> {Othr -> {Id, SchmeNm -> {Cd -> scheme}}}}.
NodeRef identification(bool isPerson, Value id, std::string_view scheme) {
  NodeRef other = makeNode({{"Id", std::move(id)}, {"SchmeNm", makeNode({{"Cd", plain(scheme)}})}});
  return makeNode({{isPerson ? "PrvtId" : "OrgId", makeNode({{"Othr", other}})}});
}
std::string_view partyScheme(bool isPerson) { return isPerson ? "NIDN" : "COID"; }

// Dbtr and Cdtr: {Nm, Id}, each unless the format leaves it out.
NodeRef party(bool withName, bool withId, Value name, NodeRef id) {
  // The usual case as one literal: cheaper than a search per key.
  if (withName && withId) return makeNode({{"Nm", std::move(name)}, {"Id", std::move(id)}});
  NodeRef node = makeNode();
  if (withName) node->set("Nm", std::move(name));
  if (withId) node->set("Id", std::move(id));
  return node;
}

// {Nm} and, only with a code (that the format keeps), {Id}: the ultimate parties.
NodeRef ultimateParty(const BlockParts& p, const MessageFormat& f, Leaf leaf, BlockSlot nameSlot, BlockSlot idSlot,
                      BlockShapeBit withId, BlockShapeBit isPerson) {
  NodeRef node = makeNode({{"Nm", leaf(p, nameSlot, f)}});
  if (p.has(withId)) node->set("Id", identification(p.has(isPerson), leaf(p, idSlot, f), partyScheme(p.has(isPerson))));
  return node;
}

// The debtor side of `p` into `block`: ReqdExctnDt, Dbtr, DbtrAcct, DbtrAgt
// and UltmtDbtr, the same in a payment's block and a salary block.
void addDebtorSide(XmlNode& block, const BlockParts& p, const MessageFormat& f, Leaf leaf) {
  // ReqdExctnDt: the date, or in a Dt child.
  Value date = leaf(p, BlockSlot::ExecutionDate, f);
  block.set("ReqdExctnDt", f.dateInDt ? makeNode({{"Dt", std::move(date)}}) : std::move(date));

  const bool debtorIsPerson = p.has(kDebtorIsPerson);
  NodeRef debtorId = identification(debtorIsPerson, leaf(p, BlockSlot::DebtorId, f),
                                    p.has(kDebtorByCustomerId) ? "CUST" : partyScheme(debtorIsPerson));
  block.set("Dbtr", party(p.has(kDebtorName), p.has(kDebtorId), leaf(p, BlockSlot::DebtorName, f), debtorId));
  block.set("DbtrAcct", makeNode({{"Id", makeNode({{"IBAN", leaf(p, BlockSlot::DebtorAccount, f)}})}}));
  // FinInstnId: the bank code in the format's element, or empty.
  Value institution = p.has(kDebtorBic) ? Value(makeNode({{std::string(f.bicElement), leaf(p, BlockSlot::DebtorBic, f)}}))
                                        : plain("");
  block.set("DbtrAgt", makeNode({{"FinInstnId", std::move(institution)}}));
  if (p.has(kUltimateDebtor))
    block.set("UltmtDbtr", ultimateParty(p, f, leaf, BlockSlot::UltimateDebtorName, BlockSlot::UltimateDebtorId,
                                         kUltimateDebtorId, kUltimateDebtorIsPerson));
}

// The CdtTrfTxInf of `p`: the one definition of a transaction, alone in a
// payment's block and one of many in a salary block.
NodeRef transactionTree(const BlockParts& p, const MessageFormat& f, Leaf leaf) {
  NodeRef transaction = makeNode();
  transaction->reserve(6);
  // InstrId and EndToEndId: the payment identifier, or the format's stand-in
  // for "no reference", InstrId then written empty or left out.
  const Value paymentId = leaf(p, BlockSlot::PaymentId, f);
  if (p.has(kPaymentIdWritten))
    transaction->set("PmtId", makeNode({{"InstrId", paymentId}, {"EndToEndId", paymentId}}));
  else if (f.leavesOutEmpty)
    transaction->set("PmtId", makeNode({{"EndToEndId", plain(f.emptyEndToEndId)}}));
  else
    transaction->set("PmtId", makeNode({{"InstrId", paymentId}, {"EndToEndId", plain(f.emptyEndToEndId)}}));
  NodeRef instructed =
      makeNode({{"#Ccy", leaf(p, BlockSlot::Currency, f)}, {"", leaf(p, BlockSlot::Amount, f)}});
  transaction->set("Amt", makeNode({{"InstdAmt", instructed}}));
  const bool creditorIsPerson = p.has(kCreditorIsPerson);
  NodeRef creditorId =
      identification(creditorIsPerson, leaf(p, BlockSlot::CreditorId, f), partyScheme(creditorIsPerson));
  transaction->set("Cdtr", party(p.has(kCreditorName), p.has(kCreditorId), leaf(p, BlockSlot::CreditorName, f),
                                 creditorId));
  transaction->set("CdtrAcct", makeNode({{"Id", makeNode({{"IBAN", leaf(p, BlockSlot::CreditorAccount, f)}})}}));
  if (p.has(kUltimateCreditor))
    transaction->set("UltmtCdtr", ultimateParty(p, f, leaf, BlockSlot::UltimateCreditorName,
                                                BlockSlot::UltimateCreditorId, kUltimateCreditorId,
                                                kUltimateCreditorIsPerson));
  if (p.has(kStructured)) {
    NodeRef type = makeNode({{"CdOrPrtry", makeNode({{"Cd", plain("SCOR")}})}});
    NodeRef creditorReference = makeNode({{"Tp", type}, {"Ref", leaf(p, BlockSlot::Reference, f)}});
    transaction->set("RmtInf", makeNode({{"Strd", makeNode({{"CdtrRefInf", creditorReference}})}}));
  } else {
    transaction->set("RmtInf", makeNode({{"Ustrd", leaf(p, BlockSlot::Purpose, f)}}));
  }
  return transaction;
}

// The head of a block, up to and with the debtor side. A payment's block
// holds its one transaction; a salary block is booked as one sum
// (BtchBookg) of its transactions' count and sum, with the category purpose
// SALA.
NodeRef blockHead(const BlockParts& p, const MessageFormat& f, Leaf leaf, bool salaries) {
  NodeRef head = makeNode();
  head->reserve(11);
  head->set("PmtInfId", leaf(p, BlockSlot::PaymentInfoId, f));
  head->set("PmtMtd", plain("TRF"));
  if (salaries) head->set("BtchBookg", plain("true"));
  head->set("NbOfTxs", salaries ? leaf(p, BlockSlot::TransactionCount, f) : plain("1"));
  head->set("CtrlSum", leaf(p, BlockSlot::Amount, f));
  if (salaries)
    head->set("PmtTpInf", makeNode({{"SvcLvl", makeNode({{"Cd", plain("SEPA")}})},
                                    {"CtgyPurp", makeNode({{"Cd", plain("SALA")}})}}));
  addDebtorSide(*head, p, f, leaf);
  return head;
}

// The block of one payment: its head and its transaction.
NodeRef blockTree(const BlockParts& p, const MessageFormat& f, Leaf leaf) {
  NodeRef block = blockHead(p, f, leaf, false);
  block->set("CdtTrfTxInf", transactionTree(p, f, leaf));
  return block;
}

// A salary block's entry of one transaction: {CdtTrfTxInf -> transaction}.
NodeRef transactionEntry(const BlockParts& p, const MessageFormat& f, Leaf leaf) {
  return makeNode({{"CdtTrfTxInf", transactionTree(p, f, leaf)}});
}

// The text `entry` gives as an item of a block's list: at the level of a block's children.
std::string entryText(const NodeRef& entry) {
  static const Value kChildLevel = Decimal::fromInteger(3);
  std::string text;
  appendHash2Xml(text, Missing{}, entry, kChildLevel, Missing{}, Missing{}, Missing{});
  return text;
}

}  // namespace

std::string slotMarker(BlockSlot slot) { return {kSlotMark, static_cast<char>('A' + static_cast<int>(slot))}; }

NodeRef PMTINFNODE(const PaymentLine& line, BatchTotals& totals, const MessageFormat& format, Here here) {
  NodeRef block;
  BlockParts parts;
  Frame frame(here, "PMTINFNODE", {line, totals, format}, {block, parts.amount});
  readBlockParts(parts, line, totals, format);
  block = blockTree(parts, format, paymentLeaf);
  return block;
}

ListRef SALARYBLOCKNODE(const std::vector<PaymentLine>& lines, long long number, BatchTotals& totals,
                        const MessageFormat& format, Here here) {
  ListRef block;
  BlockParts parts;
  BatchTotals own;
  Frame frame(here, "SALARYBLOCKNODE", {number, totals, format}, {block, own});
  std::vector<NodeRef> transactions;
  for (const PaymentLine& line : lines) {
    parts.shape = 0;
    parts.slots = {};
    readTransaction(parts, line, own, format);
    transactions.push_back(transactionEntry(parts, format, paymentLeaf));
  }
  totals.count += own.count;
  totals.sum.add(own.total());
  parts.shape = 0;
  parts.slots = {};
  if (!lines.empty()) readDebtorSide(parts, lines.front(), format);
  readSalaryHead(parts, number, own);
  block = makeList({blockHead(parts, format, paymentLeaf, true)});
  for (NodeRef& transaction : transactions) block->append(std::move(transaction));
  return block;
}

std::string markedBlockText(BlockPiece piece, std::uint32_t shape, const MessageFormat& format, Here here) {
  BlockParts parts;
  std::string text;
  const int pieceNumber = static_cast<int>(piece);
  Frame frame(here, "MARKEDBLOCKTEXT", {pieceNumber, shape, format}, {text});
  parts.shape = shape;
  if (piece == BlockPiece::Transaction) return entryText(transactionEntry(parts, format, markerLeaf));
  if (piece == BlockPiece::Whole) {
    {
      TextBuffer out(text);  // cuts `text` to what was written when it goes
      appendBlockText(out, blockTree(parts, format, markerLeaf));
    }
    return text;
  }
  // The head and the end of a salary block: the block with its head alone,
  // parted where the head's text ends.
  const NodeRef head = blockHead(parts, format, markerLeaf, true);
  {
    TextBuffer out(text);
    appendBlockText(out, makeList({head}));
  }
  const std::string headText = entryText(head);
  const std::size_t at = text.find(headText);
  if (at == std::string::npos) {
    raiseError(programError("Salary block head not found in its block", "MARKEDBLOCKTEXT"));
    return {};
  }
  const std::size_t split = at + headText.size();
  return piece == BlockPiece::SalaryHead ? text.substr(0, split) : text.substr(split);
}

void appendBlockText(TextBuffer& out, const Value& block, Here here) {
  // The entry of the block list, written as the root's NodeList writes it:
  // the entry's content alone, at level 2.
  static const Value kEntryLevel = Decimal::fromInteger(2);
  appendHash2Xml(out, Missing{}, makeNode({{"PmtInf", block}}), kEntryLevel, Missing{}, Missing{}, Missing{}, here);
}

NodeRef GRPHDRNODE(const BatchTotals& totals, Here here) { return GRPHDRNODE(totals, stampTime(false), here); }

NodeRef GRPHDRNODE(const BatchTotals& totals, const DateTime& stamp, Here here) {
  NodeRef header;
  Frame frame(here, "GRPHDRNODE", {totals, stamp}, {header});
  header = makeNode({{"MsgId", timeStampText(stamp)},
                     {"CreDtTm", creationText(stamp)},
                     {"NbOfTxs", std::to_string(totals.count)},
                     {"CtrlSum", amountText(totals.total())},
                     {"InitgPty", plain("")}});
  return header;
}

NodeRef documentRoot(const ListRef& blocks, const MessageFormat& format, Here here) {
  Frame frame(here, "DOCUMENTROOT", {blocks, format});
  return makeNode(
      {{"@xmlns:xsi", plain(kXsiNamespace)}, {"@xmlns", plain(format.xmlNamespace)}, {"CstmrCdtTrfInitn", blocks}});
}

}  // namespace pervedra
