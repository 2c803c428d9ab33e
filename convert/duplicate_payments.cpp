#include "convert/duplicate_payments.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "convert/batch_totals.h"
#include "convert/field_reading.h"
#include "convert/written_text.h"
#include "sepa/sepatxt.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

// A key's parts go to a KeyText or a KeyHash, which both have
//   add(part)                 a part as it stands
//   addWritten(part)          a part of a field as XMLTEXT would write it
//   addSampled(part, written) a part that only samples count in the hash
//   separate()                the tab between two parts
// addKey is a template over the two, so that the hash, made for every
// line, costs no call per part.

// The key as a text, for the comparison in full.
class KeyText {
 public:
  void add(std::string_view part) { text_.append(part); }
  void addWritten(std::string_view part) {
    for (char c : part) text_.push_back(writtenCharacter(c));
  }
  void addSampled(std::string_view part, bool written) { written ? addWritten(part) : add(part); }
  void separate() { text_.push_back('\t'); }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Whether one of the eight bytes of `word` is below 20, a control byte that
// XMLTEXT writes as "?" (bytes of 80 and above never count).
constexpr bool holdsControlByte(std::uint64_t word) {
  return ((word - 0x2020202020202020) & ~word & 0x8080808080808080) != 0;
}

// The key's hash, fed the same parts without building the text, eight
// bytes at a time: equal keys are equal part by part, as the tabs between
// the fields part them. It only picks the candidates, which are then
// compared in full.
class KeyHash {
 public:
  void add(std::string_view part) { addPart(part, false); }
  void addWritten(std::string_view part) { addPart(part, true); }
  // The parts that seldom tell two payments of a file apart (the debtor's
  // account, the currency) or are long (the reference, the purpose) count
  // by their length and their first and last eight bytes only: equal keys
  // still hash alike, and the rare lines whose hashes match are compared in full.
  void addSampled(std::string_view part, bool written) {
    if (part.size() <= 16) return addPart(part, written);
    mix(wordAt(part.data(), written) ^ (std::uint64_t{part.size()} << 56));
    mix(wordAt(part.data() + part.size() - 8, written));
  }
  // The tabs between the parts: the same in every key.
  void separate() {}
  std::uint64_t value() const { return hash_ ^ (hash_ >> 29); }

 private:
  // The hash lives for one run: the words may hold their bytes in the
  // machine's order, and the last word of a part overlaps the one before.
  void addPart(std::string_view part, bool written) {
    const std::uint64_t size = std::uint64_t{part.size()} << 56;
    if (part.size() < 8) return mix(shortWord(part, written) ^ size);
    for (std::size_t i = 0; i + 8 < part.size(); i += 8) mix(wordAt(part.data() + i, written));
    mix(wordAt(part.data() + part.size() - 8, written) ^ size);
  }
  // Eight bytes in one word, control bytes as written.
  static std::uint64_t wordAt(const char* bytes, bool written) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    if (written && holdsControlByte(word)) {
      char copy[8];
      for (std::size_t i = 0; i < 8; ++i) copy[i] = writtenCharacter(bytes[i]);
      std::memcpy(&word, copy, 8);
    }
    return word;
  }
  // Fewer than eight bytes, the rest of the word zero.
  static std::uint64_t shortWord(std::string_view bytes, bool written) {
    char copy[8] = {};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      copy[i] = written && static_cast<unsigned char>(c) < 0x20 ? writtenCharacter(c) : c;
    }
    std::uint64_t word;
    std::memcpy(&word, copy, 8);
    return word;
  }
  void mix(std::uint64_t word) {
    hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15;
    hash_ ^= hash_ >> 32;
  }
  std::uint64_t hash_ = 0x243F6A8885A308D3;
};

// The seven fields as written, parted by tabs (no field holds one). One
// definition for the text and the hash: equal texts are equal part by part.
template <class Key>
void addKey(Key& key, const PaymentLine& line, std::string_view amount) {
  // The payment identifier, normalised and cut. One already in the SEPA
  // set, the usual one, is its own normal form.
  const std::string_view identifier = line.field(1);
  if (isSepaTextAsItStands(identifier)) {
    key.addWritten(writtenPart(identifier, 35));
  } else {
    key.add(writtenText(identifier, 35, Normalisation::Sepa));
  }
  key.separate();
  key.addSampled(writtenPart(line.field(5)), true);
  key.separate();
  key.addWritten(writtenPart(line.field(13)));
  key.separate();
  key.add(amount);
  key.separate();
  if (isEmptyField(line.field(22))) {
    key.addSampled("EUR", false);
  } else {
    key.addSampled(writtenPart(line.field(22)), true);
  }
  key.separate();
  if (!isEmptyField(line.field(23))) {
    key.addSampled(writtenPart(line.field(23), 35), true);
  } else if (isEmptyField(line.field(24))) {
    key.separate();
    key.addSampled(".", false);  // no reference and no purpose: "." is written
  } else {
    key.separate();
    key.addSampled(writtenPart(line.field(24), 140), true);
  }
}

}  // namespace

std::string duplicateKeyOf(const PaymentLine& line) {
  KeyText key;
  addKey(key, line, writtenAmount(line.field(21)));
  return key.take();
}

DuplicatePayments::DuplicatePayments(const PaymentFile& file) : file_(file) {
  // Sized once for the lines a payment file of this size usually holds
  // (some 200 bytes a line): growing step by step costs more than the room.
  const std::size_t expected = file.bytes().size() / 128;
  places_.reserve(expected);
  slots_.resize(std::bit_ceil(std::max<std::size_t>(1024, 2 * expected)));
}

DuplicatePayments::Probe DuplicatePayments::prepare(const PaymentLine& line, std::string_view amount) {
  if (2 * (places_.size() + 1) > slots_.size()) grow();
  KeyHash key;
  addKey(key, line, amount);
  const auto check = static_cast<std::uint32_t>(key.value());
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(&slots_[check & (slots_.size() - 1)]);
#endif
  return {&line, check};
}

std::size_t DuplicatePayments::earlierCopyOf(const Probe& probe) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = probe.check & mask;
  for (; slots_[at].place != 0; at = (at + 1) & mask) {
    if (slots_[at].check != probe.check) continue;
    const Place& earlier = places_[slots_[at].place - 1];
    if (duplicateKeyOf(file_.lineAt(earlier.offset, earlier.line)) == duplicateKeyOf(*probe.line)) return earlier.line;
  }
  places_.push_back({file_.offsetOf(*probe.line), probe.line->fileLine()});
  slots_[at] = {probe.check, static_cast<std::uint32_t>(places_.size())};
  return 0;
}

void DuplicatePayments::grow() {
  std::vector<Slot> old(2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.place == 0) continue;
    std::size_t at = slot.check & mask;
    while (slots_[at].place != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace pervedra
