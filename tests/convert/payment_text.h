#pragma once
// Payment file text for tests: lines of 25 tab-separated fields.

#include <map>
#include <string>
#include <string_view>

namespace pervedra::testing {

// A payment line of 25 fields, all empty except those given (by number from
// 1), ended by CR LF. Texts are Windows-1257 bytes.
inline std::string paymentLine(const std::map<int, std::string_view>& fields) {
  std::string line;
  for (int number = 1; number <= 25; ++number) {
    if (number > 1) line.push_back('\t');
    auto found = fields.find(number);
    if (found != fields.end()) line.append(found->second);
  }
  line.append("\r\n");
  return line;
}

}  // namespace pervedra::testing
