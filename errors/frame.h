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

#include <atomic>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "errors/value_text.h"
#include "value/value.h"

namespace pervedra {

// One value shown in a frame, read through a reference; the object must
// outlive the frame.
class FrameValue {
 public:
  // Left uninitialised: a frame holds room for kMaxValues and fills only what
  // it uses, and zeroing the rest would cost every call.
  FrameValue() = default;
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, FrameValue>)
  FrameValue(const T& object) : object_(&object), write_(&writeAs<T>) {}
  // A temporary would be gone before any report reads it.
  template <class T>
    requires(!std::is_lvalue_reference_v<T> && !std::is_same_v<std::remove_cvref_t<T>, FrameValue>)
  FrameValue(T&&) = delete;

  void write(ValueTextWriter& writer) const { write_(object_, writer); }

 private:
  template <class T>
  static void writeAs(const void* object, ValueTextWriter& writer) {
    writeValueText(writer, *static_cast<const T*>(object));
  }

  const void* object_;
  void (*write_)(const void*, ValueTextWriter&);
};
static_assert(std::is_trivially_copyable_v<FrameValue>, "frames copy their values as bytes");

class Frame {
 public:
  // Values past this many are not shown.
  static constexpr int kMaxValues = 16;

  // A frame of the program's own routine `name`, called from `caller`.
  Frame(Here caller, const char* name, std::initializer_list<FrameValue> args = {},
        std::initializer_list<FrameValue> locals = {}, Here self = Here::current())
      : name_(name), outer_(tInnermost), line_(self.line()) {
    if (outer_ && !outer_->library_) outer_->line_ = caller.line();
    push(args);
    argCount_ = count_;
    push(locals);
    tInnermost = this;
    published();
#ifdef PERVEDRA_FAULT_INJECTION
    injectFault();
#endif
  }
  // A frame of a library routine through which the program is called back
  // (a dialog runner, a for-each): its line is always 0.
  struct Library {};
  Frame(Library, const char* name, std::initializer_list<FrameValue> args = {})
      : name_(name), outer_(tInnermost), library_(true) {
    push(args);
    argCount_ = count_;
    tInnermost = this;
    published();
  }
  // The same, also moving the caller's line to `caller`: the call into the
  // library routine is the caller's call in progress.
  Frame(Library, Here caller, const char* name, std::initializer_list<FrameValue> args = {})
      : Frame(Library{}, name, args) {
    if (outer_ && !outer_->library_) outer_->line_ = caller.line();
    published();
  }
  // A library routine's frame on a thread of its own that works for
  // `outer`'s routine on another (the file written in the background for the
  // conversion): a report from this thread names the routines it works for.
  // `outer` outlives this frame; its line stays its own thread's to move.
  Frame(Library, Frame& outer, const char* name, std::initializer_list<FrameValue> args = {})
      : name_(name), outer_(&outer), library_(true) {
    push(args);
    argCount_ = count_;
    tInnermost = this;
    published();
  }
  ~Frame() {
    tInnermost = outer_;
    published();
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Registers a further value (a local declared after the frame).
  void local(FrameValue value) {
    if (count_ < kMaxValues) values_[count_++] = value;
    published();
  }
  // Moves this routine's current line to `here`.
  void at(Here here = Here::current()) {
    if (!library_) line_ = here.line();
    published();
  }

  // The innermost routine in progress on this thread, or null.
  static const Frame* innermost() { return tInnermost; }
  // Records the failing statement's line in the innermost frame.
  static void markFailingLine(Here here) {
    if (tInnermost && !tInnermost->library_ && here.line() != 0) tInnermost->line_ = here.line();
    published();
  }

  const Frame* outer() const { return outer_; }
  const char* name() const { return name_; }
  std::uint32_t line() const { return line_; }
  std::span<const FrameValue> args() const { return {values_, argCount_}; }
  std::span<const FrameValue> locals() const {
    return {values_ + argCount_, static_cast<std::size_t>(count_ - argCount_)};
  }

 private:
  // One copy of the whole list: a frame is made for every element and every
  // value a document writes, and a copy per value costs several times more.
  void push(std::initializer_list<FrameValue> values) {
    const std::size_t n = std::min<std::size_t>(values.size(), kMaxValues - count_);
    if (n == 0) return;  // an empty list may have no array at all
    std::memcpy(static_cast<void*>(values_ + count_), values.begin(), n * sizeof(FrameValue));
    count_ = static_cast<std::uint8_t>(count_ + n);
  }
  // Only the crash handler reads a frame, from a signal or exception handler
  // the compiler knows nothing of: without this fence it may keep the stores
  // above in registers, or drop them, when no call follows before the fault
  // (seen at -O2). A fence for this thread alone: it costs no instruction.
  static void published() { std::atomic_signal_fence(std::memory_order_seq_cst); }
#ifdef PERVEDRA_FAULT_INJECTION
  // Test builds: fails here when this routine is the one named by
  // PERVEDRA_FAIL_AT (errors/frame.cpp).
  void injectFault();
#endif

  static inline thread_local Frame* tInnermost = nullptr;

  const char* name_;
  Frame* outer_;
  std::uint32_t line_ = 0;
  bool library_ = false;
  std::uint8_t argCount_ = 0, count_ = 0;
  FrameValue values_[kMaxValues];
};

}  // namespace pervedra
