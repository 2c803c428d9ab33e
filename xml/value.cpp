/*
 * Keeps a node's pairs in the order they were first added, and a list's items under positions that
 * start at 1. Key access goes through find(), which scans a small node and asks index_ in a larger
 * one. That index stores positions in pairs_, so code that adds or replaces pairs must bring it up
 * to date in the same step. A failed lookup builds an ErrorRecord for raiseError, and what follows
 * applies only if that call returns.
 */
#include "xml/value.h"

#include "errors/raise.h"

namespace pervedra {
namespace {

const Value kMissing{};
const std::string kNoKey;

}  // namespace

XmlNode::XmlNode(std::initializer_list<Pair> pairs) {
  pairs_.reserve(pairs.size());
  for (const Pair& p : pairs) {
    // Copied straight into place: a literal builds most nodes of a document.
    std::size_t at = find(p.key);
    // A repeated key keeps its first place and takes the last value: a=1, b=2, a=3 ends as a=3,
    // b=2.
    if (at < pairs_.size()) {
      pairs_[at].value = p.value;
      continue;
    }
    pairs_.push_back(p);
    // `at` was pairs_.size() before the push, hence the new pair's position. buildIndex() takes in
    // the new pair itself.
    if (index_)
      index_->emplace(pairs_.back().key, at);
    else if (pairs_.size() >= kIndexFrom)
      buildIndex();
  }
}

XmlNode::XmlNode(const XmlNode& other) : pairs_(other.pairs_) {
  if (pairs_.size() >= kIndexFrom) buildIndex();
}

XmlNode& XmlNode::operator=(const XmlNode& other) {
  if (this != &other) {
    pairs_ = other.pairs_;
    // The old index describes the replaced pairs; left in place, find() would return wrong
    // positions for a node now too small to be indexed.
    index_.reset();
    if (pairs_.size() >= kIndexFrom) buildIndex();
  }
  return *this;
}

void XmlNode::buildIndex() {
  index_ = std::make_unique<Index>();
  index_->reserve(pairs_.size() * 2);
  for (std::size_t i = 0; i < pairs_.size(); ++i) index_->emplace(pairs_[i].key, i);
}

// Returns pairs_.size() for an absent key, which callers test for and set() uses as the position
// of the pair it adds.
std::size_t XmlNode::find(std::string_view key) const {
  if (index_) {
    auto it = index_->find(key);
    return it == index_->end() ? pairs_.size() : it->second;
  }
  for (std::size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].key == key) return i;
  return pairs_.size();
}

void XmlNode::set(std::string_view key, Value value) {
  std::size_t at = find(key);
  if (at < pairs_.size()) {
    pairs_[at].value = std::move(value);
    return;
  }
  // Built in place: a temporary Pair would cost a move and a destruction more.
  Pair& pair = pairs_.emplace_back();
  pair.key.assign(key);
  pair.value = std::move(value);
  if (index_)
    index_->emplace(pairs_.back().key, at);
  else if (pairs_.size() >= kIndexFrom)
    buildIndex();
}

bool XmlNode::has(std::string_view key) const { return find(key) < pairs_.size(); }

const Value& XmlNode::get(std::string_view key, Here here) const {
  std::size_t at = find(key);
  if (at < pairs_.size()) return pairs_[at].value;
  ErrorRecord record;
  record.GENCODE = EG_BOUND;
  record.SUBCODE = 1132;
  record.DESCRIPTION = "Bound error";
  record.OPERATION = "array access";
  record.ARGS = std::vector<Value>{Missing{}, std::string(key)};
  record.CANSUBSTITUTE = true;
  // Gives the returned reference something to point at after the call. The next failed get() on
  // the same thread overwrites it, so copy a substitute that must last.
  static thread_local Value substitute;
  substitute = raiseError(std::move(record), here);
  return substitute;
}

const std::string& XmlNode::keyAt(std::ptrdiff_t position, Here here) const {
  // The lower bound matters: position 0 would pass the size test and read before the first pair.
  if (position >= 1 && static_cast<std::size_t>(position) <= pairs_.size()) return pairs_[position - 1].key;
  ErrorRecord record;
  record.GENCODE = EG_BOUND;
  record.SUBCODE = 1187;
  record.DESCRIPTION = "Bound error";
  record.OPERATION = "KEYAT";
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

// Replaces existing items only: with 3 items, position 4 raises the error and `v` is dropped, not
// appended.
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

// An empty list yields the shared missing value without raising an error, unlike at().
const Value& List::last() const { return items_.empty() ? kMissing : items_.back(); }

}  // namespace pervedra
