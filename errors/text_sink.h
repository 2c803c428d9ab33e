#pragma once
// Where report text goes: a string that grows, or a fixed buffer that keeps
// what fits. The crash report uses the fixed buffer, because a crash may have
// left the heap broken.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace pervedra {

class TextSink {
 public:
  explicit TextSink(std::string& grow) : grow_(&grow) {}
  TextSink(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void append(std::string_view s) {
    if (grow_) {
      grow_->append(s);
      return;
    }
    std::size_t n = s.size() <= capacity_ - size_ ? s.size() : capacity_ - size_;
    if (n) std::memcpy(buffer_ + size_, s.data(), n);
    size_ += n;
    if (n < s.size()) full_ = true;
  }
  void append(char c) { append(std::string_view(&c, 1)); }
  // Inserts `s` at byte `position`; in a fixed buffer what no longer fits
  // falls off the end.
  void insert(std::size_t position, std::string_view s) {
    if (grow_) {
      grow_->insert(position, s);
      return;
    }
    if (position > size_) return;
    std::size_t n = s.size() <= capacity_ - position ? s.size() : capacity_ - position;
    std::size_t kept = size_ - position <= capacity_ - position - n ? size_ - position : capacity_ - position - n;
    if (kept < size_ - position || n < s.size()) full_ = true;
    std::memmove(buffer_ + position + n, buffer_ + position, kept);
    std::memcpy(buffer_ + position, s.data(), n);
    size_ = position + n + kept;
  }

  std::size_t size() const { return grow_ ? grow_->size() : size_; }
  // Whether a fixed buffer has dropped text.
  bool full() const { return full_; }
  std::string_view text() const { return grow_ ? std::string_view(*grow_) : std::string_view(buffer_, size_); }

 private:
  std::string* grow_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  bool full_ = false;
};

}  // namespace pervedra
