#pragma once
// What a payment line puts into its PmtInf block, read once: the block's
// shape (which optional elements it has, which kind of party each code
// names) and the text of every value, before the length cut, trimming and
// escaping that writing applies. The tree of a block (PMTINFNODE) and the
// block writer both start from these parts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/batch_totals.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "errors/value_text.h"
#include "value/value.h"

namespace pervedra {

// The places in a block where a payment's own text stands.
enum class BlockSlot : std::uint8_t {
  PaymentInfoId,         // the stamp and the count
  Amount,                // CtrlSum and InstdAmt
  ExecutionDate,         // as XMLTEXT writes the date
  DebtorName,            // field 6
  DebtorId,              // field 9, or 7 without it, through SEPATXT
  DebtorAccount,         // field 5
  DebtorBic,             // field 8
  UltimateDebtorName,    // field 11
  UltimateDebtorId,      // field 12, through SEPATXT
  PaymentId,             // field 1, through SEPATXT: InstrId and EndToEndId
  Currency,              // field 22, or EUR
  CreditorName,          // field 14
  CreditorId,            // field 15, through SEPATXT
  CreditorAccount,       // field 13
  UltimateCreditorName,  // field 19
  UltimateCreditorId,    // field 20, through SEPATXT
  Reference,             // field 23
  Purpose,               // field 24, or "." without it
  TransactionCount,      // NbOfTxs of a salary block
};
inline constexpr std::size_t kBlockSlots = 19;

// Whether the writer makes the slot's text itself, of digits, points and
// hyphens alone: written as it is, with nothing to cut, trim or escape.
constexpr bool isVerbatimSlot(BlockSlot slot) {
  return slot == BlockSlot::PaymentInfoId || slot == BlockSlot::Amount || slot == BlockSlot::ExecutionDate ||
         slot == BlockSlot::TransactionCount;
}

// The shape of a block: one bit for each choice that PMTINFNODE makes.
enum BlockShapeBit : std::uint32_t {
  kDebtorByCustomerId = 1u << 0,  // field 9 identifies the debtor (scheme CUST)
  kDebtorIsPerson = 1u << 1,      // PrvtId/NIDN rather than OrgId/COID
  kDebtorName = 1u << 2,          // Dbtr/Nm is written
  kDebtorId = 1u << 3,            // Dbtr/Id is written
  kDebtorBic = 1u << 4,           // FinInstnId holds the bank code
  kUltimateDebtor = 1u << 5,
  kUltimateDebtorId = 1u << 6,
  kUltimateDebtorIsPerson = 1u << 7,
  kPaymentIdWritten = 1u << 8,  // the identifier is not written empty
  kCreditorIsPerson = 1u << 9,
  kCreditorName = 1u << 10,
  kCreditorId = 1u << 11,
  kUltimateCreditor = 1u << 12,
  kUltimateCreditorId = 1u << 13,
  kUltimateCreditorIsPerson = 1u << 14,
  kStructured = 1u << 15,  // a creditor reference (Strd) instead of a purpose (Ustrd)
};
inline constexpr std::uint32_t kBlockShapes = 1u << 16;
// The bits of the debtor side (ReqdExctnDt to UltmtDbtr) and those of the
// transaction (CdtTrfTxInf): a salary block's head has the first, each of
// its transactions the second.
inline constexpr std::uint32_t kDebtorSideShape = (1u << 8) - 1;
inline constexpr std::uint32_t kTransactionShape = (kBlockShapes - 1) & ~kDebtorSideShape;

// A slot's text and the length cut its element applies (0: none).
struct SlotText {
  std::string_view text;
  std::size_t limit = 0;
};

struct BlockParts {
  std::uint32_t shape = 0;
  std::array<SlotText, kBlockSlots> slots{};
  Date date;  // field 3 as read

  bool has(BlockShapeBit bit) const { return (shape & bit) != 0; }
  const SlotText& slot(BlockSlot s) const { return slots[static_cast<std::size_t>(s)]; }

  // What the texts of the slots rest on besides the payment line, kept from
  // block to block so that their room is made once.
  std::string paymentInfoId, amount, dateText, transactionCount;
  std::string debtorId, ultimateDebtorId, paymentId, creditorId, ultimateCreditorId;
  Date dateOfText{0, -1, 0};  // the date dateText was made for (none yet)
  DateTime stampOfText;       // the stamp that begins paymentInfoId
  std::size_t stampLength = 0;  // its text's length (none yet)
};
// The shape and the slots, as the error report shows them.
void writeValueText(ValueTextWriter& out, const BlockParts& parts);

// Reads `line` into `parts` for `format`: raises the count and adds the
// amount to `totals`; the block's stamp is the conversion's first for its
// first payment. `line` must outlive the use of `parts`.
void readBlockParts(BlockParts& parts, const PaymentLine& line, BatchTotals& totals, const MessageFormat& format);

// The two halves of a block's parts, each clearing nothing: the debtor side
// of `line` (the date, Dbtr, DbtrAcct, DbtrAgt, UltmtDbtr) ...
void readDebtorSide(BlockParts& parts, const PaymentLine& line, const MessageFormat& format);
// ... and its transaction (CdtTrfTxInf), which raises the count and adds
// the amount to `totals`.
void readTransaction(BlockParts& parts, const PaymentLine& line, BatchTotals& totals, const MessageFormat& format);
// The head of a salary block: PmtInfId of the block `number` (its stamp the
// conversion's first for block 1), NbOfTxs and CtrlSum of `group`.
void readSalaryHead(BlockParts& parts, long long number, const BatchTotals& group);
// PmtInfId: the stamp of now, the conversion's first when `firstOfConversion`,
// then the block's number `number`, at least five digits.
void readPaymentInfoId(BlockParts& parts, long long number, bool firstOfConversion);

// 17 digits of local date and time with milliseconds: 20261214135917042.
std::string timeStampText(const DateTime& time);
// 2026-12-14T13:59:17: local time without fraction or zone.
std::string creationText(const DateTime& time);

}  // namespace pervedra
