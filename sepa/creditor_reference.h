#pragma once
#include <string_view>

#include "value/value.h"

namespace pervedra {

// What is wrong with an ISO 11649 creditor reference, the first failure in
// the order of the checks.
enum class CreditorReferenceStatus {
  Valid,
  NotCreditorReference,  // does not begin with "RF" and two digits: some other reference
  BadLength,             // nothing after the check digits, or more than 25 characters in all
  BadCharacter,          // a character other than a letter or a digit (a space, say)
  WrongCheckDigits,      // the mod 97 check fails
};

// The status of `text` taken as it stands: neither trimmed nor upper-cased.
// Never fails.
CreditorReferenceStatus creditorReferenceStatus(std::string_view text, Here here = Here::current());
// True only for CreditorReferenceStatus::Valid.
bool isValidCreditorReference(std::string_view text, Here here = Here::current());

}  // namespace pervedra
