// The whole conversion, payment-file bytes in, document bytes out, in each
// message format. Whatever the file holds, the conversion must not fail, and
// the document it writes must be well-formed XML in the format's namespace
// with one PmtInf per payment line, whose amounts add up to the group's
// CtrlSum exactly. A format that leaves out empty texts writes no empty
// identification, Dbtr or Cdtr name, InstrId or EndToEndId.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/finding_list.h"
#include "convert/mokesis2sepa.h"
#include "fuzz_system.h"

using pervedra::fuzzing::require;

namespace {

const std::filesystem::path kInput = "in.mokesis";
const std::filesystem::path kOutput = "in.xml";

// The payment lines the file holds, counted apart from the reader: after the
// carriage returns are gone, every line with at least 24 tabs.
std::size_t countPaymentLines(std::string_view bytes) {
  std::size_t lines = 0, tabs = 0;
  for (char c : bytes) {
    if (c == '\t') ++tabs;
    if (c == '\n') {
      lines += tabs >= 24;
      tabs = 0;
    }
  }
  return lines + (tabs >= 24);
}

// An amount as the document writes it: an optional "-", digits, "." and
// exactly two decimals. Gives the digits without the point (the cents).
bool centsOf(std::string_view text, bool& negative, std::string& cents) {
  negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.size() < 4 || text[text.size() - 3] != '.') return false;
  cents.assign(text.substr(0, text.size() - 3)).append(text.substr(text.size() - 2));
  if (!std::all_of(cents.begin(), cents.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  cents.erase(0, std::min(cents.find_first_not_of('0'), cents.size() - 1));
  return true;
}

// Sum of two unsigned decimal digit strings, done digit by digit so that the
// check does not lean on the program's own arithmetic.
std::string addDigits(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    sum.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  std::reverse(sum.begin(), sum.end());
  sum.erase(0, std::min(sum.find_first_not_of('0'), sum.size() - 1));
  return sum.empty() ? "0" : sum;
}

std::string textOf(xmlNode* element) {
  xmlChar* content = xmlNodeGetContent(element);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

bool named(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

xmlNode* child(xmlNode* parent, const char* name) {
  for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
    if (named(c, name)) return c;
  return nullptr;
}

void collectInstructedAmounts(xmlNode* node, std::vector<std::string>& amounts) {
  for (xmlNode* c = node->children; c; c = c->next) {
    if (named(c, "InstdAmt")) amounts.push_back(textOf(c));
    collectInstructedAmounts(c, amounts);
  }
}

// Every element named `name` whose parent is named `parent` (any parent
// when null), anywhere below `node`.
void collectElements(xmlNode* node, const char* name, const char* parent, std::vector<xmlNode*>& found) {
  for (xmlNode* c = node->children; c; c = c->next) {
    if (named(c, name) && (!parent || named(node, parent))) found.push_back(c);
    collectElements(c, name, parent, found);
  }
}

// No element of these would be written empty in a format that leaves them out.
void requireNoEmptyTexts(xmlNode* root) {
  const struct {
    const char* name;
    const char* parent;
  } leftOutWhenEmpty[] = {{"Id", "Othr"}, {"Nm", "Dbtr"}, {"Nm", "Cdtr"}, {"InstrId", nullptr}, {"EndToEndId", nullptr}};
  for (const auto& element : leftOutWhenEmpty) {
    std::vector<xmlNode*> found;
    collectElements(root, element.name, element.parent, found);
    for (xmlNode* e : found) require(!textOf(e).empty(), "no element that is left out when empty is written empty");
  }
}

void ignoreXmlMessage(void*, const char*, ...) {}

void checkConversion(std::string_view bytes, const pervedra::MessageFormat& format) {
  pervedra::fuzzing::FuzzSystem system;
  system.files[kInput] = std::string(bytes);
  pervedra::installSystem(&system);
  pervedra::FindingList findings;  // the file is written whatever the bank check finds
  const bool converted = pervedra::MOKESIS2SEPA(kInput, format, &findings).confirmed;
  pervedra::installSystem(nullptr);
  for (const pervedra::Finding& finding : findings.all) {
    require((finding.line != 0 || finding.field == 0) && finding.field <= 25 && !finding.text.empty(),
            "a finding names a field of a line, a whole line, or the whole file");
    require(finding.kind == pervedra::FindingKind::Refusal || finding.field == 0,
            "a caution is about a whole line or the whole file");
  }

  const std::size_t payments = countPaymentLines(bytes);
  require(converted == (payments > 0), "converted exactly when the file holds a payment line");
  require(system.messages.size() == 1, "one message per conversion");
  if (!converted) {
    require(!system.files.contains(kOutput), "no file written without payments");
    return;
  }

  const std::string& document = system.files[kOutput];
  require(document.starts_with("\xEF\xBB\xBF<?xml "), "byte-order mark, then the declaration");
  xmlDoc* parsed = xmlReadMemory(document.data(), static_cast<int>(document.size()), "in.xml", nullptr,
                                 XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOBLANKS);
  require(parsed != nullptr, "the document is well-formed XML");

  xmlNode* root = xmlDocGetRootElement(parsed);
  require(root->ns && std::string_view(reinterpret_cast<const char*>(root->ns->href)) == format.xmlNamespace,
          "the document is in the format's namespace");
  if (format.leavesOutEmpty) requireNoEmptyTexts(root);
  xmlNode* initiation = child(root, "CstmrCdtTrfInitn");
  xmlNode* header = child(initiation, "GrpHdr");
  require(header != nullptr, "a group header");
  std::size_t blocks = 0;
  std::string positive = "0", negative = "0", cents;
  bool minus = false;
  for (xmlNode* c = initiation->children; c; c = c->next) {
    if (!named(c, "PmtInf")) continue;
    ++blocks;
    std::vector<std::string> amounts;
    collectInstructedAmounts(c, amounts);
    require(amounts.size() == 1, "one instructed amount per block");
    require(textOf(child(c, "CtrlSum")) == amounts[0], "the block's CtrlSum is its amount");
    require(centsOf(amounts[0], minus, cents), "amounts carry two decimals");
    (minus ? negative : positive) = addDigits(minus ? negative : positive, cents);
  }
  require(blocks == payments, "one PmtInf per payment line");
  require(textOf(child(header, "NbOfTxs")) == std::to_string(payments), "NbOfTxs counts the payments");

  // CtrlSum = positive - negative, checked as CtrlSum + negative = positive
  // (or, below zero, positive + |CtrlSum| = negative): additions only.
  require(centsOf(textOf(child(header, "CtrlSum")), minus, cents), "the control sum carries two decimals");
  if (minus)
    require(cents != "0" && addDigits(positive, cents) == negative, "CtrlSum is the sum of the amounts");
  else
    require(addDigits(cents, negative) == positive, "CtrlSum is the sum of the amounts");
  xmlFreeDoc(parsed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, ignoreXmlMessage);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const pervedra::MessageFormat* format : pervedra::messageFormats()) checkConversion(bytes, *format);
  return 0;
}
