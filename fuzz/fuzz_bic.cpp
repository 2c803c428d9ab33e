// GERASBIC on any bytes: never fails, answers the same every time, and agrees
// with the rule written out plainly: 8 or 11 characters, each A-Z or 0-9.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_system.h"
#include "sepa/bic.h"

using pervedra::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool accepted = pervedra::GERASBIC(text);
  const bool expected = (size == 8 || size == 11) && std::all_of(text.begin(), text.end(), [](char c) {
                          return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                        });
  require(accepted == expected, "the BIC form: 8 or 11 of A-Z and 0-9");
  require(pervedra::GERASBIC(text) == accepted, "the same answer every time");
  return 0;
}
