#include "convert/batch_totals.h"

#include "convert/field_reading.h"
#include "errors/frame.h"

namespace pervedra {

BatchTotals paymentTotals(const PaymentFile& lines, Here here) {
  BatchTotals totals;
  Frame frame(here, "paymentTotals", {lines}, {totals});
  // The same reading and the same exact sum as PMTINFNODE's.
  for (const PaymentLine& line : lines) {
    totals.count += 1;
    totals.total = add(totals.total, readAmount(line.field(21)));
  }
  return totals;
}

}  // namespace pervedra
