#pragma once
// A payment field's text as the output file shows it: reduced to the SEPA
// character set where the document does that, cut to the element's length
// and trimmed as the serialiser trims. The 2019 message leaves out elements
// whose text would be empty; a check of what the bank will see reads the
// same text.

#include <cstddef>
#include <string>
#include <string_view>

#include "value/value.h"

namespace pervedra {

enum class Normalisation {
  None,  // names, accounts, remittance texts: written as they stand
  Sepa,  // the payment identifier and identification codes: through SEPATXT first
};

// The text of `field` as written into an element with the length limit
// `limit` (0: none), in Windows-1257 before escaping: "   " and "///" (with
// Sepa) give "", and a name of 70 spaces and a word gives "" at limit 70.
std::string writtenText(std::string_view field, std::size_t limit, Normalisation normalisation,
                        Here here = Here::current());
// Whether the first byte of `field` stays in its element's text, which then
// cannot be empty: neither a space (trimmed) nor a slash (SEPATXT may drop it).
inline bool startsWithKeptByte(std::string_view field) {
  return !field.empty() && field[0] != ' ' && field[0] != '/';
}
// Whether that text is empty, so that the element would be written empty.
bool isWrittenEmpty(std::string_view field, std::size_t limit, Normalisation normalisation,
                    Here here = Here::current());

}  // namespace pervedra
