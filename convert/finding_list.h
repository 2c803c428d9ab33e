#pragma once
// The findings of the bank check kept in a list: for tests, the fuzz target
// and the benchmarks. The programs hand each finding on as it is found.

#include <vector>

#include "convert/bank_check.h"
#include "errors/value_text.h"

namespace pervedra {

// A sink that keeps every finding, in the order found.
class FindingList final : public FindingSink {
 public:
  void take(const Finding& finding) override { all.push_back(finding); }
  std::vector<Finding> all;
};

// checkPayments with every finding in a list.
std::vector<Finding> checkPayments(const PaymentFile& file, const MessageFormat& format,
                                   Here here = Here::current());

// Value texts for error reports: {line, field, text} and ", caution" for a caution.
void writeValueText(ValueTextWriter& out, const Finding& finding);
void writeValueText(ValueTextWriter& out, const std::vector<Finding>& findings);

}  // namespace pervedra
