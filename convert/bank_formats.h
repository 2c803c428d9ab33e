#pragma once
// Banks that no longer take a message format: a debtor account at such a
// bank in a file of that format means the bank refuses the whole file.

#include <string>
#include <string_view>

#include "convert/message_format.h"

namespace pervedra {

struct BankFormatRefusal {
  std::string_view country;   // the IBAN's country code, "LT"
  std::string_view bankCode;  // the bank code right after the check digits, "70440"
  std::string_view name;      // the bank as users know it, "SEB"
  const MessageFormat* refused;
  std::string_view since;     // the first day it refuses the format, "2026-11-15"
};

// The bank of the debtor account `iban` (as written, whether or not
// otherwise valid) when it refuses `format`; null otherwise.
const BankFormatRefusal* bankRefusing(std::string_view iban, const MessageFormat& format);
// What the user is told: the bank refuses the format since the day, and how
// to choose the one it takes.
std::string bankRefusalText(const BankFormatRefusal& bank);

}  // namespace pervedra
