#include "convert/duplicate_payments.h"

#include <string_view>

#include "convert/field_reading.h"
#include "convert/payment_block.h"
#include "convert/written_text.h"
#include "sepa/sepatxt.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

// FNV-1a, 64 bits: the key is short and the hash only picks the candidates,
// which are then compared in full.
std::uint64_t hashOf(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3;
  return hash;
}

// The payment identifier as written: normalised, cut and trimmed. An
// identifier already in the SEPA set, the usual one, is its own normal form.
std::string writtenIdentifier(std::string_view field) {
  if (isSepaTextAsItStands(field)) return std::string(writtenPart(field, 35));
  return writtenText(field, 35, Normalisation::Sepa);
}

}  // namespace

std::string duplicateKeyOf(const PaymentLine& line) {
  // Tabs cannot occur inside a field: they part the written texts.
  std::string key = writtenIdentifier(line.field(1));
  key.append("\t").append(writtenCharacters(line.field(5)));
  key.append("\t").append(writtenCharacters(line.field(13)));
  key.append("\t").append(amountText(readAmount(line.field(21))));
  key.append("\t").append(isEmptyField(line.field(22)) ? std::string("EUR") : writtenCharacters(line.field(22)));
  if (!isEmptyField(line.field(23))) {
    key.append("\t").append(writtenCharacters(line.field(23), 35));
  } else {
    // No reference: the purpose is written, "." when there is none.
    key.append("\t\t").append(isEmptyField(line.field(24)) ? std::string(".") : writtenCharacters(line.field(24), 140));
  }
  return key;
}

std::size_t DuplicatePayments::earlierCopyOf(const PaymentLine& line) {
  if (2 * (used_ + 1) > slots_.size()) grow();
  const std::string key = duplicateKeyOf(line);
  const std::uint64_t hash = hashOf(key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = static_cast<std::size_t>(hash) & mask;
  for (; slots_[at].line != 0; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && duplicateKeyOf(file_.lineAt(slot.offset, slot.line)) == key) return slot.line;
  }
  slots_[at] = {hash, file_.offsetOf(line), line.fileLine()};
  ++used_;
  return 0;
}

void DuplicatePayments::grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.line == 0) continue;
    std::size_t at = static_cast<std::size_t>(slot.hash) & mask;
    while (slots_[at].line != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace pervedra
