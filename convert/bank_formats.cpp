#include "convert/bank_formats.h"

namespace pervedra {
namespace {

// One row per bank and format it dropped.
const BankFormatRefusal kBankFormatRefusals[] = {
    {"LT", "70440", "SEB", &kPain001v03, "2026-11-15"},
};

// The format a user of `bank` chooses instead: the first the bank still takes.
const MessageFormat& formatInstead(const BankFormatRefusal& bank) {
  for (const MessageFormat* format : messageFormats())
    if (format != bank.refused) return *format;
  return *bank.refused;
}

}  // namespace

const BankFormatRefusal* bankRefusing(std::string_view iban, const MessageFormat& format) {
  for (const BankFormatRefusal& bank : kBankFormatRefusals) {
    if (bank.refused == &format && iban.starts_with(bank.country) && iban.size() >= 4 &&
        iban.substr(4).starts_with(bank.bankCode)) {
      return &bank;
    }
  }
  return nullptr;
}

std::string bankRefusalText(const BankFormatRefusal& bank) {
  const MessageFormat& instead = formatInstead(bank);
  std::string text(bank.name);
  for (std::string_view part : {std::string_view(" nuo "), bank.since, std::string_view(" nepriima "), bank.refused->name,
                                std::string_view(" failų. Pasirinkite "), instead.name,
                                std::string_view(" programos sistemos meniu (Alt+Tarpas) arba --format="),
                                instead.shortName, std::string_view(" ir formuokite iš naujo.")})
    text.append(part);
  return text;
}

}  // namespace pervedra
