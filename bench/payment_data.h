#pragma once
// Payment files for the benchmarks, made in memory: lines of the shape and
// size bench/make_payments.py writes (25 fields, Windows-1257 names and
// purposes, CR LF, about 215 bytes a line), so that the parts measured here
// do the work they do in a real conversion.

#include <cstddef>
#include <cstdio>
#include <string>

#include "sepa/mod97.h"

namespace pervedra::bench {

// A Lithuanian IBAN of the bank code and the account number, with its check digits.
inline std::string lithuanianIban(const char* bank, std::size_t account) {
  char iban[24];
  std::snprintf(iban, sizeof iban, "LT00%s%011zu", bank, account);
  const unsigned check = 98 - rotatedMod97(iban);
  iban[2] = static_cast<char>('0' + check / 10);
  iban[3] = static_cast<char>('0' + check % 10);
  return iban;
}

inline std::string paymentFileBytes(std::size_t lines) {
  static const char* const kDebtors[] = {"UAB \"\xD0iaur\xEBs \xFEiedas\"", "AB Pavyzdin\xEB \xE1mon\xEB",
                                         "Jonas Petraitis", "MB \xC0\xFEuolynas", "V\xF0\xC1 \xDE" "algiris"};
  static const char* const kCreditors[] = {"UAB Elektros tinklai", "Ona Kazlauskien\xEB",
                                           "AB Telekomunikacijos ir ry\xF0iai", "UAB \xD0ilumos tiekimas",
                                           "Petras Jankauskas", "UAB Vandenys"};
  static const char* const kPurposes[] = {"S\xE0skaita fakt\xFBra Nr. SF-",
                                          "Payment for services rendered in December, invoice ",
                                          "Nuomos mokestis u\xFE gruod\xFEio m\xEBnes\xE1 pagal sutart\xE1 Nr. "};
  std::string bytes;
  bytes.reserve(lines * 220);
  char line[512];
  for (std::size_t i = 0; i < lines; ++i) {
    int n = std::snprintf(line, sizeof line,
                          "DOC%07zu\t\t20261215\t\t%s\t%s %zu\t%09zu\tHABALT22XXX\t\t\t\t\t"
                          "%s\t%s %zu\t%09zu\t\t\t\t\t\t%zu\tEUR\t\t%s%07zu\t\r\n",
                          i + 1, lithuanianIban("73000", 10000000000 + (i % 97) * 7919).c_str(), kDebtors[i % 5],
                          i % 1000, 300000000 + i % 1000,
                          lithuanianIban("70440", 60000000000 + (i % 1009) * 104729).c_str(), kCreditors[i % 6],
                          i % 997, 100000000 + i % 997, (i * 7919) % 10000000 + 1, kPurposes[i % 3], i + 1);
    bytes.append(line, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace pervedra::bench
