#include "errors/frame.h"

namespace pervedra {
namespace {
thread_local Frame* tInnermost = nullptr;
}

Frame::Frame(Here caller, const char* name, std::initializer_list<FrameValue> args,
             std::initializer_list<FrameValue> locals, Here self)
    : name_(name), outer_(tInnermost), line_(self.line()) {
  if (outer_ && !outer_->library_) outer_->line_ = caller.line();
  push(args);
  argCount_ = count_;
  push(locals);
  tInnermost = this;
}

Frame::Frame(Library, const char* name, std::initializer_list<FrameValue> args)
    : name_(name), outer_(tInnermost), library_(true) {
  push(args);
  argCount_ = count_;
  tInnermost = this;
}

Frame::~Frame() { tInnermost = outer_; }

void Frame::push(std::initializer_list<FrameValue> values) {
  for (const FrameValue& v : values) local(v);
}

void Frame::local(FrameValue value) {
  if (count_ < kMaxValues) values_[count_++] = value;
}

const Frame* Frame::innermost() { return tInnermost; }

void Frame::markFailingLine(Here here) {
  if (tInnermost && !tInnermost->library_ && here.line() != 0) tInnermost->line_ = here.line();
}

}  // namespace pervedra
