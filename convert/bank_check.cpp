#include "convert/bank_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "convert/bank_formats.h"
#include "convert/joined_text.h"
#include "convert/duplicate_payments.h"
#include "convert/field_reading.h"
#include "convert/batch_totals.h"
#include "convert/lithuanian_count.h"
#include "convert/written_text.h"
#include "errors/frame.h"
#include "sepa/creditor_reference.h"
#include "sepa/iban.h"
#include "value/codepage.h"
#include "value/sse2.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

// The cut that the conversion gives each text field the rules look at (0:
// written whole), and whether SEPATXT comes before it.
constexpr std::size_t cutOf(std::size_t field) {
  switch (field) {
    case 1: case 7: case 9: case 12: case 15: case 20: case 23: return 35;
    case 6: case 11: case 14: case 19: return 70;
    case 24: return 140;
    default: return 0;
  }
}
constexpr Normalisation normalisationOf(std::size_t field) {
  const bool sepa = field == 1 || field == 7 || field == 9 || field == 12 || field == 15 || field == 20;
  return sepa ? Normalisation::Sepa : Normalisation::None;
}

// DEL and the bytes Windows-1257 leaves undefined below A0 (81, 83, 88, 8A,
// 8C, 90, 98, 9A, 9C, 9F) become U+007F and U+0080-U+009F, control
// characters that no bank's character set holds.
const std::array<bool, 256> kControlCharacterBytes = [] {
  std::array<bool, 256> bytes{};
  for (int b = 0; b < 256; ++b) {
    const char32_t character = cp1257ToCodePoint(static_cast<unsigned char>(b));
    bytes[static_cast<std::size_t>(b)] = character >= 0x7F && character <= 0x9F;
  }
  return bytes;
}();
// Whether `text` holds one of those bytes.
bool holdsControlByte(std::string_view text) {
  const auto isControl = [](char c) { return kControlCharacterBytes[static_cast<unsigned char>(c)]; };
#ifdef PERVEDRA_SSE2
  // All of them lie in 7F..9F, where Windows-1257 has only punctuation
  // besides („ and “ among them): sixteen bytes at a time, the range alone
  // is looked for, and the table decides about the bytes in it. Flipping
  // the top bit maps 7F..9F onto -1..31, a range of signed bytes.
  if (text.size() >= 16) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i below = _mm_set1_epi8(-2), above = _mm_set1_epi8(32);
    const auto holdsAt = [&](std::size_t at) {
      const __m128i bytes = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)), top);
      auto inRange = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(bytes, below), _mm_cmplt_epi8(bytes, above))));
      for (; inRange; inRange &= inRange - 1)
        if (isControl(text[at + static_cast<std::size_t>(std::countr_zero(inRange))])) return true;
      return false;
    };
    std::size_t i = 0;
    for (; i + 16 <= text.size(); i += 16)
      if (holdsAt(i)) return true;
    // The last bytes, in sixteen that overlap those already looked at.
    return i < text.size() && holdsAt(text.size() - 16);
  }
#endif
  return std::any_of(text.begin(), text.end(), isControl);
}

// The set of fields a rule looks at, one bit per field number.
using FieldSet = std::uint32_t;
constexpr FieldSet fields(std::initializer_list<int> numbers) {
  FieldSet set = 0;
  for (int n : numbers) set |= FieldSet{1} << n;
  return set;
}

// The text fields whose element may be empty, or missing, as the fields
// around them are.
constexpr FieldSet kTextFields = fields({1, 6, 7, 9, 11, 12, 14, 15, 19, 20, 23, 24});

