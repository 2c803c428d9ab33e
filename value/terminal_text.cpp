/*
 * Builds the terminal form of a text in one pass into a new string. Printable ASCII is copied byte
 * by byte, and anything else is decoded by nextUtf8, whose result picks one of three ways out:
 * raw-byte escapes, a control escape or an unchanged copy.
 */
#include "value/terminal_text.h"

#include "value/codepage.h"

namespace pervedra {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, char32_t value, int digits) {
  // Highest digit first: for two digits the shift runs 4, 0, so 0x1B gives 1, then b.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kHexDigits[(value >> shift) & 0xF]);
}

// A control character, named as C writes it where C has a short name.
void appendControl(std::string& out, char32_t control) {
  switch (control) {
    case '\t': out.append("\\t"); return;
    case '\n': out.append("\\n"); return;
    case '\r': out.append("\\r"); return;
    default: break;
  }
  if (control < 0x80) {
    out.append("\\x");
    appendHex(out, control, 2);
  } else {
    out.append("\\u");
    appendHex(out, control, 4);
  }
}

bool isControl(char32_t character) { return character < 0x20 || (character >= 0x7F && character <= 0x9F); }

}  // namespace

std::string terminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {  // printable ASCII, most of any text
      out.push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    const std::size_t start = at;
    const char32_t character = nextUtf8(text, at);
    if (character == kMalformedUtf8) {
      // at now stands past the malformed bytes, and each gets its own escape: a text ending in E2
      // 82 gives \xe2\x82.
      for (std::size_t i = start; i < at; ++i) {
        out.append("\\x");
        appendHex(out, static_cast<unsigned char>(text[i]), 2);
      }
    } else if (isControl(character)) {
      appendControl(out, character);
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

}  // namespace pervedra
