#pragma once
// What each bank's file import takes: the message formats, and since when a
// format is no longer taken. A debtor account at a bank that does not take
// the file's format means the bank refuses the whole file; the user is told
// which format to choose instead, or, when no one format suits every debtor
// bank of the file, to give each bank a file of its own.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "convert/message_format.h"

namespace pervedra {

// A format a bank takes, or took until a day.
struct FormatTaken {
  const MessageFormat* format;
  // The first day the bank no longer takes it, "2026-11-15"; empty while it
  // does. Only days already past stand here: the check knows no clock.
  std::string_view refusedSince;
};

struct BankProfile {
  std::string_view country;                     // the IBAN's country code, "LT"
  std::span<const std::string_view> bankCodes;  // right after the check digits, "70440"
  std::string_view name;                        // the bank as users know it, "SEB"
  std::span<const FormatTaken> formats;         // every format it takes or took
};

// Every bank whose formats are known.
std::span<const BankProfile> bankProfiles();
// A set of banks of the table, by row: the debtor banks of a file.
inline constexpr std::size_t kMostBankProfiles = 8;
using BankSet = std::array<bool, kMostBankProfiles>;
std::size_t rowOf(const BankProfile& bank);
// The bank of the account `iban` (as written, whether or not otherwise
// valid) when its formats are known; null otherwise.
const BankProfile* bankOf(std::string_view iban);
// Whether `bank` takes files of `format` (a bank of no profile takes any).
bool takes(const BankProfile* bank, const MessageFormat& format);

// The first format, in the order of messageFormats(), that every bank in
// `banks` takes; null when none does.
const MessageFormat* formatTakenByAll(const BankSet& banks);
// A bank in `banks` that does not take some format `bank` takes; null when none.
const BankProfile* bankAtOdds(const BankSet& banks, const BankProfile& bank);

// What the user is told at the first debtor account of `bank`, which does
// not take `refused`: the bank, since when, and how to choose `instead`, the
// format every debtor bank of the file takes.
std::string formatRefusalText(const BankProfile& bank, const MessageFormat& refused, const MessageFormat& instead);
// The same when no format suits every debtor bank of the file: `other`, a
// debtor bank of the file, does not take the formats `bank` takes; the user
// is told to give each bank a file of its own.
std::string separateFilesText(const BankProfile& bank, const MessageFormat& refused, const BankProfile& other);
// The Windows program's offer to convert again: "SEB nepriima
// pain.001.001.03 failų. Formuoti pain.001.001.09 formatu?"
std::string formatFixQuestion(const BankProfile& bank, const MessageFormat& refused, const MessageFormat& instead);

}  // namespace pervedra