// The fields for which the conversion writes no element at all, given the
// fields that are empty: identifications and ultimate parties only with
// what they belong to, the purpose only without a reference.
constexpr FieldSet unwrittenFields(FieldSet empty) {
  const auto bit = [](std::size_t field) { return FieldSet{1} << field; };
  const auto ifEmpty = [&](std::size_t field, FieldSet set) { return (empty & bit(field)) ? set : 0; };
  const auto ifNotEmpty = [&](std::size_t field, FieldSet set) { return (empty & bit(field)) ? 0 : set; };
  return ifNotEmpty(9, bit(7)) | ifEmpty(9, bit(9)) | ifEmpty(11, bit(11) | bit(12)) | ifEmpty(12, bit(12)) |
         ifEmpty(19, bit(19) | bit(20)) | ifEmpty(20, bit(20)) | ifEmpty(23, bit(23)) | ifNotEmpty(23, bit(24)) |
         ifEmpty(24, bit(24));
}
static_assert(unwrittenFields(0) == fields({7, 24}), "a customer identifier and a reference leave out the code and the purpose");
static_assert(unwrittenFields(fields({9, 11, 19, 23, 24})) == fields({9, 11, 12, 19, 20, 23, 24}));

// A payment line as the rules see it. Rules ask about the same fields again
// and again (eight IBAN rules look at one IBAN, four at the amount): the
// answers that cost are worked out once per line.
class CheckedLine {
 public:
  explicit CheckedLine(const PaymentLine& line) : line_(line) {
    iban_.fill(kUnknown);
    FieldSet empty = 0;
    for (FieldSet rest = kTextFields; rest; rest &= rest - 1) {
      const auto number = static_cast<std::size_t>(std::countr_zero(rest));
      const std::string_view text = field(number);
      const FieldSet bit = FieldSet{1} << number;
      if (isEmptyField(text)) {
        empty |= bit;
      } else if (startsWithKeptByte(text)) {
        keptAtStart_ |= bit;
      }
    }
    unwritten_ = unwrittenFields(empty);
  }
  std::string_view field(std::size_t number) const { return line_.field(number); }
  bool isWritten(std::size_t number) const { return ((unwritten_ >> number) & 1) == 0; }
  // The text fields with no element, or whose element surely holds text:
  // it starts with a byte that stays (neither a space nor, for SEPATXT, a slash).
  FieldSet unwrittenOrKeptAtStart() const { return unwritten_ | keptAtStart_; }
  // Whether the line holds a byte that is a control character wherever it
  // stands: most lines hold none, and then no field needs a look of its own.
  bool mayHoldControlCharacter() const {
    if (controlKnown_ == kUnknown) controlKnown_ = holdsControlByte(line_.text());
    return controlKnown_ != 0;
  }
  IbanStatus ibanStatusOf(std::size_t field) const;
  // The reference (field 23) as ISO 11649 sees it, asked by two rules.
  CreditorReferenceStatus referenceStatus() const;
  // The amount (field 21) without its leading and trailing spaces, all that
  // the conversion reads when it is digits alone; and whether it is.
  std::string_view amount() const {
    if (!amountKnown_) {
      amount_ = amountDigits(field(21));
      amountIsDigits_ = isDigits(amount_);
      amountKnown_ = true;
    }
    return amount_;
  }
  bool amountIsDigits() const {
    amount();
    return amountIsDigits_;
  }

 private:
  static constexpr std::uint8_t kUnknown = 0xFF;
  const PaymentLine& line_;
  FieldSet unwritten_ = 0, keptAtStart_ = 0;  // of the text fields
  mutable std::array<std::uint8_t, kPaymentLineFields + 1> iban_;
  mutable std::uint8_t controlKnown_ = kUnknown, reference_ = kUnknown;
  mutable std::string_view amount_;
  mutable bool amountKnown_ = false, amountIsDigits_ = false;
};

// The text of a field that is not normalised as its element would hold it.
std::string_view written(const CheckedLine& line, std::size_t field) {
  return writtenPart(line.field(field), cutOf(field));
}

IbanStatus CheckedLine::ibanStatusOf(std::size_t number) const {
  if (iban_[number] == kUnknown) iban_[number] = static_cast<std::uint8_t>(ibanStatus(written(*this, number)));
  return static_cast<IbanStatus>(iban_[number]);
}

bool isElementEmpty(const CheckedLine& line, std::size_t field) {
  return isWrittenEmpty(line.field(field), cutOf(field), normalisationOf(field));
}

template <IbanStatus status>
bool ibanIs(const CheckedLine& line, std::size_t field) {
  return line.ibanStatusOf(field) == status;
}

