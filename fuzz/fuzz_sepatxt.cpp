// SEPATXT on any bytes: the result holds only the SEPA basic Latin set, never
// "//", never a "/" at either end, is at most four bytes per input byte, and
// comes out the same on every call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_system.h"
#include "sepa/sepatxt.h"

using pervedra::fuzzing::require;

namespace {

bool isPermitted(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view(" /-?:().,'+").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string result = pervedra::SEPATXT(text);

  for (char c : result) require(isPermitted(c), "only the SEPA character set");
  require(result.find("//") == std::string::npos, "no two slashes in a row");
  require(result.empty() || (result.front() != '/' && result.back() != '/'), "no slash at either end");
  require(result.size() <= 4 * size, "at most four bytes per input byte");
  require(pervedra::SEPATXT(text) == result, "the same answer every time");
  // Normalising twice changes nothing more: every output byte maps to itself
  // except a trailing space, which the second call trims.
  std::string again = pervedra::SEPATXT(result);
  std::string trimmed = result.substr(0, result.find_last_not_of(' ') + 1);
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  require(again == trimmed, "idempotent up to the trim");
  return 0;
}
