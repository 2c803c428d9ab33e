// The creditor reference of ISO 11649 (the "RF reference") is
//   RF KK REF
//   RF   the two letters that mark it
//   KK   two check digits
//   REF  the creditor's own reference, 1 to 21 letters or digits
// 25 characters at most, no spaces in the electronic form. The check digits
// make the whole, read with A = 10 ... Z = 35 after moving RF KK to the end,
// leave the remainder 1 modulo 97 (as for an IBAN).
//
// Worked example, RF18539007547034:
//   539007547034 RF18 -> 539007547034 27 15 18
//   539007547034271518 mod 97 = 1: valid; RF19539007547034 leaves 2.
//
// The cheap checks come first: the mark, the length, the characters, and the
// checksum last. The first failure decides. Letters may be in either case;
// they count alike in the checksum.

#include "sepa/creditor_reference.h"

#include "errors/frame.h"
#include "sepa/mod97.h"

namespace pervedra {
namespace {

constexpr std::size_t kMaxLength = 25;

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAlphanumeric(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

CreditorReferenceStatus creditorReferenceStatus(std::string_view text, Here here) {
  Frame frame(here, "creditorReferenceStatus", {text});
  if (text.size() < 4 || text[0] != 'R' || text[1] != 'F' || !isDigit(text[2]) || !isDigit(text[3]))
    return CreditorReferenceStatus::NotCreditorReference;
  if (text.size() == 4 || text.size() > kMaxLength) return CreditorReferenceStatus::BadLength;
  for (char c : text.substr(4))
    if (!isAlphanumeric(c)) return CreditorReferenceStatus::BadCharacter;
  return rotatedMod97(text) == 1 ? CreditorReferenceStatus::Valid : CreditorReferenceStatus::WrongCheckDigits;
}

bool isValidCreditorReference(std::string_view text, Here here) {
  return creditorReferenceStatus(text, here) == CreditorReferenceStatus::Valid;
}

}  // namespace pervedra
