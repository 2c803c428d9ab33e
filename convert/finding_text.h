#pragma once
// The two forms in which the user reads the findings of the bank check: the
// warning box of the Windows program and the compiler-style lines of the
// console. Texts are UTF-8.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "convert/bank_check.h"

namespace pervedra {

// At most this many findings are listed in the warning box; a count of the rest follows.
inline constexpr std::size_t kFindingsShown = 15;

// "4 eilutė, 5 laukas: text"; a finding about the whole file is its text alone.
std::string findingText(const Finding& finding);
// The warning box after a file was written that the bank will refuse: the
// confirmation as it would be (text and output path), that the bank will
// refuse the file, then the first findings, one a line, and how many more.
std::string refusalMessage(std::string_view confirmationUtf8, std::span<const Finding> findings);
// FILE:LINE:FIELD: text, as compilers report (FILE:0:0: text for the file).
std::string compilerLine(std::string_view fileUtf8, const Finding& finding);

}  // namespace pervedra
