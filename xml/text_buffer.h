#pragma once
// Appends to a std::string through a pointer, without a library call per
// piece: the serialiser writes a block of some 1,500 bytes in about 150
// pieces (tags, values, line ends), and std::string's own append is an
// out-of-line call each time. The string is lengthened ahead in steps and
// cut back to what was written when the buffer goes.
//
//   TextBuffer out(text);
//   char* p = out.room(4);      // room for 4 bytes at the end
//   ... write up to 4 bytes at p ...
//   out.advance(3);             // 3 of them are text now

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace pervedra {

class TextBuffer {
 public:
  explicit TextBuffer(std::string& text) : text_(text), size_(text.size()), start_(size_) {}
  ~TextBuffer() { text_.resize(size_); }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Room for `n` more bytes at the end, valid until the next call.
  char* room(std::size_t n) {
    if (text_.size() - size_ < n) grow(n);
    return text_.data() + size_;
  }
  // Makes `n` bytes written at room() part of the text.
  void advance(std::size_t n) { size_ += n; }

  void append(std::string_view s) {
    if (s.empty()) return;  // an empty view may point nowhere
    std::memcpy(room(s.size()), s.data(), s.size());
    size_ += s.size();
  }
  void push_back(char c) {
    *room(1) = c;
    ++size_;
  }
  void append(std::size_t n, char c) {
    std::memset(room(n), c, n);
    size_ += n;
  }

  std::size_t size() const { return size_; }
  // The text written from `from` on (the result of a routine in progress, in a report).
  std::string_view textFrom(std::size_t from) const {
    return std::string_view(text_.data(), size_).substr(std::min(from, size_));
  }
  // Drops what was written after `size`. The string itself keeps its
  // length; its owner may shorten it, down to size(), while this lives.
  void truncate(std::size_t size) { size_ = std::min(size, size_); }
  // Puts `s` in at `at` (rare: an attribute text formatted after the content).
  void insert(std::size_t at, std::string_view s) {
    room(s.size());
    std::memmove(text_.data() + at + s.size(), text_.data() + at, size_ - at);
    std::memcpy(text_.data() + at, s.data(), s.size());
    size_ += s.size();
  }

 private:
  // Lengthens the string by a step as large as what this buffer wrote so
  // far: a whole document costs few steps, a block little padding. Within
  // the room the string has reserved where that suffices, so that it does
  // not move.
  void grow(std::size_t n) {
    const std::size_t needed = size_ + n;
    std::size_t size = needed + std::max<std::size_t>(4096, size_ - start_);
    if (needed <= text_.capacity()) size = std::min(size, text_.capacity());
    text_.resize(size);
  }

  std::string& text_;
  std::size_t size_;   // the text's true end; the string runs further
  std::size_t start_;  // where this buffer began writing
};

}  // namespace pervedra
