#include "xml/escape.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// PERVEDRA_ESCAPE_PORTABLE builds the portable path where SSE2 is there too, for its test.
#if !defined(PERVEDRA_ESCAPE_PORTABLE) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define PERVEDRA_ESCAPE_SSE2 1
#endif

#include "value/codepage.h"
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

// The most one byte becomes ("&apos;", "&quot;"), and the slack of an 8-byte row.
constexpr std::size_t kWidest = 6, kRowSlack = sizeof(Row);

#ifdef PERVEDRA_ESCAPE_SSE2
constexpr std::size_t kStride = 16;
// The positions of the bytes among the 16 at `p` that the table changes or
// that are high: a mask of 16 bits, 0 when all are plain ASCII.
inline unsigned unplainBytes(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Signed compare: bytes 80-FF are negative, so "below space" takes them too.
  __m128i flagged = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
  flagged = _mm_or_si128(flagged, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
  flagged = _mm_or_si128(flagged, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
  flagged = _mm_or_si128(flagged, _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
  flagged = _mm_or_si128(flagged, _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
  flagged = _mm_or_si128(flagged, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
  return static_cast<unsigned>(_mm_movemask_epi8(flagged));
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

}  // namespace

bool isControlByte(unsigned char byte) { return isControl(byte); }

void appendEscaped(TextBuffer& out, std::string_view text, bool toUtf8) {
  const Table& table = toUtf8 ? kToUtf8 : kKeepEncoding;
  // A long text goes in pieces, so that the room asked for stays small.
  constexpr std::size_t kPiece = 4096;
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, kPiece);
    text.remove_prefix(piece.size());
    char* const start = out.room(piece.size() * kWidest + kRowSlack + kStride);
    char* to = start;
    const char* from = piece.data();
    const char* const end = from + piece.size();
    while (static_cast<std::size_t>(end - from) >= kStride) {
      const auto flagged = unplainBytes(from);
      std::memcpy(to, from, kStride);  // room for it either way; only plain bytes count
      if (flagged == 0) {
        from += kStride;
        to += kStride;
        continue;
      }
#ifdef PERVEDRA_ESCAPE_SSE2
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
    while (from < end) to = putRow(to, table, static_cast<unsigned char>(*from++));
    out.advance(static_cast<std::size_t>(to - start));
  }
}

}  // namespace pervedra
