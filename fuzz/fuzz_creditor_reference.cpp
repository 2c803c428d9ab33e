// creditorReferenceStatus on any bytes: never fails, answers the same every
// time, and a valid answer agrees with the rule written out plainly and
// computed another way: RF, two digits from 02 to 98 (98 minus a remainder),
// 1 to 21 capitals or digits, and the number spelled out in digits leaving 1
// when divided by 97 in long division.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_system.h"
#include "sepa/creditor_reference.h"

using pervedra::CreditorReferenceStatus;
using pervedra::fuzzing::require;

namespace {

bool isAlphanumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool plainlyValid(std::string_view text) {
  if (text.size() < 5 || text.size() > 25 || !text.starts_with("RF")) return false;
  for (std::size_t i = 2; i < text.size(); ++i) {
    if (i < 4 ? !(text[i] >= '0' && text[i] <= '9') : !isAlphanumeric(text[i])) return false;
  }
  const int check = (text[2] - '0') * 10 + (text[3] - '0');
  if (check < 2 || check > 98) return false;
  std::string digits;
  const std::string rotated = std::string(text.substr(4)) + std::string(text.substr(0, 4));
  for (char c : rotated) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else {
      digits += std::to_string(c - 'A' + 10);
    }
  }
  unsigned remainder = 0;
  for (char d : digits) remainder = (remainder * 10 + static_cast<unsigned>(d - '0')) % 97;
  return remainder == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CreditorReferenceStatus status = pervedra::creditorReferenceStatus(text);
  require(pervedra::creditorReferenceStatus(text) == status, "the same answer every time");
  require((status == CreditorReferenceStatus::Valid) == plainlyValid(text), "valid exactly by the plain rule");
  const bool marked = text.size() >= 2 && (text[0] == 'R' || text[0] == 'r') && (text[1] == 'F' || text[1] == 'f') &&
                      (text.size() == 2 || (text[2] >= '0' && text[2] <= '9'));
  require((status == CreditorReferenceStatus::NotCreditorReference) == !marked,
          "other references exactly when there is no RF mark (any case) with a digit or nothing after it");
  return 0;
}
