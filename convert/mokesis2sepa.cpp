#include "convert/mokesis2sepa.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "convert/bank_formats.h"
#include "convert/check_beside_blocks.h"
#include "convert/document_text.h"
#include "convert/finding_text.h"
#include "convert/lithuanian_count.h"
#include "convert/mokesis_lines.h"
#include "convert/output_path.h"
#include "convert/salary_groups.h"
#include "errors/frame.h"
#include "platform/background_output_file.h"
#include "platform/helper_thread.h"
#include "platform/output_file.h"
#include "platform/system.h"
#include "value/codepage.h"

namespace pervedra {
namespace {

// The messages, in Windows-1257 as the program holds its texts.
constexpr std::string_view kCaption = "Prane\xF0" "imas";
constexpr std::string_view kNoPath = "Nenurod\xEB" "te LITAS-ESIS failo";
constexpr std::string_view kNotPaymentFile =
    "Gaila J\xFB" "s\xF8" " nurodytas failas n\xEB" "ras LITAS-ESIS  mokesis formato failas";
constexpr std::string_view kCreated = "Sukurtas LITAS-ESIS acc failas";
constexpr std::string_view kCannotOverwriteInput = "Negalima perra\xF0" "yti pradinio failo";
constexpr std::string_view kWriteFailed = "Nepavyko \xE1" "ra\xF0" "yti XML failo";
constexpr std::string_view kFormedAsSalaries = "Suformuota kaip atlyginim\xF8" " mok\xEB" "jimai (SALA): ";
constexpr NounForms kPayments = {"mok\xEB" "jimas", "mok\xEB" "jimai", "mok\xEB" "jim\xF8"};
constexpr NounForms kBlocks = {"blokas", "blokai", "blok\xF8"};

// Empty, or nothing but spaces: the user gave no path at all.
bool isBlank(const std::filesystem::path& path) {
  for (auto c : path.native())
    if (c != ' ') return false;
  return true;
}

void tell(std::string_view text, MessageIcon icon) {
  currentSystem().showMessage(cp1257ToUtf8(kCaption), cp1257ToUtf8(text), icon);
}

// A message of two lines: the text, then the path.
std::string twoLines(std::string_view text, const std::filesystem::path& path) {
  return cp1257ToUtf8(text) + '\n' + currentSystem().shownPath(path);
}
void tell(std::string_view text, const std::filesystem::path& path, MessageIcon icon) {
  currentSystem().showMessage(cp1257ToUtf8(kCaption), twoLines(text, path), icon);
}

// A missing file and a file of the wrong kind get the same warning. Returns
// false when there is nothing to convert.
bool hasPayments(const std::filesystem::path& path, const PaymentFile& lines) {
  if (!lines.empty()) return true;
  tell(isBlank(path) ? kNoPath : kNotPaymentFile, MessageIcon::Warning);
  return false;
}

// Hands each finding to the caller's sink, when there is one, and to the
// summary, which the warning box and an error report show.
class CallerAndSummary final : public FindingSink {
 public:
  CallerAndSummary(FindingSink* caller, FindingSink& summary) : caller_(caller), summary_(summary) {}
  void take(const Finding& finding) override {
    if (caller_) caller_->take(finding);
    summary_.take(finding);
  }
  void finished() override {
    if (caller_) caller_->finished();
    summary_.finished();
  }

