#include "convert/finding_text.h"

namespace pervedra {
namespace {

// "klaida" takes three forms after a number: 1, 21, 31 ... klaida; 2-9,
// 22-29 ... klaidos; 10-20, 30, 40 ... klaidų.
std::string_view errorsWord(std::size_t count) {
  const std::size_t lastTwo = count % 100, last = count % 10;
  if (lastTwo >= 10 && lastTwo <= 20) return "klaidų";
  if (last == 1) return "klaida";
  if (last == 0) return "klaidų";
  return "klaidos";
}

}  // namespace

std::string findingText(const Finding& finding) {
  if (finding.line == 0) return std::string(finding.text);
  return std::to_string(finding.line) + " eilutė, " + std::to_string(finding.field) + " laukas: " +
         std::string(finding.text);
}

std::string refusalMessage(std::string_view confirmationUtf8, std::span<const Finding> findings) {
  std::string text(confirmationUtf8);
  text.append("\nTačiau bankas šio failo nepriims. Pataisykite mokėjimų failą ir formuokite iš naujo:");
  for (std::size_t i = 0; i < findings.size() && i < kFindingsShown; ++i) text.append("\n").append(findingText(findings[i]));
  if (findings.size() > kFindingsShown) {
    const std::size_t more = findings.size() - kFindingsShown;
    text.append("\nIr dar ").append(std::to_string(more)).append(" ").append(errorsWord(more)).append(".");
  }
  return text;
}

std::string compilerLine(std::string_view fileUtf8, const Finding& finding) {
  return std::string(fileUtf8) + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.field) + ": " +
         std::string(finding.text);
}

}  // namespace pervedra
