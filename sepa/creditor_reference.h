#pragma once
#include <string_view>

#include "value/value.h"

namespace pervedra {

// What is wrong with an ISO 11649 creditor reference, the first failure in
// the order of the checks.
enum class CreditorReferenceStatus {
  Valid,
  NotCreditorReference,  // does not begin with "RF" (in any case) and then a digit or nothing: some other reference
  BadLength,             // fewer than 5 characters (nothing after the check digits) or more than 25
  BadCharacter,          // a character other than a letter or a digit (a space, say)
  Lowercase,             // a lowercase letter, the mark included: the reference is written in capitals
  WrongCheckDigits,      // the check digits are not two digits, or the mod 97 check fails
};

// The status of `text` taken as it stands: neither trimmed nor upper-cased.
// Never fails.
CreditorReferenceStatus creditorReferenceStatus(std::string_view text, Here here = Here::current());
// True only for CreditorReferenceStatus::Valid.
bool isValidCreditorReference(std::string_view text, Here here = Here::current());

}  // namespace pervedra
