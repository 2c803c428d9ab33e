#include "convert/message_format.h"

#include <array>

namespace pervedra {
namespace {

constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// [A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?: six letters, then a location
// whose first character is not 0 or 1 and whose second is not "O". A code
// GERASBIC accepts but the schema refuses (eight digits, say) would make the
// bank reject the whole file, so it is treated as refused.
bool hasBicForm2009(std::string_view code) {
  for (std::size_t i = 0; i < 6; ++i)
    if (!isUpper(code[i])) return false;
  return code[6] != '0' && code[6] != '1' && code[7] != 'O';
}

// [A-Z0-9]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?: only the country must be letters.
bool hasBicForm2019(std::string_view code) { return isUpper(code[4]) && isUpper(code[5]); }

}  // namespace

const MessageFormat kPain001v03 = {
    .name = "pain.001.001.03",
    .shortName = "03",
    .label = "pain.001.001.03 (ISO 20022, 2009)",
    .xmlNamespace = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03",
    .dateInDt = false,
    .bicElement = "BIC",
    .hasBicForm = hasBicForm2009,
    .leavesOutEmpty = false,
    .emptyEndToEndId = "",
};

// Its schema takes no empty text (every text has at least one character),
// and the credit-transfer rulebook writes NOTPROVIDED for "no reference".
const MessageFormat kPain001v09 = {
    .name = "pain.001.001.09",
    .shortName = "09",
    .label = "pain.001.001.09 (ISO 20022, 2019)",
    .xmlNamespace = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09",
    .dateInDt = true,
    .bicElement = "BICFI",
    .hasBicForm = hasBicForm2019,
    .leavesOutEmpty = true,
    .emptyEndToEndId = "NOTPROVIDED",
};

namespace {
constexpr std::array<const MessageFormat*, 2> kFormats = {&kPain001v03, &kPain001v09};
}  // namespace

std::span<const MessageFormat* const> messageFormats() { return kFormats; }

const MessageFormat* findMessageFormat(std::string_view spelling) {
  for (const MessageFormat* format : kFormats)
    if (spelling == format->name || spelling == format->shortName) return format;
  return nullptr;
}

void writeValueText(ValueTextWriter& out, const MessageFormat& format) { writeOwnText(out, format.name); }

}  // namespace pervedra
