#pragma once
// The check digits that some countries keep inside the BBAN of an IBAN, on
// top of the IBAN's own two: a typo that mod 97 lets through is caught here.

#include <string_view>

namespace pervedra {

// Whether the national check digits of `iban` are right. `iban` is a whole
// IBAN of its country's registry structure and length, in capitals; true for
// a country whose national check is not known here.
bool hasValidNationalCheckDigits(std::string_view iban);

}  // namespace pervedra
