#include "xml/value.h"

#include "errors/raise.h"

namespace pervedra {
namespace {

const Value kMissing{};
const std::string kNoKey;

}  // namespace

XmlNode::XmlNode(std::initializer_list<Pair> pairs) {
  pairs_.reserve(pairs.size());
  for (const Pair& p : pairs) set(p.key, p.value);
}

void XmlNode::set(std::string_view key, Value value) {
  for (Pair& p : pairs_) {
    if (p.key == key) {
      p.value = std::move(value);
      return;
    }
  }
  pairs_.push_back(Pair{std::string(key), std::move(value)});
}

bool XmlNode::has(std::string_view key) const {
  for (const Pair& p : pairs_)
    if (p.key == key) return true;
  return false;
}

const Value& XmlNode::get(std::string_view key, Here here) const {
  for (const Pair& p : pairs_)
    if (p.key == key) return p.value;
  ErrorRecord record;
  record.GENCODE = EG_BOUND;
  record.SUBCODE = 1132;
  record.DESCRIPTION = "Bound error";
  record.OPERATION = "array access";
  record.ARGS = std::vector<Value>{Missing{}, std::string(key)};
  record.CANSUBSTITUTE = true;
  static thread_local Value substitute;
  substitute = raiseError(std::move(record), here);
  return substitute;
}

const std::string& XmlNode::keyAt(std::ptrdiff_t position, Here here) const {
  if (position >= 1 && static_cast<std::size_t>(position) <= pairs_.size()) return pairs_[position - 1].key;
  ErrorRecord record;
  record.GENCODE = EG_BOUND;
  record.SUBCODE = 1187;
  record.DESCRIPTION = "Bound error";
  record.OPERATION = "HB_HKEYAT";
  record.ARGS = std::vector<Value>{Decimal::fromInteger(position)};
  raiseError(std::move(record), here);
  return kNoKey;
}

const Value& List::at(std::ptrdiff_t position, Here here) const {
  if (position >= 1 && static_cast<std::size_t>(position) <= items_.size()) return items_[position - 1];
  ErrorRecord record;
  record.GENCODE = EG_BOUND;
  record.SUBCODE = 1132;
  record.DESCRIPTION = "Bound error";
  record.OPERATION = "array access";
  record.ARGS = std::vector<Value>{Decimal::fromInteger(position)};
  record.CANSUBSTITUTE = true;
  static thread_local Value substitute;
  substitute = raiseError(std::move(record), here);
  return substitute;
}

void List::set(std::ptrdiff_t position, Value v, Here here) {
  if (position >= 1 && static_cast<std::size_t>(position) <= items_.size()) {
    items_[position - 1] = std::move(v);
    return;
  }
  ErrorRecord record;
  record.GENCODE = EG_BOUND;
  record.SUBCODE = 1133;
  record.DESCRIPTION = "Bound error";
  record.OPERATION = "array assign";
  record.ARGS = std::vector<Value>{Decimal::fromInteger(position)};
  record.CANSUBSTITUTE = true;
  raiseError(std::move(record), here);
}

const Value& List::last() const { return items_.empty() ? kMissing : items_.back(); }

}  // namespace pervedra
