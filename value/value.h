#pragma once
// The values of the document tree. Nodes and lists are shared references:
// storing a node stores that very node, so later changes through any handle
// show in the tree. Texts are Windows-1257 byte strings.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "value/decimal.h"
#include "value/tree_arena.h"

namespace pervedra {

// The call site of a routine, filled in by the compiler at every call.
#ifdef __cpp_lib_source_location
using Here = std::source_location;
#else
// clang before 15 cannot compile libstdc++'s std::source_location; the
// builtins it rests on are older, and behave the same as default arguments.
class Here {
 public:
  static constexpr Here current(std::uint_least32_t line = __builtin_LINE(), const char* file = __builtin_FILE(),
                                const char* function = __builtin_FUNCTION()) noexcept {
    Here here;
    here.line_ = line;
    here.file_ = file;
    here.function_ = function;
    return here;
  }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return 0; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  std::uint_least32_t line_ = 0;
  const char* file_ = "";
  const char* function_ = "";
};
#endif

struct Missing {
  friend bool operator==(Missing, Missing) { return true; }
};

// A calendar date; the empty date has month 0.
struct Date {
  int year = 0, month = 0, day = 0;
  bool isEmpty() const { return month == 0; }
  friend bool operator==(const Date&, const Date&) = default;
};

struct DateTime {
  Date date;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class XmlNode;
class List;
template <class T>
class Ref;
template <class T, class... Args>
Ref<T> makeRef(Args&&... args);

// What nodes and lists have in common: the count of the references to them
// and the arena they were made in (null: the heap).
class TreeObject {
 public:
  virtual ~TreeObject() = default;

 protected:
  TreeObject() = default;
  // A copy is an object of its own, referred to by no one yet.
  TreeObject(const TreeObject&) {}
  TreeObject& operator=(const TreeObject&) { return *this; }

 private:
  template <class>
  friend class Ref;
  template <class T, class... Args>
  friend Ref<T> makeRef(Args&&... args);
  friend void releaseTreeObject(TreeObject* object);

  std::uint32_t refs_ = 0;
  TreeArena::Pool* arena_ = nullptr;
};

// Destroys an object no reference points to any more, and gives back its
// memory (to the heap; an arena takes it back whole when reset).
void releaseTreeObject(TreeObject* object);

// A shared reference to a node or a list: storing it stores that very
// container. The container lives while a reference to it does. The count is
// a plain integer: a tree is built, written and dropped on one thread.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const Ref& other) noexcept : object_(other.object_) {
    if (object_) ++object_->refs_;
  }
  Ref(Ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  Ref& operator=(const Ref& other) noexcept {
    Ref(other).swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    Ref(std::move(other)).swap(*this);
    return *this;
  }
  ~Ref() {
    if (object_ && --object_->refs_ == 0) releaseTreeObject(object_);
  }

  T* get() const { return static_cast<T*>(object_); }
  T& operator*() const { return *get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.object_ == b.object_; }
  void swap(Ref& other) noexcept { std::swap(object_, other.object_); }

 private:
  template <class U, class... Args>
  friend Ref<U> makeRef(Args&&... args);

  TreeObject* object_ = nullptr;
};

using NodeRef = Ref<XmlNode>;
using ListRef = Ref<List>;

// Text, Number, Date, Date-time, Logical, Missing, Node, List.
using Value = std::variant<Missing, std::string, Decimal, Date, DateTime, bool, NodeRef, ListRef>;

inline bool isMissing(const Value& v) { return std::holds_alternative<Missing>(v); }
inline bool isText(const Value& v) { return std::holds_alternative<std::string>(v); }
inline bool isNode(const Value& v) { return std::holds_alternative<NodeRef>(v); }
inline bool isList(const Value& v) { return std::holds_alternative<ListRef>(v); }

// An ordered keyed record. Pairs iterate in the order their keys were first
// inserted; assigning a present key replaces its value in place.
class XmlNode : public TreeObject {
 public:
  struct Pair {
    std::string key;
    Value value;
  };

