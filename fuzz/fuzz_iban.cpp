// ibanStatus on any bytes: never fails, answers the same every time, and a
// valid answer agrees with the rule written out plainly and computed another
// way: the schema's form in capitals, the registry's structure turned into a
// regular expression, check digits 02 to 98, the number spelled out in
// digits leaving 1 when divided by 97 in long division, and the national
// check digits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <regex>
#include <string_view>

#include "fuzz_system.h"
#include "sepa/iban.h"
#include "sepa/iban_national_check.h"

using pervedra::IbanStatus;
using pervedra::fuzzing::require;

namespace {

bool isAlphanumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The remainder of a decimal number of any length divided by 97, nine digits at a time.
unsigned remainderOf(const std::string& digits) {
  unsigned long long remainder = 0;
  for (std::size_t at = 0; at < digits.size(); at += 9) {
    const std::string chunk = digits.substr(at, 9);
    unsigned long long scale = 1;
    for (std::size_t i = 0; i < chunk.size(); ++i) scale *= 10;
    remainder = (remainder * scale + std::stoull(chunk)) % 97;
  }
  return static_cast<unsigned>(remainder);
}

// "4!a10!n" -> [A-Z]{4}[0-9]{10}
std::regex structurePattern(std::string_view structure) {
  std::string pattern;
  static const std::regex run("([0-9]+)!([nac])");
  const std::string text(structure);
  for (std::sregex_iterator it(text.begin(), text.end(), run), end; it != end; ++it) {
    const std::string kind = (*it)[2];
    pattern += (kind == "n" ? "[0-9]{" : kind == "a" ? "[A-Z]{" : "[A-Z0-9]{") + (*it)[1].str() + "}";
  }
  return std::regex(pattern);
}

bool plainlyValid(std::string_view text) {
  if (text.size() < 5 || text.size() > 34) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = i < 2 ? (c >= 'A' && c <= 'Z') : i < 4 ? (c >= '0' && c <= '9') : isAlphanumeric(c);
    if (!ok) return false;
  }
  if (pervedra::ibanLengthOf(text.substr(0, 2)) != text.size()) return false;
  const std::string bban(text.substr(4));
  if (!std::regex_match(bban, structurePattern(pervedra::ibanBbanStructureOf(text.substr(0, 2))))) return false;
  if (text.substr(2, 2) == "00" || text.substr(2, 2) == "01" || text.substr(2, 2) == "99") return false;
  if (!pervedra::hasValidNationalCheckDigits(text)) return false;
  std::string digits;
  const std::string rotated = std::string(text.substr(4)) + std::string(text.substr(0, 4));
  for (char c : rotated) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else {
      digits += std::to_string(c - 'A' + 10);
    }
  }
  return remainderOf(digits) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const IbanStatus status = pervedra::ibanStatus(text);
  require(pervedra::ibanStatus(text) == status, "the same answer every time");
  require((status == IbanStatus::Valid) == plainlyValid(text), "valid exactly by the plain rule");
  require((status == IbanStatus::Empty) == text.empty(), "empty exactly for the empty text");
  require(pervedra::isValidIban(text) == (status == IbanStatus::Valid), "isValidIban agrees with the status");
  return 0;
}
