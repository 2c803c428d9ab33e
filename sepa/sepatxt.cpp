#include "sepa/sepatxt.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "errors/frame.h"

namespace pervedra {
namespace {

// What one byte of the input adds to the result: one to four ASCII bytes.
struct Contribution {
  char text[4];
  std::uint8_t size;
};

using ContributionTable = std::array<Contribution, 256>;

constexpr ContributionTable makeContributions() {
  ContributionTable table{};
  auto set = [&table](unsigned char byte, std::string_view text) {
    Contribution& c = table[byte];
    for (std::size_t i = 0; i < text.size(); ++i) c.text[i] = text[i];
    c.size = static_cast<std::uint8_t>(text.size());
  };
  // Every byte outside the three classes below, controls and foreign letters
  // alike, shows as a question mark.
  for (int byte = 0; byte < 256; ++byte) set(static_cast<unsigned char>(byte), "?");

  // The SEPA basic Latin set passes as it is.
  for (char c = 'A'; c <= 'Z'; ++c) set(c, std::string_view(&c, 1));
  for (char c = 'a'; c <= 'z'; ++c) set(c, std::string_view(&c, 1));
  for (char c = '0'; c <= '9'; ++c) set(c, std::string_view(&c, 1));
  for (char c : std::string_view(" '()+,-./:?")) set(c, std::string_view(&c, 1));

  // Lithuanian letters (Windows-1257) lose their diacritics and keep their case.
  set(0xE0, "a"), set(0xE8, "c"), set(0xE6, "e"), set(0xEB, "e"), set(0xE1, "i");
  set(0xF0, "s"), set(0xF8, "u"), set(0xFB, "u"), set(0xFE, "z");
  set(0xC0, "A"), set(0xC8, "C"), set(0xC6, "E"), set(0xCB, "E"), set(0xC1, "I");
  set(0xD0, "S"), set(0xD8, "U"), set(0xDB, "U"), set(0xDE, "Z");

  // Common signs with a readable stand-in.
  set('_', "-"), set('"', "'"), set(0x80, "E"), set('&', "+"), set('@', "(at)");
  return table;
}

constexpr ContributionTable kContributions = makeContributions();

// The bytes SEPATXT copies as they are, but for the slash, which is kept
// only where it may stand.
constexpr std::array<bool, 256> kKeptWherever = [] {
  std::array<bool, 256> kept{};
  for (int byte = 0; byte < 256; ++byte)
    kept[byte] = byte != '/' && kContributions[byte].size == 1 && kContributions[byte].text[0] == static_cast<char>(byte);
  return kept;
}();

constexpr std::size_t kWidest = sizeof(Contribution::text);

// Writes what the bytes of `piece` add to a result whose text runs from
// `start` to `to`, with room for kWidest bytes a byte; returns the new end.
char* contributeInto(char* to, const char* start, std::string_view piece) {
  for (unsigned char byte : piece) {
    // The result never holds "//": the test looks at what was written, so
    // a run of slashes of any length leaves one.
    if (byte == '/' && to != start && to[-1] == '/') continue;
    const Contribution& c = kContributions[byte];
    std::memcpy(to, c.text, kWidest);
    to += c.size;
  }
  return to;
}

// How many bytes at the start of `text` SEPATXT keeps as they are: bytes of
// the SEPA set, and slashes that stand neither first, nor last, nor before
// another slash. (Slashes are rare: they are looked at apart.)
std::size_t keptPrefix(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t at = 0;
  for (; at < size; ++at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (kKeptWherever[byte]) continue;
    if (byte != '/' || at == 0 || at + 1 == size || text[at + 1] == '/') break;
  }
  return at;
}

// The result between `from` and `to` without a leading or a trailing slash:
// SEPA forbids them, and with no "//" left one byte at each end is all there can be.
std::string_view withoutEndSlashes(const char* from, const char* to) {
  if (to != from && *from == '/') ++from;
  if (to != from && to[-1] == '/') --to;
  return {from, static_cast<std::size_t>(to - from)};
}

}  // namespace

void sepaTextInto(std::string& result, std::string_view text, Here here) {
  Frame frame(here, "SEPATXT", {text}, {result});
  // Only spaces are trimmed: a trailing tab or line break stays and shows as
  // "?". (A text of spaces only finds npos, and npos + 1 keeps nothing.)
  const std::string_view kept = text.substr(0, text.find_last_not_of(' ') + 1);
  // Most codes and identifiers are in the SEPA set as they stand: one scan
  // finds how far, and a text that is so throughout is copied whole.
  const std::size_t same = keptPrefix(kept);
  if (same == kept.size()) {
    result.assign(kept.data(), kept.size());
    return;
  }
  // A text of a code's or an identifier's length is made on the stack and
  // copied once, without filling the result's room first.
  constexpr std::size_t kShort = 256;
  if (kept.size() <= kShort) {
    char made[kShort * kWidest];
    std::memcpy(made, kept.data(), same);
    const std::string_view normalised =
        withoutEndSlashes(made, contributeInto(made + same, made, kept.substr(same)));
    result.assign(normalised.data(), normalised.size());
    return;
  }
  // A longer one is written into room for the longest result, made a piece
  // at a time so that a huge field costs its result and no more; then cut
  // to what was written.
  constexpr std::size_t kPiece = 4096;
  result.clear();
  std::size_t written = 0;
  for (std::size_t at = 0; at < kept.size(); at += kPiece) {
    const std::string_view piece = kept.substr(at, kPiece);
    result.resize(written + piece.size() * kWidest);
    char* const start = result.data();
    written = static_cast<std::size_t>(contributeInto(start + written, start, piece) - start);
  }
  const std::string_view normalised = withoutEndSlashes(result.data(), result.data() + written);
  const std::size_t lead = static_cast<std::size_t>(normalised.data() - result.data());
  if (lead != 0) std::memmove(result.data(), normalised.data(), normalised.size());
  result.resize(normalised.size());
}

std::string SEPATXT(std::string_view text, Here here) {
  std::string result;
  sepaTextInto(result, text, here);
  return result;
}

bool isSepaTextAsItStands(std::string_view text) {
  const std::string_view kept = text.substr(0, text.find_last_not_of(' ') + 1);
  return keptPrefix(kept) == kept.size();
}

}  // namespace pervedra