  // An empty node; its pairs are kept in `arena` when given, else on the heap.
  explicit XmlNode(TreeArena::Pool* arena = nullptr) : pairs_(TreeAllocator<Pair>(arena)) {}
  // A node literal: the pairs are inserted first to last.
  XmlNode(std::initializer_list<Pair> pairs, TreeArena::Pool* arena = nullptr);
  XmlNode(const XmlNode& other);
  XmlNode& operator=(const XmlNode& other);
  XmlNode(XmlNode&&) noexcept = default;
  XmlNode& operator=(XmlNode&&) noexcept = default;

  // Stores `value` under `key`: in place when present, appended otherwise.
  void set(std::string_view key, Value value);
  // The value under `key`; an absent key raises a run-time error (EG_BOUND).
  const Value& get(std::string_view key, Here here = Here::current()) const;
  // The key at `position`, counted from 1; outside 1..size() raises a run-time error.
  const std::string& keyAt(std::ptrdiff_t position, Here here = Here::current()) const;
  // Whether `key` is present (lookup never reorders).
  bool has(std::string_view key) const;

  std::size_t size() const { return pairs_.size(); }
  void reserve(std::size_t n) { pairs_.reserve(n); }
  auto begin() const { return pairs_.begin(); }
  auto end() const { return pairs_.end(); }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;
  // Nodes of the message hold a handful of pairs, where a scan is fastest; a
  // node that grows past this many gets an index so that building it stays linear.
  static constexpr std::size_t kIndexFrom = 32;

  // Position of `key` in pairs_, or pairs_.size() when absent.
  std::size_t find(std::string_view key) const;
  void buildIndex();

  std::vector<Pair, TreeAllocator<Pair>> pairs_;
  std::unique_ptr<Index> index_;
};

// An ordered sequence addressed by positions counted from 1. A list whose last
// element is a node is a NodeList; any other list is a FormatArgs.
class List : public TreeObject {
 public:
  // Its elements are kept in `arena` when given, else on the heap.
  explicit List(TreeArena::Pool* arena = nullptr) : items_(TreeAllocator<Value>(arena)) {}
  explicit List(std::size_t missingCount, TreeArena::Pool* arena = nullptr)
      : items_(missingCount, TreeAllocator<Value>(arena)) {}
  List(std::initializer_list<Value> items, TreeArena::Pool* arena = nullptr) : items_(items, TreeAllocator<Value>(arena)) {}

  void append(Value v) { items_.push_back(std::move(v)); }
  // Element at `position` from 1; outside 1..size() raises a run-time error (EG_BOUND).
  const Value& at(std::ptrdiff_t position, Here here = Here::current()) const;
  void set(std::ptrdiff_t position, Value v, Here here = Here::current());
  // The last element, or a missing value for the empty list.
  const Value& last() const;
  bool isNodeList() const { return !items_.empty() && isNode(items_.back()); }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void reserve(std::size_t n) { items_.reserve(n); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Value, TreeAllocator<Value>> items_;
};

// A new container, made in the arena in use on this thread if any (see
// xml/tree_arena.h), else on the heap; `args` follow the arena argument of
// its constructor.
template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
  TreeArena::Pool* arena = TreeArena::current();
  void* memory = arena ? arena->allocate(sizeof(T)) : ::operator new(sizeof(T));
  T* object;
  try {
    object = new (memory) T(std::forward<Args>(args)..., arena);
  } catch (...) {
    if (!arena) ::operator delete(memory);
    throw;
  }
  object->arena_ = arena;
  object->refs_ = 1;
  if (arena) arena->noteMade();
  Ref<T> ref;
  ref.object_ = object;
  return ref;
}

// A bound error of the value model (a key or a position that is not there):
// EG_BOUND with `subcode`, `operation` and `args`, raised through the
// program's error handler. Declared here, below the error handling that
// defines it (errors/raise.cpp), so that the model includes nothing above
// it. Returns the handler's substitute when `canSubstitute`.
Value raiseBoundError(int subcode, const char* operation, std::vector<Value> args, bool canSubstitute, Here here);

inline NodeRef makeNode() { return makeRef<XmlNode>(); }
inline NodeRef makeNode(std::initializer_list<XmlNode::Pair> pairs) { return makeRef<XmlNode>(pairs); }
inline ListRef makeList() { return makeRef<List>(); }
inline ListRef makeList(std::initializer_list<Value> items) { return makeRef<List>(items); }
inline ListRef makeMissingList(std::size_t n) { return makeRef<List>(n); }

}  // namespace pervedra
