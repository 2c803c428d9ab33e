/*
 * Turns findings into Lithuanian text for the user, one at a time or as a bounded summary.
 * FindingSummary::take() counts each finding and keeps the first few of its kind; message() and
 * question() then put their own opening before the list that listed() builds from those counts.
 */
#include "convert/finding_text.h"

#include "convert/finding_list.h"
#include "convert/lithuanian_count.h"

namespace pervedra {
namespace {

constexpr NounForms kErrors{"klaida", "klaidos", "klaidų"};
constexpr NounForms kCautions{"įspėjimas", "įspėjimai", "įspėjimų"};

}  // namespace

std::string findingText(const Finding& finding) {
  if (finding.line == 0) return finding.text;
  std::string text = std::to_string(finding.line) + " eilutė";
  if (finding.field != 0) text.append(", ").append(std::to_string(finding.field)).append(" laukas");
  return text.append(": ").append(finding.text);
}

std::string compilerLine(std::string_view fileUtf8, const Finding& finding) {
  std::string line(fileUtf8);
  line.append(":").append(std::to_string(finding.line)).append(":").append(std::to_string(finding.field)).append(": ");
  if (finding.kind == FindingKind::Caution) line.append("įspėjimas: ");
  return line.append(finding.text);
}

void FindingSummary::take(const Finding& finding) {
  Kind& kind = finding.kind == FindingKind::Refusal ? refusals_ : cautions_;
  if (finding.kind == FindingKind::Refusal) {
    // Compares with the first kept refusal, so this must run before the push below. The first
    // refusal has nothing to differ from; a later one with another takenByAll, or one with none,
    // clears the flag for good.
    const bool sameFix = refusals_.count == 0 || refusals_.first[0].takenByAll == finding.takenByAll;
    formatFixable_ = formatFixable_ && finding.takenByAll && sameFix;
  }
  if (kind.first.size() < kFindingsShown) kind.first.push_back(finding);
  // Counted even when not kept: listed() gets the number left over from count minus those shown.
  ++kind.count;
}

std::string FindingSummary::message(std::string_view confirmationUtf8) const {
  std::string text(confirmationUtf8);
  if (refusals_.count > 0) {
    text.append("\nTačiau bankas šio failo nepriims. Pataisykite mokėjimų failą ir formuokite iš naujo:");
  } else {
    text.append("\nBankas failą priims, tačiau prieš siųsdami jį patikrinkite:");
  }
  return listed(std::move(text), refusals_);
}

// An empty Kind keeps the refusals out of both the list and the closing count.
std::string FindingSummary::question(std::string_view questionUtf8) const {
  // The refusals are the question itself.
  return listed(std::string(questionUtf8), Kind{});
}

std::string FindingSummary::listed(std::string text, const Kind& refusals) const {
  std::size_t shown = 0;
  for (std::size_t i = 0; i < refusals.first.size() && shown < kFindingsShown; ++i, ++shown)
    text.append("\n").append(findingText(refusals.first[i]));
  // Only refusals have been shown so far, so the subtraction leaves exactly the unlisted ones.
  const std::size_t refusalsLeft = refusals.count - shown;
  std::size_t cautionsShown = 0;
  // Tests the member, not the parameter, so question() gets this heading too. With all places
  // taken by refusals it is left out, and the cautions are only counted.
  if (refusals_.count > 0 && cautions_.count > 0 && shown < kFindingsShown)
    text.append("\nBe to, prieš siųsdami failą patikrinkite:");
  for (; cautionsShown < cautions_.first.size() && shown < kFindingsShown; ++cautionsShown, ++shown)
    text.append("\n").append(findingText(cautions_.first[cautionsShown]));
  const std::size_t cautionsLeft = cautions_.count - cautionsShown;
  // 12 refusals and 5 cautions list 12 and 3, then "Ir dar 2 įspėjimai."; 20 and 4 list 15
  // refusals, then "Ir dar 5 klaidos ir 4 įspėjimai."
  if (refusalsLeft > 0 && cautionsLeft > 0) {
    text.append("\nIr dar ").append(counted(refusalsLeft, kErrors)).append(" ir ").append(counted(cautionsLeft, kCautions));
    text.append(".");
  } else if (refusalsLeft > 0 || cautionsLeft > 0) {
    text.append("\nIr dar ").append(refusalsLeft > 0 ? counted(refusalsLeft, kErrors) : counted(cautionsLeft, kCautions));
    text.append(".");
  }
  return text;
}

void writeValueText(ValueTextWriter& out, const FindingSummary& summary) {
  writeValueText(out, summary.refusals_.first);
  out.append(", ");
  writeValueText(out, summary.cautions_.first);
}

}  // namespace pervedra
