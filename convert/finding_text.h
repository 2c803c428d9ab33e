#pragma once
// The two forms in which the user reads the findings of the bank check: the
// warning box of the Windows program and the compiler-style lines of the
// console. Texts are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/bank_check.h"

namespace pervedra {

// At most this many findings are listed in the warning box; a count of the rest follows.
inline constexpr std::size_t kFindingsShown = 15;

// "4 eilutė, 5 laukas: text", "4 eilutė: text" about a whole line; a
// finding about the whole file is its text alone.
std::string findingText(const Finding& finding);
// FILE:LINE:FIELD: text, as compilers report (FILE:0:0: text for the file);
// a caution as FILE:LINE:FIELD: įspėjimas: text.
std::string compilerLine(std::string_view fileUtf8, const Finding& finding);

// What the warning box needs of the findings: the first ones of each kind,
// as many as it can show, and how many there are. Memory stays small
// whatever their number.
class FindingSummary final : public FindingSink {
 public:
  void take(const Finding& finding) override;
  bool empty() const { return refusals_.count == 0 && cautions_.count == 0; }
  // The warning box after the file was written: the confirmation as it would
  // be (text and output path); that the bank will refuse the file, or, with
  // cautions alone, that it should be checked before it is sent; then the
  // first findings one a line, refusals before cautions, and how many more.
  std::string message(std::string_view confirmationUtf8) const;
  // When every refusal is that of a debtor bank that does not take the
  // file's format, and one format suits every debtor bank of the file: the
  // first such refusal, which names the bank and that format; null otherwise.
  const Finding* formatFix() const { return formatFixable_ && refusals_.count > 0 ? &refusals_.first[0] : nullptr; }
  // The offer to convert again in that format: `questionUtf8`, then the
  // cautions as message() lists them.
  std::string question(std::string_view questionUtf8) const;
  // In an error report: the first findings of each kind.
  friend void writeValueText(ValueTextWriter& out, const FindingSummary& summary);

 private:
  struct Kind {
    std::vector<Finding> first;  // at most kFindingsShown
    std::size_t count = 0;
  };
  // The findings listed after `text`, with how many more there are: the
  // cautions under their own heading when refusals come first.
  std::string listed(std::string text, const Kind& refusals) const;

  Kind refusals_, cautions_;
  bool formatFixable_ = true;  // no refusal so far but a bank's refusal of the format, with one fix
};

}  // namespace pervedra
