/*
 * Collects the bank check's findings in memory and renders them for error reports. The list
 * overload of checkPayments runs the sink overload on a local FindingList, and the vector writer
 * calls the single-finding writer for each element.
 */
#include "convert/finding_list.h"

namespace pervedra {

std::vector<Finding> checkPayments(const PaymentFile& file, const MessageFormat& format, Here here) {
  FindingList findings;
  checkPayments(file, format, findings, nullptr, here);
  // A member of a local is not moved implicitly on return; without std::move the whole vector
  // would be copied.
  return std::move(findings.all);
}

void writeValueText(ValueTextWriter& out, const Finding& finding) {
  out.append("{");
  writeValueText(out, static_cast<unsigned long long>(finding.line));
  out.append(", ");
  writeValueText(out, static_cast<unsigned long long>(finding.field));
  out.append(", ");
  writeUtf8Text(out, finding.text);  // a report is Windows-1257 text
  out.append(finding.kind == FindingKind::Caution ? ", caution}" : "}");
}

void writeValueText(ValueTextWriter& out, const std::vector<Finding>& findings) {
  out.append("{");
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (i > 0) out.append(", ");
    writeValueText(out, findings[i]);
  }
  out.append("}");
}

}  // namespace pervedra
