// XMLTEXT on arbitrary values, formats and conversion flags. It either raises
// its argument error, and then only where a value has no text form (or a
// number is given a text as its count of decimals), or returns text that
// stands in XML as it is: no bare markup character, only the five entities,
// no control byte, trimmed, and valid UTF-8 when converted. A text comes back
// whole: undoing the escapes and the conversion gives the source, cut and
// trimmed.

#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/raise.h"
#include "fuzz_system.h"
#include "value/codepage.h"
#include "xml/xmltext.h"

using pervedra::fuzzing::require;
using namespace pervedra;

namespace {

enum class Kind { Text, Number, Date, DateTime, Logical, Missing, Node, List };

Decimal numberFrom(FuzzedDataProvider& input) {
  std::string text = std::to_string(input.ConsumeIntegralInRange<long long>(-99999999999, 99999999999));
  if (input.ConsumeBool()) text += "." + std::to_string(input.ConsumeIntegralInRange<unsigned>(0, 999999));
  Decimal number;
  Decimal::parse(text, number);
  return number;
}

// The source text cut to a positive limit and trimmed as XMLTEXT does, with
// control bytes shown as "?": what the escaped result must read back as.
std::string expectedText(std::string_view source, const Value& format) {
  if (const Decimal* limit = std::get_if<Decimal>(&format); limit && !limit->negative && !limit->isZero()) {
    const std::size_t whole =
        limit->digits.size() > static_cast<std::size_t>(limit->scale)
            ? std::stoull(limit->digits.substr(0, limit->digits.size() - static_cast<std::size_t>(limit->scale)))
            : 0;
    source = source.substr(0, std::min(whole, source.size()));
  }
  std::size_t first = source.find_first_not_of(" \t\r\n");
  source = first == std::string_view::npos ? std::string_view() : source.substr(first);
  source = source.substr(0, source.find_last_not_of(' ') + 1);
  std::string text(source);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
  return text;
}

// The result with its entities replaced by the characters they stand for;
// fails on a bare markup character or an ampersand that starts no entity.
std::string unescaped(std::string_view result) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
  std::string text;
  for (std::size_t i = 0; i < result.size(); ++i) {
    const char c = result[i];
    require(c != '<' && c != '>' && c != '"' && c != '\'', "markup characters are escaped");
    if (c != '&') {
      text.push_back(c);
      continue;
    }
    bool known = false;
    for (auto [entity, character] : kEntities) {
      if (result.substr(i).starts_with(entity)) {
        text.push_back(character);
        i += entity.size() - 1;
        known = true;
        break;
      }
    }
    require(known, "an ampersand starts one of the five entities");
  }
  return text;
}

void ignoreXmlMessage(void*, const char*, ...) {}

// Whether `text` parses as element content and as an attribute value.
bool standsInXml(const std::string& text) {
  const std::string document = "<a b=\"" + text + "\">" + text + "</a>";
  xmlDoc* parsed = xmlReadMemory(document.data(), static_cast<int>(document.size()), "v.xml", "UTF-8", XML_PARSE_NONET);
  xmlFreeDoc(parsed);
  return parsed != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, ignoreXmlMessage);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  fuzzing::FuzzSystem system;
  system.offsetSeconds = input.ConsumeIntegralInRange<long>(-14 * 3600, 14 * 3600);
  installSystem(&system);

  const auto kind = static_cast<Kind>(input.ConsumeIntegralInRange<int>(0, 7));
  Value format;
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: break;
    case 1: format = numberFrom(input); break;
    default: format = input.ConsumeRandomLengthString(16); break;
  }
  Value convert;
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: break;
    case 1: convert = true; break;
    default: convert = false; break;
  }
  Value value;
  switch (kind) {
    case Kind::Text: value = input.ConsumeRandomLengthString(512); break;
    case Kind::Number: value = numberFrom(input); break;
    case Kind::Date:
      // Dates come from the reader (valid or empty) or the clock.
      if (input.ConsumeBool())
        value = Date{};
      else
        value = Date{input.ConsumeIntegralInRange(0, 9999), input.ConsumeIntegralInRange(1, 12),
                     input.ConsumeIntegralInRange(1, 31)};
      break;
    case Kind::DateTime:
      value = DateTime{Date{input.ConsumeIntegralInRange(0, 9999), input.ConsumeIntegralInRange(1, 12),
                            input.ConsumeIntegralInRange(1, 31)},
                       input.ConsumeIntegralInRange(0, 23), input.ConsumeIntegralInRange(0, 59),
                       input.ConsumeIntegralInRange(0, 59), input.ConsumeIntegralInRange(0, 999)};
      break;
    case Kind::Logical: value = input.ConsumeBool(); break;
    case Kind::Missing: break;
    case Kind::Node: value = makeNode({{"a", std::string("b")}}); break;
    case Kind::List: value = makeList({std::string("x"), Decimal::fromInteger(3)}); break;
  }

  const bool toUtf8 = std::holds_alternative<bool>(convert) && std::get<bool>(convert);
  const bool noTextForm = kind >= Kind::Logical && !toUtf8;
  const bool textDecimals = kind == Kind::Number && !isMissing(format) && !std::holds_alternative<Decimal>(format);
  std::string result;
  bool raised = false;
  try {
    result = XMLTEXT(value, format, convert);
  } catch (const RuntimeError& error) {
    raised = true;
    require(error.record().GENCODE == EG_ARG, "only argument errors");
  }
  installSystem(nullptr);
  require(raised == (noTextForm || textDecimals), "raises exactly for values without text form");
  if (raised) return 0;

  for (char c : result) {
    const auto b = static_cast<unsigned char>(c);
    require(b >= 0x20 || c == '\t' || c == '\n' || c == '\r', "no control bytes");
  }
  require(result.find_first_of(" \t\r\n") != 0, "trimmed at the start");
  require(result.empty() || result.back() != ' ', "no trailing space");
  const std::string plain = unescaped(result);
  if (toUtf8) require(standsInXml(result), "well-formed as content and as attribute value");
  if (kind == Kind::Text) {
    const std::string& source = std::get<std::string>(value);
    require((toUtf8 ? utf8ToCp1257(plain) : plain) == expectedText(source, format), "the text reads back whole");
  }
  if (kind >= Kind::Logical) require(result.empty(), "no text form gives the empty text");
  return 0;
}
