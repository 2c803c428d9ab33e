// BIC, the business identifier code of ISO 9362, names a bank: 4 characters
// of the institution, 2 of the country, 2 of the location and an optional
// 3-character branch. HABALT22 and HABALT22XXX name the same bank.
//
// Only the outward form is checked: the length and the two character classes,
// never the parts or the country. The text is taken as it stands, neither
// trimmed nor upper-cased, so "habalt22" and "HABALT22   " fail while
// "12345678" passes.

#include "sepa/bic.h"

#include "errors/frame.h"

namespace pervedra {
namespace {

constexpr bool isBicCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool GERASBIC(std::string_view text, Here here) {
  Frame frame(here, "GERASBIC", {text});
  if (text.size() != 8 && text.size() != 11) return false;
  for (char c : text) {
    if (!isBicCharacter(c)) return false;
  }
  return true;
}

}  // namespace pervedra
