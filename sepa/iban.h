#pragma once
#include <cstddef>
#include <string_view>

#include "value/value.h"

namespace pervedra {

// What is wrong with an IBAN, the first failure in the order of the checks.
enum class IbanStatus {
  Valid,
  Empty,                     // no character at all
  BadForm,                   // not two capital letters, two digits and 1-30 letters or digits
  UnknownCountry,            // the IBAN registry lists no such country code
  WrongLength,               // not the registry's length for the country
  Lowercase,                 // a lowercase letter in the BBAN
  WrongStructure,            // a letter where the registry wants a digit, or a digit where it wants a letter
  WrongCheckDigits,          // 00, 01 or 99, or the ISO 7064 mod 97-10 check fails
  WrongNationalCheckDigits,  // the check digits inside the BBAN (BE, ES, NO, ...) are wrong
};

// The status of `text` taken as it stands: neither trimmed nor upper-cased
// (a space anywhere is a bad form, as it is in an XML file). Never fails.
IbanStatus ibanStatus(std::string_view text, Here here = Here::current());
// True only for IbanStatus::Valid.
bool isValidIban(std::string_view text, Here here = Here::current());
// The registry's IBAN length for a two-letter country code, 0 when not listed.
std::size_t ibanLengthOf(std::string_view country);
// The registry's BBAN structure for a two-letter country code ("5!n11!n"
// for LT), empty when not listed.
std::string_view ibanBbanStructureOf(std::string_view country);

}  // namespace pervedra