bool amountIsMissing(const CheckedLine& line, std::size_t) { return line.amount().empty(); }
bool amountIsNotDigits(const CheckedLine& line, std::size_t) {
  return !line.amount().empty() && !line.amountIsDigits();
}
bool amountIsZero(const CheckedLine& line, std::size_t) {
  return line.amountIsDigits() && line.amount().find_first_not_of('0') == std::string_view::npos;
}
// Over 999,999,999.99: more than 11 digits of cents without leading zeros.
bool amountIsTooLarge(const CheckedLine& line, std::size_t) {
  const std::string_view text = line.amount();
  return line.amountIsDigits() && text.size() - std::min(text.find_first_not_of('0'), text.size()) > 11;
}

bool currencyIsNotEuro(const CheckedLine& line, std::size_t field) {
  if (line.field(field) == "EUR") return false;
  const std::string_view currency = written(line, field);
  return !currency.empty() && currency != "EUR";
}

// The schemas' date type has no year zero.
bool dateIsMissing(const CheckedLine& line, std::size_t field) {
  const Date date = readDate(line.field(field));
  return date.isEmpty() || date.year == 0;
}

bool isEmptyWhereWritten(const CheckedLine& line, std::size_t field) {
  return line.isWritten(field) && isElementEmpty(line, field);
}

// The written reference as ISO 11649 sees it; references that are not
// creditor references ("RFQ-123", "SF-2026/118") are left alone.
CreditorReferenceStatus CheckedLine::referenceStatus() const {
  if (reference_ == kUnknown) {
    reference_ = static_cast<std::uint8_t>(isWritten(23) ? creditorReferenceStatus(written(*this, 23))
                                                         : CreditorReferenceStatus::NotCreditorReference);
  }
  return static_cast<CreditorReferenceStatus>(reference_);
}
bool referenceIsLowercase(const CheckedLine& line, std::size_t) {
  return line.referenceStatus() == CreditorReferenceStatus::Lowercase;
}
bool referenceIsNotCreditorReference(const CheckedLine& line, std::size_t) {
  const CreditorReferenceStatus status = line.referenceStatus();
  return status != CreditorReferenceStatus::Valid && status != CreditorReferenceStatus::NotCreditorReference;
}

bool holdsControlCharacter(const CheckedLine& line, std::size_t field) {
  if (!line.mayHoldControlCharacter() || !line.isWritten(field)) return false;
  for (unsigned char c : written(line, field))
    if (kControlCharacterBytes[c]) return true;
  return false;
}

// Which formats a rule holds for: both, or only those that write empty
// elements (pain.001.001.03), whose schema refuses them.
enum class Formats { Both, WritingEmpty };

// What tells at a glance, without asking the rule, that it cannot hold:
// most fields of most lines are fine, and the check looks at each.
enum class Unless : std::uint8_t {
  Never,
  ValidIban,       // the field is a valid IBAN (worked out once for its rules)
  KeptOrNotWritten,  // the field's element starts with a byte that stays there, or has no element
  NoControlByte,   // the line holds no control character anywhere
};

struct LineRule {
  FieldSet fields;
  Formats formats;
  bool (*holds)(const CheckedLine& line, std::size_t field);
  std::string_view text;
  Unless unless = Unless::Never;
};

