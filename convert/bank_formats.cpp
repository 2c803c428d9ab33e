/*
 * Looks up the bank of an IBAN in a small constant table, tells from its row which message formats
 * its import takes, and words a refusal in Lithuanian. A BankSet is indexed by table row, so rowOf
 * ties the sets to the loops here. formatTakenByAll seeks one format for the whole set; where it
 * gives null, bankAtOdds finds a bank that stands in the way, and separateFilesText names both.
 */
#include "convert/bank_formats.h"

#include <iterator>

#include "convert/joined_text.h"

namespace pervedra {
namespace {

// SEB Lithuania switched its import to the 2019 message and refuses the 2009
// one since the day given. Paysera's import lists the 2009 message only.
constexpr std::string_view kSebCodes[] = {"70440"};
constexpr FormatTaken kSebFormats[] = {{&kPain001v09, ""}, {&kPain001v03, "2026-11-15"}};
constexpr std::string_view kPayseraCodes[] = {"35000"};
constexpr FormatTaken kPayseraFormats[] = {{&kPain001v03, ""}};

const BankProfile kBankProfiles[] = {
    {"LT", kSebCodes, "SEB", kSebFormats},
    {"LT", kPayseraCodes, "Paysera", kPayseraFormats},
};

// rowOf's result indexes a BankSet without a bounds check, so the table must not outgrow the set's
// fixed size.
static_assert(std::size(kBankProfiles) <= kMostBankProfiles);

// Compares addresses, not names: a copy of a MessageFormat would match no entry. Null means the
// bank lists no such format, which differs from an entry with a refusal day.
const FormatTaken* entryOf(const BankProfile& bank, const MessageFormat& format) {
  for (const FormatTaken& taken : bank.formats)
    if (taken.format == &format) return &taken;
  return nullptr;
}

// "SEB nuo 2026-11-15 nepriima pain.001.001.03 failų", "Paysera nepriima
// pain.001.001.09 failų"; without the day when `withDay` is false.
std::string notTakenText(const BankProfile& bank, const MessageFormat& refused, bool withDay = true) {
  std::string text(bank.name);
  if (const FormatTaken* taken = entryOf(bank, refused); withDay && taken && !taken->refusedSince.empty())
    text.append(" nuo ").append(taken->refusedSince);
  return text.append(" nepriima ").append(refused.name).append(" failų");
}

}  // namespace

std::span<const BankProfile> bankProfiles() { return kBankProfiles; }

// Pointer subtraction: `bank` must be an element of kBankProfiles itself, never a copy.
std::size_t rowOf(const BankProfile& bank) { return static_cast<std::size_t>(&bank - kBankProfiles); }

const BankProfile* bankOf(std::string_view iban) {
  // The country and the two check digits take four characters, and substr(4) would throw on fewer.
  // In "LT1270440..." the code compared is "70440", which gives SEB.
  if (iban.size() < 4) return nullptr;
  for (const BankProfile& bank : kBankProfiles) {
    if (!iban.starts_with(bank.country)) continue;
    for (std::string_view code : bank.bankCodes)
      if (iban.substr(4).starts_with(code)) return &bank;
  }
  return nullptr;
}

bool takes(const BankProfile* bank, const MessageFormat& format) {
  if (!bank) return true;
  const FormatTaken* taken = entryOf(*bank, format);
  // Any refusal day means no, without comparing it to today: SEB fails for kPain001v03 by its day,
  // Paysera for kPain001v09 by having no entry.
  return taken && taken->refusedSince.empty();
}

const MessageFormat* formatTakenByAll(const BankSet& banks) {
  for (const MessageFormat* format : messageFormats()) {
    bool takenByAll = true;
    // A bank outside the set counts as agreeing, so an empty set gives the first format. With SEB
    // and Paysera both set, no format passes and the result is null.
    for (const BankProfile& bank : kBankProfiles) takenByAll = takenByAll && (!banks[rowOf(bank)] || takes(&bank, *format));
    if (takenByAll) return format;
  }
  return nullptr;
}

// Never returns `bank` itself, since it cannot both take and not take a format. For SEB with
// Paysera in the set, kPain001v09 decides and Paysera is returned.
const BankProfile* bankAtOdds(const BankSet& banks, const BankProfile& bank) {
  for (const BankProfile& other : kBankProfiles) {
    if (!banks[rowOf(other)]) continue;
    for (const MessageFormat* format : messageFormats())
      if (takes(&bank, *format) && !takes(&other, *format)) return &other;
  }
  return nullptr;
}

std::string formatRefusalText(const BankProfile& bank, const MessageFormat& refused, const MessageFormat& instead) {
  return notTakenText(bank, refused) + joined({". Pasirinkite ", instead.name,
                                               " programos sistemos meniu (Alt+Tarpas) arba --format=",
                                               instead.shortName, " ir formuokite iš naujo."});
}

// `other` must lack a format that `bank` takes, as bankAtOdds ensures; otherwise the list in the
// sentence is empty.
std::string separateFilesText(const BankProfile& bank, const MessageFormat& refused, const BankProfile& other) {
  // The formats `bank` takes that `other` does not: one, as long as there are two formats.
  std::string otherRefuses;
  for (const MessageFormat* format : messageFormats()) {
    if (takes(&bank, *format) && !takes(&other, *format))
      otherRefuses.append(otherRefuses.empty() ? "" : ", ").append(format->name);
  }
  return notTakenText(bank, refused) +
         joined({", o ", other.name, " – ", otherRefuses,
                 " failų, todėl vienas failas abiem bankams netinka. Kiekvieno banko mokėjimus perkelkite į atskirą "
                 "failą ir formuokite kiekvieną iš naujo."});
}

std::string formatFixQuestion(const BankProfile& bank, const MessageFormat& refused, const MessageFormat& instead) {
  return notTakenText(bank, refused, false) + joined({". Formuoti ", instead.name, " formatu?"});
}

}  // namespace pervedra
