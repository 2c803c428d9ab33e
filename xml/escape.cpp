#include "xml/escape.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "value/codepage.h"
#include "value/sse2.h"
#include "xml/text_buffer.h"

namespace pervedra {
namespace {

// What one byte becomes: up to 7 bytes, copied as one 8-byte row whatever
// the size, so that the copy has no loop and no branch.
struct Row {
  char bytes[7];
  std::uint8_t size;
};
static_assert(sizeof(Row) == 8);
using Table = std::array<Row, 256>;

constexpr Row rowOf(std::string_view text) {
  Row row{};
  for (std::size_t i = 0; i < text.size(); ++i) row.bytes[i] = text[i];
  row.size = static_cast<std::uint8_t>(text.size());
  return row;
}

constexpr bool isControl(int b) { return b < 0x20 && b != '\t' && b != '\n' && b != '\r'; }

constexpr Table makeTable(bool toUtf8) {
  Table table{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    table[b] = rowOf(std::string_view(&c, 1));
    if (isControl(b)) table[b] = rowOf("?");
  }
  table['&'] = rowOf("&amp;");
  table['<'] = rowOf("&lt;");
  table['>'] = rowOf("&gt;");
  table['\''] = rowOf("&apos;");
  table['"'] = rowOf("&quot;");
  if (toUtf8) {
    for (int b = 0x80; b < 256; ++b) {
      const Utf8Bytes utf8 = cp1257AsUtf8Bytes(static_cast<unsigned char>(b));
      table[b] = rowOf(std::string_view(utf8.bytes, utf8.size));
    }
  }
  return table;
}

constexpr Table kToUtf8 = makeTable(true);
constexpr Table kKeepEncoding = makeTable(false);

// escapedRoom() holds the most one byte becomes ("&apos;", "&quot;"), the
// slack of an 8-byte row and that of a 16-byte store.
static_assert(escapedRoom(0) >= sizeof(Row) + 16 && escapedRoom(1) - escapedRoom(0) >= 6);

#ifdef PERVEDRA_SSE2
constexpr std::size_t kStride = 16;
// The positions of the bytes among the 16 at `p` that the table changes or
// that are high: a mask of 16 bits, 0 when all are plain ASCII.
inline unsigned unplainBytes(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Signed compare: bytes 80-FF are negative, so "below space" takes them too.
  const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
  // '"' 22, '&' 26 and '\'' 27 as the run 22-27: "#", "$" and "%" among them
  // go to the table too, which writes them as they are.
  const __m128i quotes = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x21)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x28)));
  // '<' 3C and '>' 3E differ in bit 1 alone.
  const __m128i angles = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x02)), _mm_set1_epi8('>'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, quotes), angles)));
}
#else
constexpr std::size_t kStride = 8;
constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
// A high bit in every byte of `w` that is zero (exact for the lowest such
// byte; a borrow may mark the bytes above it, which only sends them to the table).
constexpr std::uint64_t zeroBytes(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }
constexpr std::uint64_t bytesEqual(std::uint64_t w, unsigned char c) { return zeroBytes(w ^ (kOnes * c)); }
// Nonzero when any of the 8 bytes at `p` is not plain ASCII; which, it does not say.
inline std::uint64_t unplainBytes(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  const std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;  // below 0x20 (or high: see below)
  return below | (w & kHighs) | bytesEqual(w, '&') | bytesEqual(w, '<') | bytesEqual(w, '>') |
         bytesEqual(w, '\'') | bytesEqual(w, '"');
}
#endif

// One byte through the table.
inline char* putRow(char* to, const Table& table, unsigned char c) {
  std::memcpy(to, table[c].bytes, sizeof(Row));
  return to + table[c].size;
}

#ifdef PERVEDRA_SSE2
inline void copy16(char* to, const char* from) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}

// Copies `n` < 16 bytes without a library call: two overlapping moves of
// the widest size that fits.
inline void copyShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// The last `n` < 16 bytes of a text: reading 16 bytes at `from` could run
// past the text's memory, so they are escaped from a copy of 32 bytes, 16 at
// a time from after each flagged byte.
inline char* escapeTail(char* to, const char* from, std::size_t n, const Table& table) {
  alignas(16) char copy[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(copy), _mm_setzero_si128());
  _mm_store_si128(reinterpret_cast<__m128i*>(copy + 16), _mm_setzero_si128());
  copyShort(copy, from, n);
  unsigned flagged = unplainBytes(copy) & ((1u << n) - 1);
  std::size_t done = 0;
  while (flagged != 0) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(flagged));
    copy16(to, copy + done);  // the plain bytes before `at`, and some room
    to += at - done;
    to = putRow(to, table, static_cast<unsigned char>(copy[at]));
    done = at + 1;
    flagged &= flagged - 1;
  }
  copy16(to, copy + done);
  return to + (n - done);
}
#endif

char* escapeWith(char* to, std::string_view text, const Table& table) {
  const char* from = text.data();
  const char* const end = from + text.size();
  while (static_cast<std::size_t>(end - from) >= kStride) {
    const auto flagged = unplainBytes(from);
    std::memcpy(to, from, kStride);  // room for it either way; only plain bytes count
    if (flagged == 0) {
      from += kStride;
      to += kStride;
      continue;
    }
#ifdef PERVEDRA_SSE2
    // The plain bytes before the first flagged one are in place already.
    const unsigned plain = static_cast<unsigned>(std::countr_zero(flagged));
    from += plain;
    to += plain;
    to = putRow(to, table, static_cast<unsigned char>(*from++));
#else
    for (const char* stop = from + kStride; from < stop; ++from)
      to = putRow(to, table, static_cast<unsigned char>(*from));
#endif
  }
#ifdef PERVEDRA_SSE2
  return escapeTail(to, from, static_cast<std::size_t>(end - from), table);
#else
  while (from < end) to = putRow(to, table, static_cast<unsigned char>(*from++));
  return to;
#endif
}

}  // namespace

bool isControlByte(unsigned char byte) { return isControl(byte); }

char* escapeInto(char* to, std::string_view text, bool toUtf8) {
  return escapeWith(to, text, toUtf8 ? kToUtf8 : kKeepEncoding);
}

void appendEscaped(TextBuffer& out, std::string_view text, bool toUtf8) {
  const Table& table = toUtf8 ? kToUtf8 : kKeepEncoding;
  // A long text goes in pieces, so that the room asked for stays small.
  constexpr std::size_t kPiece = 4096;
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, kPiece);
    text.remove_prefix(piece.size());
    char* const start = out.room(escapedRoom(piece.size()));
    out.advance(static_cast<std::size_t>(escapeWith(start, piece, table) - start));
  }
}

}  // namespace pervedra