// What the bank refuses in a payment line. For each field the first rule
// that holds, in this order, is its one finding. The texts are UTF-8, the
// form in which the console and the message box take them: they never meet
// the Windows-1257 texts of the payment file.
constexpr LineRule kLineRules[] = {
    {fields({5, 13}), Formats::Both, ibanIs<IbanStatus::Empty>, "Nenurodyta sąskaita. Įrašykite IBAN.", Unless::ValidIban},
    {fields({5, 13}), Formats::Both, ibanIs<IbanStatus::BadForm>,
     "Sąskaita ne IBAN formos (2 raidės, 2 skaitmenys, iki 30 raidžių ar skaitmenų, be tarpų).", Unless::ValidIban},
    {fields({5, 13}), Formats::Both, ibanIs<IbanStatus::UnknownCountry>,
     "Nežinomas IBAN šalies kodas. Patikrinkite pirmąsias dvi raides.", Unless::ValidIban},
    {fields({5, 13}), Formats::Both, ibanIs<IbanStatus::WrongLength>,
     "IBAN ilgis netinka šaliai. Patikrinkite, ar nepraleistas ar nepridėtas ženklas.", Unless::ValidIban},
    {fields({5, 13}), Formats::Both, ibanIs<IbanStatus::Lowercase>,
     "IBAN rašomas tik didžiosiomis raidėmis. Pakeiskite mažąsias raides didžiosiomis.", Unless::ValidIban},
    {fields({5, 13}), Formats::Both, ibanIs<IbanStatus::WrongStructure>,
     "IBAN neatitinka šalies sąskaitos numerio sandaros: raidė ten, kur turi būti skaitmuo, ar atvirkščiai. "
     "Patikrinkite numerį.", Unless::ValidIban},
    {fields({5, 13}), Formats::Both, ibanIs<IbanStatus::WrongCheckDigits>,
     "Neteisingi IBAN kontroliniai skaitmenys. Patikrinkite numerį.", Unless::ValidIban},
    {fields({5, 13}), Formats::Both, ibanIs<IbanStatus::WrongNationalCheckDigits>,
     "Neteisingi šalies sąskaitos numerio kontroliniai skaitmenys IBAN viduje. Patikrinkite numerį.", Unless::ValidIban},
    {fields({21}), Formats::Both, amountIsMissing, "Nenurodyta suma. Įrašykite ją centais (1250 = 12,50 EUR)."},
    {fields({21}), Formats::Both, amountIsNotDigits,
     "Suma rašoma centais, vien skaitmenimis (1250 = 12,50 EUR), be ženklo, taško, kablelio ir teksto."},
    {fields({21}), Formats::Both, amountIsZero, "Suma lygi nuliui. Įrašykite sumą centais."},
    {fields({21}), Formats::Both, amountIsTooLarge, "Suma didesnė nei 999 999 999,99 EUR. Patikrinkite ją (rašoma centais)."},
    {fields({22}), Formats::Both, currencyIsNotEuro,
     "Valiuta ne EUR: SEPA mokėjimai tik eurais. Įrašykite EUR arba palikite tuščią."},
    {fields({3}), Formats::Both, dateIsMissing,
     "Nenurodyta arba neteisinga data. Įrašykite ją aštuoniais skaitmenimis, pvz., 20260615."},
    {fields({6}), Formats::Both, isEmptyWhereWritten,
     "Tuščias mokėtojo vardas ar pavadinimas (į failą dedami pirmieji 70 ženklų).", Unless::KeptOrNotWritten},
    {fields({14}), Formats::Both, isEmptyWhereWritten,
     "Tuščias gavėjo vardas ar pavadinimas (į failą dedami pirmieji 70 ženklų).", Unless::KeptOrNotWritten},
    {fields({1}), Formats::WritingEmpty, isEmptyWhereWritten,
     "Tuščias dokumento numeris, o pain.001.001.03 jo reikalauja. Įrašykite jį arba rinkitės pain.001.001.09.", Unless::KeptOrNotWritten},
    {fields({7, 12, 15, 20}), Formats::WritingEmpty, isEmptyWhereWritten,
     "Tuščias asmens ar įmonės kodas, o pain.001.001.03 jo reikalauja. Įrašykite jį arba rinkitės pain.001.001.09.", Unless::KeptOrNotWritten},
    {fields({9}), Formats::WritingEmpty, isEmptyWhereWritten,
     "Kliento identifikatorius faile būtų tuščias, o pain.001.001.03 to neleidžia. Pataisykite jį arba rinkitės "
     "pain.001.001.09.", Unless::KeptOrNotWritten},
    {fields({11, 19, 23, 24}), Formats::Both, isEmptyWhereWritten,
     "Lauko pradžioje per daug tarpų: faile jis būtų tuščias. Ištrinkite tarpus pradžioje.", Unless::KeptOrNotWritten},
    {fields({23}), Formats::Both, referenceIsLowercase,
     "RF nuoroda rašoma tik didžiosiomis raidėmis (RF18539007547034). Pakeiskite mažąsias raides didžiosiomis."},
    {fields({23}), Formats::Both, referenceIsNotCreditorReference,
     "Neteisinga RF nuoroda: patikrinkite kontrolinius skaitmenis, ilgį (iki 25 ženklų), ar nėra tarpų."},
    {fields({6, 11, 14, 19, 23, 24}), Formats::Both, holdsControlCharacter,
     "Tekste yra valdymo ženklas (DEL ar baitas, kurio Windows-1257 neturi), o bankas tokių nepriima. Ištrinkite jį; "
     "jei failas įrašytas UTF-8 koduote, įrašykite jį Windows-1257 (ANSI) koduote.", Unless::NoControlByte},
};

