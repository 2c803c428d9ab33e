// The conversion command with Windows path names that NTFS allows but Wine's
// file system cannot hold, the files in memory. A plain program: GoogleTest is
// not built for MinGW. Exit code 0 when every check held.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/mokesis2sepa.h"
#include "convert/payment_text.h"
#include "support/quiet_system.h"

namespace pervedra {
namespace {

int gFailures = 0;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++gFailures;
}

class RecordingSystem final : public QuietSystem {
 public:
  std::vector<std::string> messages;  // UTF-8
  void showMessage(std::string_view, std::string_view text, MessageIcon) override { messages.emplace_back(text); }
};

// MOKESIS2SEPA of `input`; an exception that escapes it counts as false.
bool convert(const std::filesystem::path& input) {
  try {
    return MOKESIS2SEPA(input).confirmed;
  } catch (const std::exception& e) {
    std::printf("      escaped: %s\n", e.what());
    return false;
  }
}

void run() {
  // A payment the bank takes: the conversion then confirms, as these checks expect.
  const std::string payment = testing::paymentLine(testing::goodPaymentWith({{1, "DOK1"}, {21, "1250"}}));

  // A file name holding a lone surrogate: the file is written, and the
  // confirmation shows the replacement character where the surrogate was.
  {
    RecordingSystem system;
    std::wstring input = L"C:\\M\\a", output = L"C:\\M\\a";
    input += wchar_t(0xD800), output += wchar_t(0xD800);
    input += L"b.mokesis", output += L"b.xml";
    system.files[input] = payment;
    check(convert(input), "a name with a lone surrogate converts");
    check(system.files.count(output) == 1, "its output is written under the same name");
    check(system.messages == std::vector<std::string>{"Sukurtas LITAS-ESIS acc failas\nC:\\M\\a\xEF\xBF\xBD" "b.xml"},
          "the confirmation shows U+FFFD for the surrogate");
  }

  // "pay.xml::$DATA" is pay.xml itself, and any name holding ":" names a
  // stream: refused, nothing written.
  for (const wchar_t* input : {L"C:\\M\\pay.xml::$DATA", L"C:\\M\\pay.mokesis:xml"}) {
    RecordingSystem system;
    system.files[input] = payment;
    check(!convert(input), "a file name holding \":\" is not converted");
    check(system.files.size() == 1, "nothing is written");
    check(system.messages.size() == 1 && system.messages[0].starts_with("Negalima perra\xC5\xA1yti pradinio failo\n"),
          "the user is told the input would be overwritten");
  }
  // Windows drops the trailing dots and spaces of a file name, so these all
  // name q.mokesis (the files in memory take the name as given): each gives
  // q.xml, as q.mokesis itself does.
  for (const wchar_t* input : {L"C:\\M\\q.mokesis", L"C:\\M\\q.mokesis.", L"C:\\M\\q.mokesis ",
                               L"C:\\M\\q.mokesis. .", L"C:\\M\\q.MOKESIS.."}) {
    RecordingSystem system;
    system.files[input] = payment;
    check(convert(input) && system.files.count(L"C:\\M\\q.xml") == 1 && system.files.size() == 2,
          "a name with trailing dots or spaces gives q.xml");
  }
  // ... and a converted file named with a trailing dot or space is still an
  // XML file: refused, nothing written.
  for (const wchar_t* input : {L"C:\\M\\p2.xml.", L"C:\\M\\p2.XML ", L"C:\\M\\p2.xml . "}) {
    RecordingSystem system;
    system.files[input] = payment;
    check(!convert(input) && system.files.size() == 1, "an .xml name with a trailing dot or space is refused");
    check(system.messages.size() == 1 && system.messages[0].starts_with("Negalima perra\xC5\xA1yti pradinio failo\n"),
          "the user is told the input would be overwritten");
  }
  // The long-path form is taken as it is: there "q.mokesis." is a name of its own.
  {
    RecordingSystem system;
    system.files[L"\\\\?\\C:\\M\\q.mokesis."] = payment;
    check(convert(L"\\\\?\\C:\\M\\q.mokesis.") && system.files.count(L"\\\\?\\C:\\M\\q.mokesis.xml") == 1,
          "a long-path name keeps its trailing dot");
  }

  // The drive's colon is not the file name's.
  {
    RecordingSystem system;
    system.files[L"C:pay.mokesis"] = payment;
    check(convert(L"C:pay.mokesis") && system.files.count(L"C:pay.xml") == 1, "a drive-relative path converts");
  }
}

}  // namespace
}  // namespace pervedra

int main() {
  pervedra::run();
  std::printf("%d failed\n", pervedra::gFailures);
  return pervedra::gFailures ? 1 : 0;
}
