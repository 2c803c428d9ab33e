#pragma once
// Payment file text for tests: lines of 25 tab-separated fields.

#include <map>
#include <string>
#include <string_view>

namespace pervedra::testing {

// The fields of a payment that the bank takes, in both formats: realistic,
// with valid IBANs, a valid personal code and a BIC.
inline const std::map<int, std::string_view>& goodPayment() {
  static const std::map<int, std::string_view> fields = {
      {1, "2026-0601"}, {3, "20260605"},     {5, "LT737300010012345678"}, {6, "UAB Med\xFE" "io namai"},
      {7, "302456789"}, {8, "HABALT22"},     {13, "LT287044006000123456"}, {14, "Jonas Petraitis"},
      {15, "38703181745"}, {21, "185000"}, {24, "Darbo u\xFE" "mokestis"}};
  return fields;
}

// The good payment with some fields changed.
inline std::map<int, std::string_view> goodPaymentWith(const std::map<int, std::string_view>& changes) {
  std::map<int, std::string_view> fields = goodPayment();
  for (const auto& [number, text] : changes) fields[number] = text;
  return fields;
}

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