// The fields of a line for which each kind of Unless holds, worked out
// once per line: a field whose every rule has an Unless that holds is
// passed over without asking its rules.
class QuietFields {
 public:
  explicit QuietFields(const CheckedLine& line) {
    for (std::size_t field : {5, 13})
      if (line.ibanStatusOf(field) == IbanStatus::Valid) quiet_[index(Unless::ValidIban)] |= FieldSet{1} << field;
    quiet_[index(Unless::KeptOrNotWritten)] = line.unwrittenOrKeptAtStart();
    if (!line.mayHoldControlCharacter()) quiet_[index(Unless::NoControlByte)] = ~FieldSet{0};
  }
  bool holds(Unless unless, std::size_t field) const { return ((quiet_[index(unless)] >> field) & 1) != 0; }

 private:
  static constexpr std::size_t index(Unless unless) { return static_cast<std::size_t>(unless); }
  std::array<FieldSet, 4> quiet_{};  // by Unless; Never holds for none
};

// The rules that hold for one kind of format, as the check walks them:
// field by field, within a field in table order.
struct FieldRules {
  std::uint8_t field = 0, first = 0, count = 0;  // the field's rules: rules[first, first + count)
  std::uint8_t unlesses = 0;  // a bit per Unless its rules have; 0 when one has none
};
struct FormatRules {
  std::array<std::uint8_t, 2 * std::size(kLineRules)> rules{};
  std::array<FieldRules, kPaymentLineFields> fields{};
  std::size_t fieldCount = 0;
};
constexpr FormatRules rulesFor(bool writingEmpty) {
  FormatRules format;
  std::size_t count = 0;
  for (std::size_t f = 1; f <= kPaymentLineFields; ++f) {
    FieldRules field{static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(count), 0};
    for (std::size_t r = 0; r < std::size(kLineRules); ++r) {
      const LineRule& rule = kLineRules[r];
      if (!(rule.fields & (FieldSet{1} << f)) || (rule.formats == Formats::WritingEmpty && !writingEmpty)) continue;
      if (count == format.rules.size()) throw "too many rules";
      format.rules[count++] = static_cast<std::uint8_t>(r);
      field.unlesses |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(rule.unless));
      ++field.count;
    }
    if (field.unlesses & 1u) field.unlesses = 0;  // a rule without an Unless: always asked
    if (field.count > 0) format.fields[format.fieldCount++] = field;
  }
  return format;
}
constexpr FormatRules kRulesLeavingOutEmpty = rulesFor(false), kRulesWritingEmpty = rulesFor(true);

// Whether every rule of `field` has an Unless that holds.
bool isQuiet(const QuietFields& quiet, const FieldRules& field) {
  if (field.unlesses == 0) return false;
  for (unsigned rest = field.unlesses; rest; rest &= rest - 1)
    if (!quiet.holds(static_cast<Unless>(std::countr_zero(rest)), field.field)) return false;
  return true;
}

// The digits of the control sum written with two decimals.
std::size_t writtenDigits(const BatchTotals& totals) {
  std::size_t digits = 0;
  for (char c : amountText(totals.total())) digits += c >= '0' && c <= '9';
  return digits;
}

struct FileRule {
  bool (*holds)(const BatchTotals& totals);
  std::string_view text;
};

// What the bank refuses in the file as a whole.
const FileRule kFileRules[] = {
    {[](const BatchTotals& totals) { return writtenDigits(totals) > 18; },
     "Bendra failo suma turi daugiau nei 18 skaitmenų. Padalykite mokėjimus į kelis failus."},
};

constexpr NounForms kFields{"laukas", "laukai", "laukų"};

