/*
 * Answers lookups by generic error code from one constant table, indexed directly by the code, so
 * the order of its rows is what ties a number to its texts. The bare name and the description are
 * handed out as views of string literals, which stay valid for the whole run; only the prefixed
 * name is built as a new string.
 */
#include "errors/gencode.h"

#include <array>

namespace pervedra {
namespace {

struct GenCodeText {
  std::string_view name;
  std::string_view description;
};

// Indexed by code; the gaps (9, 10, 19, 26 to 29) have neither name nor text.
constexpr std::array<GenCodeText, 42> kGenCodes = {{
    {"", "Unknown error"},
    {"ARG", "Argument error"},
    {"BOUND", "Bound error"},
    {"STROVERFLOW", "String overflow"},
    {"NUMOVERFLOW", "Numeric overflow"},
    {"ZERODIV", "Zero divisor"},
    {"NUMERR", "Numeric error"},
    {"SYNTAX", "Syntax error"},
    {"COMPLEXITY", "Operation too complex"},
    {},
    {},
    {"MEM", "Memory low"},
    {"NOFUNC", "Undefined function"},
    {"NOMETHOD", "No exported method"},
    {"NOVAR", "Variable does not exist"},
    {"NOALIAS", "Alias does not exist"},
    {"NOVARMETHOD", "No exported variable"},
    {"BADALIAS", "Illegal characters in alias"},
    {"DUPALIAS", "Alias already in use"},
    {},
    {"CREATE", "Create error"},
    {"OPEN", "Open error"},
    {"CLOSE", "Close error"},
    {"READ", "Read error"},
    {"WRITE", "Write error"},
    {"PRINT", "Print error"},
    {},
    {},
    {},
    {},
    {"UNSUPPORTED", "Operation not supported"},
    {"LIMIT", "Limit exceeded"},
    {"CORRUPTION", "Corruption detected"},
    {"DATATYPE", "Data type error"},
    {"DATAWIDTH", "Data width error"},
    {"NOTABLE", "Workarea not in use"},
    {"NOORDER", "Workarea not indexed"},
    {"SHARED", "Exclusive required"},
    {"UNLOCKED", "Lock required"},
    {"READONLY", "Write not allowed"},
    {"APPENDLOCK", "Append lock failed"},
    {"LOCK", "Lock Failure"},
}};

}  // namespace

std::string_view genCodeName(int code) {
  // The array's operator[] checks nothing, so the range is tested first.
  if (code < 1 || code > 41) return {};
  return kGenCodes[code].name;
}

std::string ERRDESCCODE(int code) {
  std::string_view name = genCodeName(code);
  // One test covers both a gap in the table and a code out of range; without it 9 would give a
  // bare "EG_".
  if (name.empty()) return {};
  std::string text = "EG_";
  text += name;
  return text;
}

std::string_view standardDescription(int code) {
  // Unlike in genCodeName, 0 passes here, because row 0 has a description though no name.
  if (code < 0 || code > 41) return {};
  return kGenCodes[code].description;
}

}  // namespace pervedra