 private:
  FindingSink* caller_;
  FindingSink& summary_;
};

// The salary form's line under the confirmation: "Suformuota kaip
// atlyginimų mokėjimai (SALA): 12 mokėjimų, 1 blokas".
std::string salaryLine(const BatchTotals& totals, std::size_t blocks) {
  return std::string(kFormedAsSalaries)
      .append(counted(static_cast<std::size_t>(totals.count), kPayments))
      .append(", ")
      .append(counted(blocks, kBlocks));
}

}  // namespace

bool checkPaymentFile(const std::filesystem::path& path, const MessageFormat& format, FindingSink& findings,
                      Here here) {
  Frame frame(here, "CHECKPAYMENTFILE", {path, format});
  const PaymentFile lines = MOKESISLINES(path);
  frame.local(lines);
  if (!hasPayments(path, lines)) return false;
  checkPayments(lines, format, findings);
  return true;
}

Conversion MOKESIS2SEPA(const std::filesystem::path& path, const MessageFormat& format, FindingSink* findings,
                        PaymentForm form, Here here) {
  BatchTotals totals, expected;
  std::filesystem::path output;
  FindingSummary found;
  const bool salaries = form == PaymentForm::Salary;
  // The form is shown in a report when it is not the default one.
  Frame frame = salaries ? Frame(here, "MOKESIS2SEPA", {path, format, "salaries"}, {totals, output, expected, found})
                         : Frame(here, "MOKESIS2SEPA", {path, format}, {totals, output, expected, found});
  const Conversion warned;
  const PaymentFile lines = MOKESISLINES(path);
  frame.local(lines);
  if (!hasPayments(path, lines)) return warned;
  output = outputPathFor(path);
  // By name, and by identity: a link, or another name of the same file.
  if (isOwnOutput(path) || currentSystem().isSameFile(path, output)) {
    tell(kCannotOverwriteInput, path, MessageIcon::Warning);
    return warned;
  }
  // The bank check runs beside the blocks, on a helper thread: the group
  // header, which stands before them, gets its figures from a pass of their
  // own over the lines. The summary of the findings becomes the
  // conversion's (shown by a report) once the check is over; until then it
  // is the check thread's alone. On one thread, and for salaries, the check
  // comes first, as it always did, and its pass counts and sums the lines
  // too. Salaries so, since their blocks hold an index of the lines by
  // debtor side (some 20 bytes a line) and the check one of its own (some
  // 50): the two at once would pass the memory a conversion keeps beside
  // its file.
  FindingSummary checked;
  CallerAndSummary sink(findings, checked);
  const bool helpers = helperThreadsWanted();
  std::optional<CheckBesideBlocks> beside;
  if (helpers && !salaries) {
    beside.emplace(lines, format, sink, frame);
    expected = totalsOf(lines);
  } else {
    checkPayments(lines, format, sink, &expected);
  }
  // Salaries: the lines grouped by debtor side before the first block.
  std::optional<SalaryGroups> groups;
  if (salaries) groups.emplace(lines, format);
  // The document goes to the file block by block, written by a thread of
  // its own while the next blocks are made. The file replaces the target
  // only once complete and checked: a failure leaves no partial file and
  // the old one intact. A fault on the writing thread is reported as one in
  // this conversion's write of the file.
  const auto asThisConversionsWrite = [&frame, &output](const std::function<void()>& writes) {
    Frame write(Frame::Library{}, frame, "MEMOWRIT", {output});
    writes();
  };
  std::unique_ptr<OutputFile> file = currentSystem().beginOutputFile(output);
  if (helpers) file = writtenInBackground(std::move(file), asThisConversionsWrite);
  DocumentText document(*file, format);
  bool complete = document.begin(expected);
  if (groups) {
    for (std::size_t group = 0; complete && group < groups->size(); ++group)
      complete = document.appendSalaryBlock(*groups, group, totals);
  } else {
    for (auto line = lines.begin(); complete && line != lines.end(); ++line)
      complete = document.appendBlock(*line, totals);
  }
  if (beside) beside->wait();
  found = std::move(checked);
  if (complete) document.finish();
  if (file->commit() != WriteStatus::Written) {
    tell(kWriteFailed, output, MessageIcon::Warning);
    return warned;
  }
  std::string confirmation = twoLines(kCreated, output);
  if (groups) confirmation.append("\n").append(cp1257ToUtf8(salaryLine(totals, groups->size())));
  if (!found.empty() && !findings) {
    if (const Finding* fix = found.formatFix()) {
      const std::string question = formatFixQuestion(*fix->refusingBank, format, *fix->takenByAll);
      const bool yes = currentSystem().askYesNo(cp1257ToUtf8(kCaption), found.question(question), MessageIcon::Warning);
      return {false, true, yes ? fix->takenByAll : nullptr};
    }
    currentSystem().showMessage(cp1257ToUtf8(kCaption), found.message(confirmation), MessageIcon::Warning);
    return {false, true};
  }
  currentSystem().showMessage(cp1257ToUtf8(kCaption), confirmation, MessageIcon::Information);
  return {true, true};
}

}  // namespace pervedra