// Whether `text` holds anything but spaces and the tabs between fields.
bool holdsMoreThanSpaces(std::string_view text) { return text.find_first_not_of(" \t") != std::string_view::npos; }

// The fewest fields of a line that looks like a payment line that lost its
// last fields (an editor or a spreadsheet strips trailing tabs); fewer are
// headers, trailers, blank lines or an end-of-file mark.
constexpr std::size_t kFewestFieldsOfCutLine = 20;
// The fewest fields of a line that holds two payment lines read as one (line
// ends of carriage returns only, which carry no meaning to the reader).
constexpr std::size_t kFewestFieldsOfMergedLines = 2 * kPaymentLineFields - 1;

// A line of 20 to 24 fields, not all empty: skipped as no payment.
std::string lostFieldsText(const PaymentLine& line) {
  return joined({"Eilutėje ", counted(line.fieldCount(), kFields),
                 ", o mokėjimo eilutei reikia 25, todėl ji praleista ir mokėjimas į XML failą neįtrauktas. Gal "
                 "redaktorius ar skaičiuoklė nutrynė tuščius laukus eilutės gale? Pataisykite eilutę ir formuokite iš "
                 "naujo."});
}

// The file's last line, fewer than 20 fields but not all empty, with no line
// feed after it: the file stops in the middle of a payment line, whose
// payment is skipped. A line that ends the file without its line feed but
// holds all 25 fields is a payment like any other.
std::string unfinishedLastLineText(const PaymentLine& line) {
  return joined({"Failas baigiasi nepilna eilute: joje tik ", counted(line.fieldCount(), kFields),
                 " ir nėra eilutės pabaigos, todėl ji praleista. Gal failas įrašytas ar nukopijuotas ne iki galo? Jei "
                 "tai mokėjimas, paimkite visą failą ir formuokite iš naujo."});
}

// A payment line of 49 fields or more with something after the 25th.
std::string mergedLinesText(const PaymentLine& line) {
  return joined({"Eilutėje ", counted(line.fieldCount(), kFields),
                 ": kelios mokėjimo eilutės susiliejo į vieną (eilučių pabaigos – vien CR ženklai), ir į XML failą "
                 "įtrauktas tik pirmasis mokėjimas. Įrašykite failą su įprastomis Windows eilučių pabaigomis (CR LF) ir "
                 "formuokite iš naujo."});
}
bool holdsMergedLines(const PaymentLine& line) {
  if (line.fieldCount() < kFewestFieldsOfMergedLines) return false;
  const std::string_view last = line.field(kPaymentLineFields);
  const std::string_view text = line.text();
  return holdsMoreThanSpaces(text.substr(static_cast<std::size_t>(last.data() + last.size() - text.data())));
}

std::string duplicateText(std::size_t earlierLine) {
  return joined({"Toks pat mokėjimas kaip ", std::to_string(earlierLine),
                 " eilutėje (tas pats dokumento numeris, sąskaitos, suma, valiuta ir nuoroda ar paskirtis): bankas jį "
                 "įvykdys du kartus. Jei jis įrašytas per klaidą, ištrinkite jį."});
}

constexpr std::string_view kUtf8FileText =
    "Failas įrašytas UTF-8 koduote, o ne Windows-1257: lietuviškos raidės XML faile bus sugadintos. Įrašykite jį "
    "Windows-1257 (ANSI) koduote ir formuokite iš naujo.";

// The banks of the debtor accounts of `file`. Asked only once a bank refuses
// the file's format, so that a clean file is not walked twice.
BankSet debtorBanksOf(const PaymentFile& file) {
  BankSet banks{};
  for (const PaymentLine& line : file)
    if (const BankProfile* bank = bankOf(writtenPart(line.field(5), cutOf(5)))) banks[rowOf(*bank)] = true;
  return banks;
}

// The review of one payment line, field by field; the refusal of a debtor
// bank that does not take the file's format, once per file and bank.
class LineReview {
 public:
  LineReview(const PaymentFile& file, const MessageFormat& format, FindingSink& sink)
      : file_(file), format_(format), sink_(sink) {}

