#pragma once
#include <string>
#include <string_view>

#include "value/value.h"

namespace pervedra {

// Reduces a Windows-1257 text to the SEPA character set: Lithuanian letters
// transliterated, five signs replaced, others "?"; no leading or trailing "/",
// no "//"; trailing spaces removed first. Cannot fail.
std::string SEPATXT(std::string_view text, Here here = Here::current());
// The same into `result`, whose room is reused: a writer keeps one from
// payment to payment. Shows in a report as SEPATXT.
void sepaTextInto(std::string& result, std::string_view text, Here here = Here::current());
// Whether SEPATXT gives `text` back as it is but for its trailing spaces:
// it holds only characters of the SEPA set, and its slashes stand neither
// first, nor last before the trailing spaces, nor two together. Cannot fail.
bool isSepaTextAsItStands(std::string_view text);

}  // namespace pervedra
