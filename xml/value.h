#pragma once
// The values of the document tree. Nodes and lists are shared references:
// storing a node stores that very node, so later changes through any handle
// show in the tree. Texts are Windows-1257 byte strings.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "xml/decimal.h"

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
using NodeRef = std::shared_ptr<XmlNode>;
using ListRef = std::shared_ptr<List>;

// Text, Number, Date, Date-time, Logical, Missing, Node, List.
using Value = std::variant<Missing, std::string, Decimal, Date, DateTime, bool, NodeRef, ListRef>;

inline bool isMissing(const Value& v) { return std::holds_alternative<Missing>(v); }
inline bool isText(const Value& v) { return std::holds_alternative<std::string>(v); }
inline bool isNode(const Value& v) { return std::holds_alternative<NodeRef>(v); }
inline bool isList(const Value& v) { return std::holds_alternative<ListRef>(v); }

// An ordered keyed record. Pairs iterate in the order their keys were first
// inserted; assigning a present key replaces its value in place.
class XmlNode {
 public:
  struct Pair {
    std::string key;
    Value value;
  };

  XmlNode() = default;
  // A node literal: the pairs are inserted first to last.
  XmlNode(std::initializer_list<Pair> pairs);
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

  std::vector<Pair> pairs_;
  std::unique_ptr<Index> index_;
};

// An ordered sequence addressed by positions counted from 1. A list whose last
// element is a node is a NodeList; any other list is a FormatArgs.
class List {
 public:
  List() = default;
  explicit List(std::size_t missingCount) : items_(missingCount) {}
  List(std::initializer_list<Value> items) : items_(items) {}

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
  std::vector<Value> items_;
};

inline NodeRef makeNode() { return std::make_shared<XmlNode>(); }
inline NodeRef makeNode(std::initializer_list<XmlNode::Pair> pairs) { return std::make_shared<XmlNode>(pairs); }
inline ListRef makeList() { return std::make_shared<List>(); }
inline ListRef makeList(std::initializer_list<Value> items) { return std::make_shared<List>(items); }
inline ListRef makeMissingList(std::size_t n) { return std::make_shared<List>(n); }

}  // namespace pervedra