  void review(const PaymentLine& paymentLine) {
    const CheckedLine line(paymentLine);
    const QuietFields quiet(line);
    const FormatRules& rules = format_.leavesOutEmpty ? kRulesLeavingOutEmpty : kRulesWritingEmpty;
    // The bank's refusal of the format comes after the debtor account's findings.
    bool bankAsked = false;
    for (std::size_t f = 0; f < rules.fieldCount; ++f) {
      const FieldRules& field = rules.fields[f];
      if (!bankAsked && field.field > 5) {
        tellBankRefusal(paymentLine, written(line, 5));
        bankAsked = true;
      }
      if (isQuiet(quiet, field)) continue;
      for (std::size_t r = field.first; r < field.first + field.count; ++r) {
        const LineRule& rule = kLineRules[rules.rules[r]];
        if (quiet.holds(rule.unless, field.field) || !rule.holds(line, field.field)) continue;
        sink_.take({paymentLine.fileLine(), field.field, std::string(rule.text)});
        break;
      }
    }
    if (!bankAsked) tellBankRefusal(paymentLine, written(line, 5));
  }

 private:
  void tellBankRefusal(const PaymentLine& line, std::string_view debtorIban) {
    const BankProfile* bank = bankOf(debtorIban);
    if (!bank || takes(bank, format_)) return;
    if (told_[rowOf(*bank)]) return;
    told_[rowOf(*bank)] = true;
    if (!debtorBanks_) debtorBanks_ = debtorBanksOf(file_);
    const MessageFormat* instead = formatTakenByAll(*debtorBanks_);
    const BankProfile* other = instead ? nullptr : bankAtOdds(*debtorBanks_, *bank);
    Finding finding{line.fileLine(), 5,
                    other ? separateFilesText(*bank, format_, *other) : formatRefusalText(*bank, format_, *instead)};
    finding.refusingBank = bank;
    finding.takenByAll = instead;
    sink_.take(finding);
  }

  const PaymentFile& file_;
  const MessageFormat& format_;
  FindingSink& sink_;
  BankSet told_{};
  std::optional<BankSet> debtorBanks_;  // walked for the first refusal, kept for the next bank's
};

}  // namespace

void checkPayments(const PaymentFile& file, const MessageFormat& format, FindingSink& sink, BatchTotals* totalsOut,
                   Here here) {
  BatchTotals totals;
  Frame frame(here, "CHECKPAYMENTS", {file, format}, {totals});
  if (file.savedAsUtf8()) sink.take({0, 0, std::string(kUtf8FileText), FindingKind::Caution});
  LineReview review(file, format, sink);
  DuplicatePayments duplicates(file);
  std::string amount;  // the line's amount as written, for the totals and the duplicate key
  for (const PaymentLine& line : file.everyLine()) {
    if (line.fieldCount() < kFewestFieldsOfCutLine) {
      // A tab at least: a lone field may be a trailer or an end-of-file mark.
      if (line.fieldCount() > 1 && file.isUnfinishedLastLine(line) && holdsMoreThanSpaces(line.text()))
        sink.take({line.fileLine(), 0, unfinishedLastLineText(line), FindingKind::Caution});
      continue;
    }
    if (line.fieldCount() < kPaymentLineFields) {
      if (holdsMoreThanSpaces(line.text())) sink.take({line.fileLine(), 0, lostFieldsText(line), FindingKind::Caution});
      continue;
    }
    totals.addPayment(line.field(21), amount);
    // The earlier lines are asked about before the fields are checked and
    // answer after, so that the memory has time to bring them.
    const DuplicatePayments::Probe probe = duplicates.prepare(line, amount);
    review.review(line);
    if (holdsMergedLines(line)) sink.take({line.fileLine(), 0, mergedLinesText(line), FindingKind::Caution});
    if (const std::size_t earlier = duplicates.earlierCopyOf(probe))
      sink.take({line.fileLine(), 0, duplicateText(earlier), FindingKind::Caution});
  }
  for (const FileRule& rule : kFileRules) {
    if (rule.holds(totals)) sink.take({0, 0, std::string(rule.text)});
  }
  if (totalsOut) *totalsOut = totals;
  sink.finished();
}

}  // namespace pervedra
