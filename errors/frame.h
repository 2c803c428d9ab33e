#pragma once
// Frame records: every routine in progress keeps one on the stack, so that a
// report can name it, its current line, its arguments and its locals.
//
//   Value XMLTEXT(const Value& value, ..., Here here = Here::current()) {
//     std::string text;
//     Frame frame(here, "XMLTEXT", {value, format, convert}, {text});
//
// Values are registered by reference and read only when a report is built, so
// a frame costs a few pointer stores. The callee's `here` (its call site, filled
// in by the compiler) moves the caller's line to the call in progress.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "errors/value_text.h"
#include "xml/value.h"

namespace pervedra {

// One value shown in a frame, read through a reference; the object must
// outlive the frame.
class FrameValue {
 public:
  FrameValue() = default;
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, FrameValue>)
  FrameValue(const T& object) : object_(&object), write_(&writeAs<T>) {}

  void write(ValueTextWriter& writer) const { write_(object_, writer); }

 private:
  template <class T>
  static void writeAs(const void* object, ValueTextWriter& writer) {
    writeValueText(writer, *static_cast<const T*>(object));
  }

  const void* object_ = nullptr;
  void (*write_)(const void*, ValueTextWriter&) = nullptr;
};

class Frame {
 public:
  static constexpr int kMaxValues = 16;

  // A frame of the program's own routine `name`, called from `caller`.
  Frame(Here caller, const char* name, std::initializer_list<FrameValue> args = {},
        std::initializer_list<FrameValue> locals = {}, Here self = Here::current());
  // A frame of a library routine through which the program is called back
  // (a dialog runner, a for-each): its line is always 0.
  struct Library {};
  Frame(Library, const char* name, std::initializer_list<FrameValue> args = {});
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Registers a further value (a local declared after the frame).
  void local(FrameValue value);
  // Moves this routine's current line to `here`.
  void at(Here here = Here::current()) { if (!library_) line_ = here.line(); }

  // The innermost routine in progress on this thread, or null.
  static const Frame* innermost();
  // Records the failing statement's line in the innermost frame.
  static void markFailingLine(Here here);

  const Frame* outer() const { return outer_; }
  const char* name() const { return name_; }
  std::uint32_t line() const { return line_; }
  std::span<const FrameValue> args() const { return {values_, argCount_}; }
  std::span<const FrameValue> locals() const { return {values_ + argCount_, static_cast<size_t>(count_ - argCount_)}; }

 private:
  void push(std::initializer_list<FrameValue> values);

  const char* name_;
  Frame* outer_;
  std::uint32_t line_ = 0;
  bool library_ = false;
  std::uint8_t argCount_ = 0, count_ = 0;
  FrameValue values_[kMaxValues];
};

}  // namespace pervedra
