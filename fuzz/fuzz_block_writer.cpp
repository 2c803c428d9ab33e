// The block writer against its reference on whatever payment lines the
// input holds, in each message format: the template's text must be the
// bytes HASH2XML writes for PMTINFNODE's tree, and both must count and sum
// the payments alike. All the lines as one salary block, too: the head of
// the first line's debtor side and every line's transaction.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/stamp_time.h"
#include "fuzz_system.h"
#include "support/block_reference.h"

using pervedra::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pervedra::fuzzing::FuzzSystem system;
  const pervedra::PaymentFile lines =
      pervedra::paymentLinesOf(std::string(reinterpret_cast<const char*>(data), size));
  for (const pervedra::MessageFormat* format : pervedra::messageFormats()) {
    pervedra::PaymentBlockWriter writer(*format);
    pervedra::BatchTotals reference, written;
    for (const pervedra::PaymentLine& line : lines) {
      // The fixed clock gives both the same stamp when each is a conversion's first.
      pervedra::forgetStampTimes();
      const std::string text = pervedra::testing::writtenBlockText(writer, line, written);
      pervedra::forgetStampTimes();
      require(text == pervedra::testing::referenceBlockText(line, reference, *format),
              "the block writer writes what HASH2XML writes for PMTINFNODE's tree");
    }
    require(written.count == reference.count, "both count the payments alike");
    require(pervedra::amountText(written.total()) == pervedra::amountText(reference.total()),
            "both sum the payments alike");

    std::vector<pervedra::PaymentLine> all(lines.begin(), lines.end());
    if (all.empty()) continue;
    pervedra::BatchTotals salaryReference, salaryWritten;
    pervedra::forgetStampTimes();
    const std::string salary = pervedra::testing::writtenSalaryBlockText(writer, all, 1, salaryWritten);
    pervedra::forgetStampTimes();
    require(salary == pervedra::testing::referenceSalaryBlockText(all, 1, salaryReference, *format),
            "the block writer writes what HASH2XML writes for SALARYBLOCKNODE's tree");
    require(pervedra::amountText(salaryWritten.total()) == pervedra::amountText(salaryReference.total()),
            "both sum the salaries alike");
  }
  return 0;
}
