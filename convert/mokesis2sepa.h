#pragma once
// The conversion command: a payment file in, a pain.001 file next to it.

#include <filesystem>

#include "convert/bank_check.h"
#include "convert/payment_block.h"
#include "value/value.h"

namespace pervedra {

// How the payments go to the bank: each as a transfer of its own (a block
// per payment line, the default), or as salaries (a block per debtor side
// and date with the category purpose SALA, booked as one sum).
enum class PaymentForm { Ordinary, Salary };

// Converts the payment file at `path` (as the path field holds it, untrimmed)
// into the XML file next to it and tells the user the result through the
// platform's message box. `format` is the message written; name and
// messages are the same for every format. The bank check, for that format,
// runs before the file is written; what it finds does not stop the writing.
//
// Without `findings` (the dialog), a written file with findings gets a
// warning listing them instead of the confirmation (the bank will refuse
// it; or, with cautions alone, it should be checked before it is sent), and
// the dialog stays open. When the only refusals are those of debtor banks
// that do not take the format, and another format suits every debtor bank
// of the file, the warning asks instead whether to form the file in that
// format; the caller converts again when the user says Yes. With
// `findings` (the console), each is handed there as it is found, before the
// file is written, and the written file is confirmed as usual; nothing is
// asked.
//
// `form` chooses the blocks; the salary form's messages also say so, with
// the counts of payments and blocks.
struct Conversion {
  // The file was completely written and confirmed; false after a warning
  // (no path, not a payment file, the input would be its own output, the
  // file could not be written, the check found something).
  bool confirmed = false;
  // The file was written, confirmed or not.
  bool written = false;
  // The format the user chose, when asked, to form the file in instead:
  // every debtor bank of the file takes it. Null when not asked, or No.
  const MessageFormat* takenInstead = nullptr;
  explicit operator bool() const { return confirmed; }
};
Conversion MOKESIS2SEPA(const std::filesystem::path& path, const MessageFormat& format = kPain001v03,
                        FindingSink* findings = nullptr, PaymentForm form = PaymentForm::Ordinary,
                        Here here = Here::current());

// The bank check alone for `format`, nothing written: the findings for the
// payment file at `path` go to `findings` as they are found. Returns false
// after the conversion's warning when there is no path or the file holds no
// payment line.
bool checkPaymentFile(const std::filesystem::path& path, const MessageFormat& format, FindingSink& findings,
                      Here here = Here::current());

}  // namespace pervedra
