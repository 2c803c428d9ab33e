// The creditor reference of ISO 11649 (the "RF reference") is
//   RF KK REF
//   RF   the two letters that mark it
//   KK   two check digits
//   REF  the creditor's own reference, 1 to 21 letters or digits
// 25 characters at most, no spaces in the electronic form. The check digits
// make the whole, read with A = 10 ... Z = 35 after moving RF KK to the end,
// leave the remainder 1 modulo 97 (as for an IBAN). They are 98 minus a
// remainder, so always 02 to 98: RF00, RF01 and RF99 are never issued, even
// where the remainder holds (RF99 and RF02 leave the same one).
//
// Worked example, RF18539007547034:
//   539007547034 RF18 -> 539007547034 27 15 18
//   539007547034271518 mod 97 = 1: valid; RF19539007547034 leaves 2.
//
// Anything that begins with "RF" in any case followed by a digit, or by
// nothing, is taken for a creditor reference that the bank will check:
// "RF1", "rf18539007547034" and "Rf18..." are broken ones. "RF" followed by
// a letter or a sign ("RFQ-123", a purchase order) is some other reference.
//
// The cheap checks come first: the mark, the length, the characters, the
// capitals, and the checksum last. The first failure decides.

#include "sepa/creditor_reference.h"

#include "errors/frame.h"
#include "sepa/mod97.h"

namespace pervedra {
namespace {

constexpr std::size_t kMaxLength = 25;

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLowercase(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isAlphanumeric(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || isLowercase(c); }

// "RF" in any case, then a digit or the end.
bool hasMark(std::string_view text) {
  return text.size() >= 2 && (text[0] == 'R' || text[0] == 'r') && (text[1] == 'F' || text[1] == 'f') &&
         (text.size() == 2 || isDigit(text[2]));
}

// Check digits made as 98 minus a remainder: 02 to 98.
constexpr bool isIssuedCheck(std::string_view digits) { return digits >= "02" && digits <= "98"; }

}  // namespace

CreditorReferenceStatus creditorReferenceStatus(std::string_view text, Here here) {
  Frame frame(here, "creditorReferenceStatus", {text});
  if (!hasMark(text)) return CreditorReferenceStatus::NotCreditorReference;
  if (text.size() < 5 || text.size() > kMaxLength) return CreditorReferenceStatus::BadLength;
  bool lowercase = false;
  for (char c : text) {
    if (!isAlphanumeric(c)) return CreditorReferenceStatus::BadCharacter;
    lowercase = lowercase || isLowercase(c);
  }
  if (lowercase) return CreditorReferenceStatus::Lowercase;
  if (!isDigit(text[3]) || !isIssuedCheck(text.substr(2, 2)) || rotatedMod97(text) != 1)
    return CreditorReferenceStatus::WrongCheckDigits;
  return CreditorReferenceStatus::Valid;
}

bool isValidCreditorReference(std::string_view text, Here here) {
  return creditorReferenceStatus(text, here) == CreditorReferenceStatus::Valid;
}

}  // namespace pervedra
