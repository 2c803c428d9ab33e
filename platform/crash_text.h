#pragma once
// Text for a crash report written in a fault handler: no heap, no locale, no
// library call that may take a lock.

#include <cstdint>

namespace pervedra::native {

// Copies `text` to `at`, stopping at `end`; returns the new end of the text.
inline char* put(char* at, char* end, const char* text) {
  while (*text && at < end) *at++ = *text++;
  return at;
}

// Writes "0x" and `n` in hexadecimal, at least `width` digits.
inline char* putHex(char* at, char* end, std::uintptr_t n, int width, bool upperCase) {
  const char* alphabet = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[2 * sizeof n];
  int count = 0;
  do {
    digits[count++] = alphabet[n % 16];
    n /= 16;
  } while (n || count < width);
  at = put(at, end, "0x");
  while (count && at < end) *at++ = digits[--count];
  return at;
}

}  // namespace pervedra::native
