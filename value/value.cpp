/*
 * Holds the lookup, change and release of the tree's containers. A node is a vector of pairs in
 * insertion order, joined by a hash index from key to position once it reaches kIndexFrom pairs; a
 * list is a vector addressed from 1. Node lookups go through find, where a result equal to the
 * size means absent, which is also the position an appended pair takes. A key or position that is
 * not there goes to raiseBoundError.
 */
#include "value/value.h"


namespace pervedra {
namespace {

const Value kMissing{};
// keyAt returns a reference, so its fallback must outlive the call.
const std::string kNoKey;

}  // namespace

void releaseTreeObject(TreeObject* object) {
  // Read first, because the field dies with the object. noteGone comes last, as it may delete the
  // pool whose memory holds the object.
  TreeArena::Pool* arena = object->arena_;
  object->~TreeObject();
  if (arena)
    arena->noteGone();
  else
    ::operator delete(object);
}

XmlNode::XmlNode(std::initializer_list<Pair> pairs, TreeArena::Pool* arena) : pairs_(TreeAllocator<Pair>(arena)) {
  pairs_.reserve(pairs.size());
  for (const Pair& p : pairs) {
    // Copied straight into place: a literal builds most nodes of a document.
    std::size_t at = find(p.key);
    if (at < pairs_.size()) {
      // A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 gives a=3,
      // b=2.
      pairs_[at].value = p.value;
      continue;
    }
    pairs_.push_back(p);
    if (index_)
      index_->emplace(pairs_.back().key, at);
    else if (pairs_.size() >= kIndexFrom)
      buildIndex();
  }
}

// The copied pairs go to the heap, whatever arena the source used; nodes and lists among the
// values are still shared, not cloned.
XmlNode::XmlNode(const XmlNode& other) : TreeObject(other), pairs_(other.pairs_) {
  if (pairs_.size() >= kIndexFrom) buildIndex();
}

XmlNode& XmlNode::operator=(const XmlNode& other) {
  if (this != &other) {
    pairs_ = other.pairs_;
    // The old index describes the replaced pairs, so it goes even when the new ones are too few
    // for another.
    index_.reset();
    if (pairs_.size() >= kIndexFrom) buildIndex();
  }
  return *this;
}

void XmlNode::buildIndex() {
  index_ = std::make_unique<Index>();
  index_->reserve(pairs_.size() * 2);
  // The index holds its own copy of the key and a position, not a pointer, so it stays right when
  // pairs_ reallocates.
  for (std::size_t i = 0; i < pairs_.size(); ++i) index_->emplace(pairs_[i].key, i);
}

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
  // Kept per thread so that a reference can be returned; the next failing get on this thread
  // overwrites it.
  static thread_local Value substitute;
  substitute = raiseBoundError(1132, "array access", {Missing{}, std::string(key)}, true, here);
  return substitute;
}

const std::string& XmlNode::keyAt(std::ptrdiff_t position, Here here) const {
  if (position >= 1 && static_cast<std::size_t>(position) <= pairs_.size()) return pairs_[position - 1].key;
  raiseBoundError(1187, "KEYAT", {Decimal::fromInteger(position)}, false, here);
  return kNoKey;
}

const Value& List::at(std::ptrdiff_t position, Here here) const {
  if (position >= 1 && static_cast<std::size_t>(position) <= items_.size()) return items_[position - 1];
  static thread_local Value substitute;
  substitute = raiseBoundError(1132, "array access", {Decimal::fromInteger(position)}, true, here);
  return substitute;
}

void List::set(std::ptrdiff_t position, Value v, Here here) {
  if (position >= 1 && static_cast<std::size_t>(position) <= items_.size()) {
    items_[position - 1] = std::move(v);
    return;
  }
  raiseBoundError(1133, "array assign", {Decimal::fromInteger(position)}, true, here);
}

const Value& List::last() const { return items_.empty() ? kMissing : items_.back(); }

}  // namespace pervedra
