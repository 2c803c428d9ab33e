// Drives the real pervedra.exe under Wine, one scenario per run:
//   pervedra_wine_test SCENARIO PERVEDRA_EXE FIXTURES_DIR WORK_DIR
// Exit code 0 when every check of the scenario held. WORK_DIR receives the
// scenario's files (inputs, outputs, Klaidos.log, the screenshot).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "support/element_values.h"

using namespace driver;
using pervedra::testing::valuesOf;

namespace {

constexpr int kLabel = 101, kBrowse = 102, kPath = 103, kConvert = 111;

const std::wstring kCaption = L"Pervedra";
const std::wstring kMessageCaption = L"Prane\u0161imas";
const std::wstring kNoFile = L"Nenurod\u0117te LITAS-ESIS failo";
const std::wstring kNotPayment = L"Gaila J\u016Bs\u0173 nurodytas failas n\u0117ras LITAS-ESIS  mokesis formato failas";
const std::wstring kCreated = L"Sukurtas LITAS-ESIS acc failas\n";
const std::wstring kBrowseTitle = L"LITAS-ESIS \u012F SEPA failas";
const std::wstring kBankRefuses =
    L"Ta\u010Diau bankas \u0161io failo nepriims. Pataisykite mok\u0117jim\u0173 fail\u0105 ir formuokite i\u0161 naujo:";
const std::wstring kFormat03 = L"pain.001.001.03 (ISO 20022, 2009)";
const std::wstring kFormat09 = L"pain.001.001.09 (ISO 20022, 2019)";
const std::wstring kSalary = L"Atlyginim\u0173 mok\u0117jimai (SALA)";
const std::wstring kAbout = L"Apie Pervedra\u2026";

// The user's stored format choice: HKEY_CURRENT_USER\Software\Pervedra, value
// Formatas. The Wine prefix is the tests' own, shared by the scenarios.
constexpr const wchar_t* kFormatValue = L"Formatas";

std::optional<std::wstring> storedFormat() {
  wchar_t value[256] = {};
  DWORD type = 0, size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kFormatValue, RRF_RT_ANY, &type, value, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  return std::wstring(value);
}

// Sets the stored value as a user's earlier run would have (nothing: deleted).
void setStoredFormat(const std::optional<std::wstring>& value) {
  if (value) return setText(HKEY_CURRENT_USER, kSettingsKey, kFormatValue, *value);
  HKEY key = nullptr;
  if (!check(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
                 ERROR_SUCCESS,
             "the settings key can be opened")) {
    return;
  }
  RegDeleteValueW(key, kFormatValue);
  RegCloseKey(key);
}

struct Setup {
  std::wstring exe, fixtures, work;
};

// The bytes of the fixture `name`; nothing (a failed check) when it cannot be read.
std::optional<std::string> fixture(const Setup& setup, std::wstring_view name) {
  std::string bytes;
  if (!check(readFile(setup.fixtures + L"\\" + std::wstring(name), bytes), "the fixture " + utf8(name) + " is read"))
    return std::nullopt;
  return bytes;
}

// A scenario's payment file `stem`.mokesis in `folder`, and the output the
// program writes beside it. The work folder outlives a run, so an output an
// earlier run left is removed first: what is read afterwards is this run's.
struct PaymentFile {
  std::wstring input, output;

  PaymentFile(const std::wstring& folder, const std::wstring& stem)
      : input(folder + L"\\" + stem + L".mokesis"), output(folder + L"\\" + stem + L".xml") {
    removeOutput();
  }
  void removeOutput() const { DeleteFileW(output.c_str()); }
  // Writes the payment file; false (a failed check) when it cannot be written.
  bool write(std::string_view bytes) const {
    return check(writeFile(input, bytes), "the payment file " + utf8(input) + " is written");
  }
  // The input's path as one argument of a command line.
  std::wstring quoted() const { return L"\"" + input + L"\""; }
  bool outputExists() const { return GetFileAttributesW(output.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // The written document, checked (`what`) to be there and to start as an XML
  // file with a byte-order mark does; nothing when it is not.
  std::optional<std::string> written(std::string_view what) const {
    std::string bytes;
    if (!check(readFile(output, bytes) && bytes.starts_with("\xEF\xBB\xBF<?xml "), what)) return std::nullopt;
    return bytes;
  }
};

// The program's dialog once it is open; null (a failed check, `what`) when it
// does not open.
HWND openDialog(const Program& program, std::string_view what = "the dialog opens") {
  HWND dialog = program.waitDialog(kCaption);
  check(dialog != nullptr, what);
  return dialog;
}

// Dismisses the message box `caption` after checking its text; returns false
// when no such box appeared.
bool answerMessage(const Program& program, const std::wstring& caption, const std::wstring& expected,
                   std::string_view what) {
  HWND box = program.waitDialog(caption);
  if (!check(box != nullptr, std::string(what) + ": a message box appears")) return false;
  checkEqual(text(GetDlgItem(box, kMessageText)), expected, std::string(what) + ": its text");
  check(GetWindow(box, GW_OWNER) == nullptr, std::string(what) + ": it has no owner window");
  press(GetDlgItem(box, IDOK));
  check(waitUntil([&] { return !IsWindow(box); }), std::string(what) + ": OK closes it");
  return true;
}

// Converting leaves the dialog open, with the same path, after `warning`.
void convertAndExpectWarning(const Program& program, HWND dialog, const std::wstring& warning, std::string_view what) {
  const std::wstring before = text(GetDlgItem(dialog, kPath));
  press(GetDlgItem(dialog, kConvert));
  answerMessage(program, kMessageCaption, warning, what);
  check(IsWindow(dialog) && program.running(), std::string(what) + ": the dialog stays open");
  checkEqual(text(GetDlgItem(dialog, kPath)), before, std::string(what) + ": the path is unchanged");
}

// Started without arguments: the dialog as the template and WM_INITDIALOG
// make it; convert warns; Esc does nothing; the close box ends with 0.
void startEmpty(const Setup& setup) {
  Program program(setup.exe, L"", setup.work);
  // Read as soon as the dialog is visible: the template's own caption is
  // empty, so a caption set late would show here.
  HWND dialog = program.waitFirstDialog();
  if (!check(dialog != nullptr, "the dialog opens")) return;
  checkEqual(text(dialog), kCaption, "its caption from the first moment it is visible");

  struct Control {
    int id;
    const wchar_t* className;
    std::wstring text;
  };
  const Control controls[] = {
      {kLabel, L"Static", L"LITAS-ESIS mokesis failas:"},
      {kBrowse, L"Button", L"..."},
      {kPath, L"Edit", L""},
      {kConvert, L"Button", L"Formuoti SEPA ISO XML fail\u0105"},
  };
  for (const Control& c : controls) {
    HWND control = GetDlgItem(dialog, c.id);
    std::string name = "control " + std::to_string(c.id);
    if (!check(control != nullptr, name + " exists")) continue;
    checkEqual(className(control), c.className, name + " class");
    checkEqual(text(control), c.text, name + " text");
  }
  check(focusOf(dialog) == GetDlgItem(dialog, kConvert), "the focus is on the convert button");
  check(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0) == 0, "the dialog sets no window icon");

  // The logo: a bitmap static at 15, 15 pixels of the client area, as large
  // as the 128 x 128 bitmap, left of the controls.
  HWND logo = GetDlgItem(dialog, 0);
  if (check(logo != nullptr && className(logo) == L"Static", "the logo control exists")) {
    check((GetWindowLongW(logo, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP, "the logo is an SS_BITMAP static");
    check(SendMessageW(logo, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0, "the logo holds a bitmap");
    RECT box{};
    GetWindowRect(logo, &box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    check(box.left == 15 && box.top == 15, "the logo stands at 15, 15");
    check(box.right - box.left == 128 && box.bottom - box.top == 128, "the logo is 128 x 128");
    RECT label{};
    GetWindowRect(GetDlgItem(dialog, kPath), &label);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&label), 2);
    check(box.right <= label.left, "the logo ends left of the path field");
  }
  check(saveScreenshot(dialog, setup.work + L"\\dialog.bmp"), "screenshot saved");

  convertAndExpectWarning(program, dialog, kNoFile, "convert with an empty field");

  // Esc becomes IDCANCEL without a control window: ignored. The typed x,
  // posted after it, shows that the Esc has been handled.
  HWND path = GetDlgItem(dialog, kPath);
  PostMessageW(GetDlgItem(dialog, kConvert), WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(path, WM_CHAR, L'x', 1);
  waitUntil([&] { return text(path) == L"x" || !IsWindow(dialog); });
  check(IsWindow(dialog) && program.running(), "Esc does not close the dialog");

  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  check(program.waitExit() == 0, "the close box ends the program with exit code 0");
}

// Masks the values made from the clock, which differ on every run.
std::string maskClock(std::string xml) {
  for (const char* tag : {"MsgId", "CreDtTm", "PmtInfId"}) {
    const std::string open = std::string("<") + tag + ">", close = std::string("</") + tag + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
      size_t start = at + open.size(), end = xml.find(close, start);
      if (end == std::string::npos) break;
      xml.replace(start, end - start, "#");
    }
  }
  return xml;
}

// Converts a payment file given on the command line (quoted, with spaces,
// plus a further argument), in `folderName` under the work folder. Nothing
// is stored, as for a user who never chose a format: the 2009 message, and
// nothing stored afterwards either.
void convertFile(const Setup& setup, const std::wstring& folderName) {
  setStoredFormat(std::nullopt);
  const std::wstring folder = setup.work + L"\\" + folderName;
  CreateDirectoryW(folder.c_str(), nullptr);
  const PaymentFile file(folder, L"birzelis 2024");
  const std::optional<std::string> payments = fixture(setup, L"birzelis.mokesis");
  const std::optional<std::string> expected = fixture(setup, L"birzelis.expected.xml");
  if (!payments || !expected || !file.write(*payments)) return;

  Program program(setup.exe, file.quoted() + L" --ignored", setup.work);
  HWND dialog = openDialog(program);
  if (!dialog) return;
  checkEqual(text(GetDlgItem(dialog, kPath)), file.input, "the field holds the whole first argument");

  press(GetDlgItem(dialog, kConvert));
  answerMessage(program, kMessageCaption, kCreated + file.output, "convert");
  check(program.waitExit() == 0, "the dialog closes after OK, exit code 0");

  const std::optional<std::string> written = file.written("the XML file is written next to the input");
  if (!written) return;
  check(written->starts_with("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Utf-8\"?>\r\n"),
        "it starts with the byte-order mark and the declaration");
  const std::string masked = maskClock(*written);
  if (!check(masked == *expected, "it is the expected document (clock values aside)")) {
    writeFile(setup.work + L"\\unexpected.xml", *written);
  }
  // The schema check runs on the Linux side, from here.
  writeFile(setup.work + L"\\converted.xml", *written);
  check(!storedFormat(), "converting stores no format choice");
}

// The items at the end of the system menu: a separator, then one radio item
// per format with exactly its text (`checked` carries the bullet), a
// separator, the salary item, a separator and "Apie Pervedra…" last.
void checkFormatItems(const Program& program, HWND dialog, const std::wstring& checked, std::string_view what) {
  const std::vector<MenuItem> items = program.systemMenuItems(dialog);
  if (!check(items.size() >= 7, std::string(what) + ": the system menu holds the format items")) return;
  const MenuItem* tail = items.data() + items.size() - 7;
  check(tail[0].separator, std::string(what) + ": a separator comes first");
  check(tail[3].separator, std::string(what) + ": a separator after the formats");
  checkEqual(tail[4].text, kSalary, std::string(what) + ": the salary item after them");
  check(tail[5].separator, std::string(what) + ": a separator after the salary item");
  checkEqual(tail[6].text, kAbout, std::string(what) + ": the About item is last");
  checkEqual(tail[1].text, kFormat03, std::string(what) + ": the 2009 item");
  checkEqual(tail[2].text, kFormat09, std::string(what) + ": the 2019 item");
  // CheckMenuRadioItem gives the checked item the radio bullet and clears
  // the others' check (Windows clears their radio type as well).
  const MenuItem& on = checked == kFormat03 ? tail[1] : tail[2];
  const MenuItem& off = checked == kFormat03 ? tail[2] : tail[1];
  check(on.checked && on.radio, std::string(what) + ": the radio bullet is on " + utf8(checked));
  check(!off.checked, std::string(what) + ": the other item is not checked");
  for (int i = 1; i <= 2; ++i) {
    check(tail[i].id < 0xF000 && (tail[i].id & 0xF) == 0, std::string(what) + ": a command the system menu can carry");
  }
}

// "Apie Pervedra…" from the system menu: a box with the version, both formats
// with `chosen` marked and the support address; OK closes it and the dialog
// stays.
void showAbout(const Program& program, HWND dialog, const std::wstring& chosen) {
  UINT about = 0;
  for (const MenuItem& item : program.systemMenuItems(dialog))
    if (item.text == kAbout) about = item.id;
  if (!check(about != 0, "the system menu has the About item")) return;
  // Posted: the box is modal.
  PostMessageW(dialog, WM_SYSCOMMAND, about, 0);
  HWND box = program.waitDialog(L"Apie Pervedra");
  if (!check(box != nullptr, "About: a box appears")) return;
  const std::wstring shown = text(GetDlgItem(box, kMessageText));
  check(shown.rfind(L"Pervedra " PERVEDRA_VERSION_W L"\n", 0) == 0, "About: the version first");
  check(shown.find(L"  " + chosen + L" \u2013 pasirinktas\n") != std::wstring::npos, "About: the chosen format is marked");
  check(shown.find(L"  " + (chosen == kFormat03 ? kFormat09 : kFormat03) + L"\n") != std::wstring::npos,
        "About: the other format is listed");
  check(shown.find(L"Pagalba: " PERVEDRA_SUPPORT_EMAIL_W) != std::wstring::npos, "About: the support address");
  press(GetDlgItem(box, IDOK));
  check(waitUntil([&] { return !IsWindow(box); }), "About: OK closes it");
  check(IsWindow(dialog) && program.running(), "About: the dialog stays open");
}

// The system menu opened as a user does, with Alt+Space, and its screenshot
// saved to `screenshot`; null (a failed check) when it does not open.
HWND openSystemMenu(const Program& program, HWND dialog, const std::wstring& screenshot) {
  PostMessageW(dialog, WM_SYSKEYDOWN, VK_SPACE, 1 | (KF_ALTDOWN << 16));
  HWND popup = nullptr;
  waitUntil([&] { return (popup = program.findWindow(L"#32768")) != nullptr; }, 5000);
  if (!check(popup != nullptr, "Alt+Space opens the system menu")) return nullptr;
  check(saveScreenshot(popup, screenshot), "screenshot of the menu saved");
  return popup;
}

// A start of the program without a file: the system menu has `checked`
// checked; then the close box ends it.
void checkFormatAtStart(const Setup& setup, const std::wstring& checked, std::string_view what) {
  Program program(setup.exe, L"", setup.work);
  if (HWND dialog = openDialog(program, std::string(what) + ": the dialog opens")) {
    checkFormatItems(program, dialog, checked, what);
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    check(program.waitExit() == 0, std::string(what) + ": exit code 0");
  }
}

// Picks the format item with text `label` from the system menu, as a click on it does.
void chooseFormat(const Program& program, HWND dialog, const std::wstring& label) {
  for (const MenuItem& item : program.systemMenuItems(dialog)) {
    if (item.text == label) {
      // Sent, so the choice has been handled when this returns.
      SendMessageW(dialog, WM_SYSCOMMAND, item.id, 0);
      return;
    }
  }
  check(false, "the system menu has the item " + utf8(label));
}

// The namespace the document `xml` declares.
std::string namespaceOf(const std::string& xml) {
  const std::string attribute = " xmlns=\"";
  const size_t at = xml.find(attribute);
  if (at == std::string::npos) return "";
  const size_t begin = at + attribute.size();
  return xml.substr(begin, xml.find('"', begin) - begin);
}

// The format choice in the system menu: the default with nothing stored, the
// 2019 message chosen and converted, the choice kept across a restart and
// stored only when changed; an unknown or unreadable stored value means the
// default.
void formatChoice(const Setup& setup) {
  const PaymentFile file(setup.work, L"birzelis");
  const std::optional<std::string> payments = fixture(setup, L"birzelis.mokesis");
  if (!payments || !file.write(*payments)) return;
  setStoredFormat(std::nullopt);
  {
    Program program(setup.exe, file.quoted(), setup.work);
    HWND dialog = openDialog(program);
    if (!dialog) return;
    checkFormatItems(program, dialog, kFormat03, "nothing stored");
    chooseFormat(program, dialog, kFormat03);
    check(!storedFormat(), "choosing the format already chosen stores nothing");

    // As a user: Alt+Space opens the system menu; Up goes round from the
    // first item to the last, "Apie Pervedra…", then (over the separators)
    // to the salary item and to the 2019 one; Enter picks it.
    if (HWND popup = openSystemMenu(program, dialog, setup.work + L"\\system-menu.bmp")) {
      PostMessageW(popup, WM_KEYDOWN, VK_UP, 1);
      PostMessageW(popup, WM_KEYDOWN, VK_UP, 1);
      PostMessageW(popup, WM_KEYDOWN, VK_UP, 1);
      PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 1);
      check(waitUntil([&] { return !IsWindowVisible(popup); }, 5000), "Enter closes the menu");
    }
    check(waitUntil([&] { return storedFormat().has_value(); }, 5000), "picking an item stores a choice");
    checkFormatItems(program, dialog, kFormat09, "after choosing 2019");
    check(storedFormat() == L"pain.001.001.09", "the choice is stored under HKCU\\Software\\Pervedra, Formatas");
    showAbout(program, dialog, kFormat09);
    press(GetDlgItem(dialog, kConvert));
    answerMessage(program, kMessageCaption, kCreated + file.output, "convert as pain.001.001.09");
    check(program.waitExit() == 0, "the dialog closes after OK, exit code 0");
  }
  if (const std::optional<std::string> written = file.written("the XML file is written")) {
    check(namespaceOf(*written) == "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09", "it is a pain.001.001.09 document");
    writeFile(setup.work + L"\\converted09.xml", *written);  // for the schema check on the Linux side
  }

  // Restarted: the choice survives. A stored short form counts as well, and
  // stays as it is until the user changes the choice.
  setStoredFormat(L"09");
  {
    Program program(setup.exe, L"", setup.work);
    HWND dialog = openDialog(program, "the dialog opens again");
    if (!dialog) return;
    checkFormatItems(program, dialog, kFormat09, "after a restart");
    chooseFormat(program, dialog, kFormat09);
    check(storedFormat() == L"09", "choosing the chosen format again rewrites nothing");
    chooseFormat(program, dialog, kFormat03);
    checkFormatItems(program, dialog, kFormat03, "after choosing 2009");
    check(storedFormat() == L"pain.001.001.03", "the change back is stored");
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    check(program.waitExit() == 0, "the close box still ends the program");
  }

  // A value that names no format: the default, and converting writes it.
  setStoredFormat(L"pain.001.001.10");
  file.removeOutput();
  {
    Program program(setup.exe, file.quoted(), setup.work);
    HWND dialog = openDialog(program, "the dialog opens a third time");
    if (!dialog) return;
    checkFormatItems(program, dialog, kFormat03, "an unknown stored value");
    press(GetDlgItem(dialog, kConvert));
    answerMessage(program, kMessageCaption, kCreated + file.output, "convert with an unknown stored value");
    check(program.waitExit() == 0, "exit code 0");
  }
  const std::optional<std::string> defaulted = file.written("the XML file is written again");
  check(defaulted && namespaceOf(*defaulted) == "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03",
        "an unknown stored value converts to pain.001.001.03");
  check(storedFormat() == L"pain.001.001.10", "and is left as it was");

  // A value that is not text cannot be read as a format: the default too.
  HKEY key = nullptr;
  if (check(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
                ERROR_SUCCESS,
            "the settings key opens")) {
    const DWORD number = 9;
    RegSetValueExW(key, kFormatValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    checkFormatAtStart(setup, kFormat03, "a stored number");
  }
  setStoredFormat(std::nullopt);
}

// The lines of a message box's text.
std::vector<std::wstring> linesOf(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (wchar_t c : text) {
    if (c == L'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// A payment file the bank will refuse (nine payments, each with a mistyped
// creditor IBAN, field 13, and an amount with a decimal comma, field 21):
// the file is written, and instead of the confirmation a warning says so and
// lists the first 15 findings and how many more; the dialog stays open with
// the path. The user fixes the file and converts again: the confirmation,
// and the program ends.
void convertWithFindings(const Setup& setup) {
  const PaymentFile file(setup.work, L"mok\u0117jimai su klaidomis");
  const std::optional<std::string> bad = fixture(setup, L"findings.mokesis"), good = fixture(setup, L"birzelis.mokesis");
  if (!bad || !good || !file.write(*bad)) return;

  Program program(setup.exe, file.quoted(), setup.work);
  HWND dialog = openDialog(program);
  if (!dialog) return;
  press(GetDlgItem(dialog, kConvert));
  HWND box = program.waitDialog(kMessageCaption);
  if (check(box != nullptr, "a message box appears")) {
    const std::vector<std::wstring> lines = linesOf(text(GetDlgItem(box, kMessageText)));
    if (check(lines.size() == 3 + 15 + 1, "it has the confirmation, the warning, 15 findings and the rest counted")) {
      checkEqual(lines[0], L"Sukurtas LITAS-ESIS acc failas", "it says the file was written");
      checkEqual(lines[1], file.output, "with the output path");
      checkEqual(lines[2], kBankRefuses, "and that the bank will refuse it");
      for (int i = 0; i < 15; ++i) {
        const std::wstring place = std::to_wstring(2 + i / 2) + L" eilut\u0117, " + (i % 2 ? L"21" : L"13") + L" laukas: ";
        check(lines[3 + i].starts_with(place), "finding " + std::to_string(i + 1) + " names its line and field");
      }
      checkEqual(lines[3], L"2 eilut\u0117, 13 laukas: Neteisingi IBAN kontroliniai skaitmenys. Patikrinkite numer\u012F.",
                 "the first finding in full");
      checkEqual(lines[18], L"Ir dar 3 klaidos.", "the three findings not shown are counted");
    }
    check(GetWindow(box, GW_OWNER) == nullptr, "it has no owner window");
    // Drawn before it is read from the screen.
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(500);
    check(saveScreenshot(box, setup.work + L"\\findings.bmp"), "screenshot of the warning saved");
    press(GetDlgItem(box, IDOK));
    check(waitUntil([&] { return !IsWindow(box); }), "OK closes it");
  }
  check(IsWindow(dialog) && program.running(), "the dialog stays open");
  checkEqual(text(GetDlgItem(dialog, kPath)), file.input, "with the same path");
  file.written("the XML file is written all the same");

  // Fixed, the same file converts as any clean file does.
  file.write(*good);
  press(GetDlgItem(dialog, kConvert));
  answerMessage(program, kMessageCaption, kCreated + file.output, "converting the fixed file");
  check(program.waitExit() == 0, "the dialog closes after OK, exit code 0");
}

const std::wstring kCheckBeforeSending =
    L"Bankas fail\u0105 priims, ta\u010Diau prie\u0161 si\u0173sdami j\u012F patikrinkite:";
const std::wstring kCheckAlso = L"Be to, prie\u0161 si\u0173sdami fail\u0105 patikrinkite:";
const std::wstring kDuplicate = L"4 eilut\u0117: Toks pat mok\u0117jimas kaip 2 eilut\u0117je (";
const std::wstring kLostFields = L"5 eilut\u0117: Eilut\u0117je 24 laukai, o mok\u0117jimo eilutei reikia 25, ";
const std::wstring kZeroAmount = L"6 eilut\u0117, 21 laukas: Suma lygi nuliui. \u012Era\u0161ykite sum\u0105 centais.";

// The fixture's payment file with its first payment again (line 4) and a
// copy of it that lost its last field (line 5): the bank takes the file,
// but a payment is doubled and one is lost. With `refused`, a sixth line
// whose amount is zero, which the bank refuses.
std::string paymentsWithCautions(const std::string& payments, bool refused) {
  const std::size_t first = payments.find("\r\n") + 2;
  const std::string line = payments.substr(first, payments.find("\r\n", first) + 2 - first);
  std::string bytes = payments + line + line.substr(0, line.rfind('\t')) + "\r\n";
  if (refused) {
    std::string zero = line;
    zero.replace(zero.find("DOK001"), 6, "DOK009");
    std::size_t field = 0;
    for (int tabs = 0; tabs < 20; ++tabs) field = zero.find('\t', field) + 1;
    zero.replace(field, zero.find('\t', field) - field, "0");
    bytes += zero;
  }
  return bytes;
}

// The lines of the box that comes after converting: checked, screenshot
// saved, OK pressed.
std::vector<std::wstring> answerReview(const Program& program, const std::wstring& screenshot, std::string_view what) {
  HWND box = program.waitDialog(kMessageCaption);
  if (!check(box != nullptr, std::string(what) + ": a message box appears")) return {};
  const std::vector<std::wstring> lines = linesOf(text(GetDlgItem(box, kMessageText)));
  check((GetWindowLongW(box, GWL_STYLE) & WS_VISIBLE) != 0, std::string(what) + ": it shows");
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(500);
  check(saveScreenshot(box, screenshot), std::string(what) + ": screenshot saved");
  press(GetDlgItem(box, IDOK));
  check(waitUntil([&] { return !IsWindow(box); }), std::string(what) + ": OK closes it");
  return lines;
}

// The salary item of the system menu, "Atlyginimų mokėjimai (SALA)": a
// check item that the user turns on and off, not stored. A conversion that
// writes nothing (no path) keeps it; one that writes a file clears it, with
// refusals (the dialog stays open) or clean (the box says the file was
// formed as salaries, with its counts). A new start has it off.
MenuItem salaryItem(const Program& program, HWND dialog) {
  for (const MenuItem& item : program.systemMenuItems(dialog))
    if (item.text == kSalary) return item;
  check(false, "the system menu has the salary item");
  return {};
}

void salaryForm(const Setup& setup) {
  setStoredFormat(std::nullopt);
  const PaymentFile file(setup.work, L"atlyginimai"), refused(setup.work, L"atlyginimai su klaidomis");
  const std::optional<std::string> payments = fixture(setup, L"birzelis.mokesis");
  const std::optional<std::string> bad = fixture(setup, L"findings.mokesis");
  if (!payments || !bad || !refused.write(*bad)) return;
  // A payroll of two dates: the fixture's payments, and its first payment
  // again under another number, on the same date as the first.
  const std::size_t first = payments->find("\r\n") + 2;
  std::string again = payments->substr(first, payments->find("\r\n", first) + 2 - first);
  again.replace(again.find("DOK001"), 6, "DOK003");
  if (!file.write(*payments + again)) return;
  {
    Program program(setup.exe, L"", setup.work);
    HWND dialog = openDialog(program);
    if (!dialog) return;
    MenuItem item = salaryItem(program, dialog);
    check(!item.checked, "the salary item starts unchecked");
    check(item.id < 0xF000 && (item.id & 0xF) == 0, "a command the system menu can carry");
    // Sent, so the choice has been handled when this returns.
    SendMessageW(dialog, WM_SYSCOMMAND, item.id, 0);
    check(salaryItem(program, dialog).checked, "picked: checked");
    SendMessageW(dialog, WM_SYSCOMMAND, item.id, 0);
    check(!salaryItem(program, dialog).checked, "picked again: unchecked");
    SendMessageW(dialog, WM_SYSCOMMAND, item.id, 0);
    item = salaryItem(program, dialog);
    check(item.checked && !item.radio, "picked a third time: checked, with a check mark");
    checkFormatItems(program, dialog, kFormat03, "with the salary item checked");
    check(!storedFormat(), "choosing salaries stores nothing");

    // The open menu with its check mark, for people to look at.
    if (HWND popup = openSystemMenu(program, dialog, setup.work + L"\\salary-menu.bmp")) {
      PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1);
      check(waitUntil([&] { return !IsWindowVisible(popup); }, 5000), "Esc closes the menu");
    }

    // Nothing written: the choice stays.
    convertAndExpectWarning(program, dialog, kNoFile, "convert with an empty field");
    check(salaryItem(program, dialog).checked, "no path: still checked");

    // Written with refusals: the dialog stays open, the choice is gone.
    SendMessageW(GetDlgItem(dialog, kPath), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(refused.input.c_str()));
    press(GetDlgItem(dialog, kConvert));
    const std::vector<std::wstring> lines =
        answerReview(program, setup.work + L"\\salary-refused.bmp", "salaries the bank refuses");
    if (check(lines.size() > 3, "the warning has the confirmation and the findings")) {
      checkEqual(lines[0], L"Sukurtas LITAS-ESIS acc failas", "it says the file was written");
      check(lines[2].starts_with(L"Suformuota kaip atlyginim\u0173 mok\u0117jimai (SALA): "),
            "it says the file was formed as salaries");
    }
    check(IsWindow(dialog) && program.running(), "the dialog stays open");
    refused.written("the refused file is written all the same");
    check(!salaryItem(program, dialog).checked, "a written file clears the salary item");

    // Chosen again: a clean payroll.
    SendMessageW(dialog, WM_SYSCOMMAND, item.id, 0);
    check(salaryItem(program, dialog).checked, "checked again");
    SendMessageW(GetDlgItem(dialog, kPath), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.input.c_str()));
    press(GetDlgItem(dialog, kConvert));
    const std::vector<std::wstring> confirmed =
        answerReview(program, setup.work + L"\\salary-confirmed.bmp", "a clean payroll");
    if (check(confirmed.size() == 3, "the confirmation has three lines")) {
      checkEqual(confirmed[0], L"Sukurtas LITAS-ESIS acc failas", "the confirmation");
      checkEqual(confirmed[1], file.output, "the output path");
      checkEqual(confirmed[2], L"Suformuota kaip atlyginim\u0173 mok\u0117jimai (SALA): 3 mok\u0117jimai, 2 blokai",
                 "formed as salaries, with its counts");
    }
    check(program.waitExit() == 0, "the dialog closes after OK, exit code 0");
  }
  if (const std::optional<std::string> written = file.written("the salary file is written")) {
    check(valuesOf(*written, "CtgyPurp") == std::vector<std::string>(2, "\r\n          <Cd>SALA</Cd>\r\n        "),
          "its two blocks have the category purpose SALA");
    check(valuesOf(*written, "BtchBookg") == std::vector<std::string>(2, "true"), "each booked as one sum");
    check(valuesOf(*written, "NbOfTxs") == std::vector<std::string>{"3", "2", "1"},
          "the header counts three payments, the first block two, the second one");
    check(valuesOf(*written, "EndToEndId") == std::vector<std::string>{"DOK001", "DOK003", "DOK002"},
          "the first date's payments in the first block, in file order");
    writeFile(setup.work + L"\\salary.xml", *written);  // for the schema check on the Linux side
  }
  // Not remembered across starts.
  Program program(setup.exe, L"", setup.work);
  if (HWND dialog = openDialog(program, "the dialog opens again")) {
    check(!salaryItem(program, dialog).checked, "a new start has the salary item unchecked");
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    check(program.waitExit() == 0, "exit code 0");
  }
}

// A payment file whose debtor account is at SEB, in the default format:
// the box asks whether to form the file as pain.001.001.09. Yes writes that
// format over the first file, confirms it, and makes it the chosen format,
// in the menu and for the next start; No leaves the 2009 file and the
// choice; the salary form chosen for the first conversion holds for the
// second. A file with SEB and Paysera debtors cannot be fixed by a format:
// the usual warning, no question.
void formatFix(const Setup& setup) {
  const PaymentFile file(setup.work, L"seb");
  const std::optional<std::string> seb = fixture(setup, L"seb.mokesis");
  if (!seb || !file.write(*seb)) return;
  const std::wstring question = L"SEB nepriima pain.001.001.03 fail\u0173. Formuoti pain.001.001.09 formatu?";
  // Converts and answers the question with `button` (IDYES, IDNO).
  const auto convertAndAnswer = [&](const Program& program, HWND dialog, int button, const std::wstring& screenshot) {
    press(GetDlgItem(dialog, kConvert));
    HWND box = program.waitDialog(kMessageCaption);
    if (!check(box != nullptr, "a question appears")) return;
    checkEqual(text(GetDlgItem(box, kMessageText)), question, "it asks to form the file as pain.001.001.09");
    check(GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO) && !GetDlgItem(box, IDOK), "with the buttons Yes and No");
    if (!screenshot.empty()) {
      RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      Sleep(500);
      check(saveScreenshot(box, screenshot), "screenshot of the question saved");
    }
    press(GetDlgItem(box, button));
    check(waitUntil([&] { return !IsWindow(box); }), "the answer closes it");
  };

  // No: the 2009 file stays as written, the dialog open, the choice as it was.
  setStoredFormat(std::nullopt);
  {
    Program program(setup.exe, file.quoted(), setup.work);
    HWND dialog = openDialog(program);
    if (!dialog) return;
    convertAndAnswer(program, dialog, IDNO, L"");
    check(IsWindow(dialog) && program.running(), "No: the dialog stays open");
    checkFormatItems(program, dialog, kFormat03, "after No");
    check(!storedFormat(), "No stores no format choice");
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    check(program.waitExit() == 0, "the close box ends the program");
  }
  const std::optional<std::string> kept = file.written("No: the 2009 file is written");
  check(kept && namespaceOf(*kept) == "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03", "No leaves the 2009 file");

  // Yes: the 2019 file over it, its confirmation, and the choice made.
  file.removeOutput();
  {
    Program program(setup.exe, file.quoted(), setup.work);
    HWND dialog = openDialog(program, "the dialog opens again");
    if (!dialog) return;
    SendMessageW(dialog, WM_SYSCOMMAND, salaryItem(program, dialog).id, 0);
    convertAndAnswer(program, dialog, IDYES, setup.work + L"\\format-question.bmp");
    HWND box = program.waitDialog(kMessageCaption);
    if (check(box != nullptr, "Yes: the second conversion's box appears")) {
      const std::vector<std::wstring> lines = linesOf(text(GetDlgItem(box, kMessageText)));
      check(lines.size() == 3 && lines[0] + L"\n" + lines[1] == kCreated + file.output &&
                lines[2].starts_with(L"Suformuota kaip atlyginim\u0173 mok\u0117jimai (SALA): "),
            "Yes: the 2019 file is confirmed, formed as salaries");
      checkFormatItems(program, dialog, kFormat09, "after Yes");
      check(storedFormat() == L"pain.001.001.09", "Yes stores pain.001.001.09 as the choice");
      press(GetDlgItem(box, IDOK));
    }
    check(program.waitExit() == 0, "the dialog closes after OK, exit code 0");
  }
  const std::optional<std::string> fixed = file.written("Yes: the file is written again");
  check(fixed && namespaceOf(*fixed) == "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09", "Yes writes a 2019 file");
  check(fixed && fixed->find("<CtgyPurp>") != std::string::npos, "as salaries, as the first conversion was asked");
  if (fixed) writeFile(setup.work + L"\\fixed09.xml", *fixed);  // for the schema check on the Linux side
  checkFormatAtStart(setup, kFormat09, "the next start after Yes");

  // SEB and Paysera: a warning that the bank will refuse it, no question.
  setStoredFormat(std::nullopt);
  const PaymentFile mixed(setup.work, L"seb-paysera");
  const std::optional<std::string> both = fixture(setup, L"seb_paysera.mokesis");
  if (!both || !mixed.write(*both)) return;
  Program program(setup.exe, mixed.quoted(), setup.work);
  HWND dialog = openDialog(program, "the dialog opens with SEB and Paysera");
  if (!dialog) return;
  press(GetDlgItem(dialog, kConvert));
  HWND box = program.waitDialog(kMessageCaption);
  if (check(box != nullptr, "SEB and Paysera: a warning appears")) {
    const std::vector<std::wstring> lines = linesOf(text(GetDlgItem(box, kMessageText)));
    check(lines.size() == 4 && lines[2] == kBankRefuses && lines[3].find(L"atskir\u0105 fail\u0105") != std::wstring::npos,
          "SEB and Paysera: the refusal tells to make a file per bank");
    check(GetDlgItem(box, IDOK) && !GetDlgItem(box, IDYES), "SEB and Paysera: no question");
    press(GetDlgItem(box, IDOK));
  }
  check(IsWindow(dialog) && program.running(), "SEB and Paysera: the dialog stays open");
  checkFormatItems(program, dialog, kFormat03, "SEB and Paysera: the format unchanged");
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  check(program.waitExit() == 0, "exit code 0");
  check(!storedFormat(), "SEB and Paysera: no format choice stored");
}



// Cautions alone: the file is written, and instead of the confirmation a
// warning asks to check what follows before sending it; the dialog stays
// open. A refusal among them: the bank's refusal first, the cautions after.
// pervedra-cli.exe says the same with exit codes 4 and 3.
void convertWithCautions(const Setup& setup, const std::wstring& cli) {
  setStoredFormat(std::nullopt);
  const PaymentFile file(setup.work, L"\u012Fsp\u0117jimai");
  const std::optional<std::string> payments = fixture(setup, L"birzelis.mokesis");
  if (!payments || !file.write(paymentsWithCautions(*payments, false))) return;
  Program program(setup.exe, file.quoted(), setup.work);
  HWND dialog = openDialog(program);
  if (!dialog) return;

  press(GetDlgItem(dialog, kConvert));
  std::vector<std::wstring> lines = answerReview(program, setup.work + L"\\cautions.bmp", "cautions alone");
  if (check(lines.size() == 5, "cautions alone: the confirmation, the request to check and two cautions")) {
    checkEqual(lines[0], L"Sukurtas LITAS-ESIS acc failas", "it says the file was written");
    checkEqual(lines[1], file.output, "with the output path");
    checkEqual(lines[2], kCheckBeforeSending, "and asks to check it before sending it");
    check(lines[3].starts_with(kDuplicate), "the doubled payment, naming the first");
    check(lines[4].starts_with(kLostFields), "the line that lost a field");
  }
  check(IsWindow(dialog) && program.running(), "the dialog stays open");
  file.written("the XML file is written");

  // A refusal as well: it comes first, the cautions after it.
  file.write(paymentsWithCautions(*payments, true));
  press(GetDlgItem(dialog, kConvert));
  lines = answerReview(program, setup.work + L"\\refusals-and-cautions.bmp", "a refusal and cautions");
  if (check(lines.size() == 7, "a refusal and cautions: the confirmation, the refusal, then the cautions")) {
    checkEqual(lines[2], kBankRefuses, "the bank will refuse the file");
    checkEqual(lines[3], kZeroAmount, "the refusal");
    checkEqual(lines[4], kCheckAlso, "then the cautions, under their own line");
    check(lines[5].starts_with(kDuplicate) && lines[6].starts_with(kLostFields), "the two cautions");
  }
  check(IsWindow(dialog) && program.running(), "the dialog stays open again");
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  check(program.waitExit() == 0, "the close box ends the program with exit code 0");

  // The console program: cautions alone end with 4, a refusal with 3.
  file.write(paymentsWithCautions(*payments, false));
  Program cautions(cli, file.quoted(), setup.work);
  check(cautions.waitExit() == 4, "pervedra-cli.exe: cautions alone, exit code 4");
  file.write(paymentsWithCautions(*payments, true));
  Program refusal(cli, L"--check " + file.quoted(), setup.work);
  check(refusal.waitExit() == 3, "pervedra-cli.exe --check: a refusal, exit code 3");
}

// A file that is not a payment file, then a missing one: the second warning,
// the dialog stays with the same path. Alt+F4 ends it.
void notPayment(const Setup& setup) {
  const PaymentFile file(setup.work, L"not payment");
  const std::optional<std::string> bytes = fixture(setup, L"not_payment.mokesis");
  if (!bytes || !file.write(*bytes)) return;

  Program program(setup.exe, file.quoted(), setup.work);
  HWND dialog = openDialog(program);
  if (!dialog) return;
  convertAndExpectWarning(program, dialog, kNotPayment, "a file that is not a payment file");
  check(!file.outputExists(), "no XML file is written");

  const std::wstring missing = setup.work + L"\\nowhere\\missing.mokesis";
  SendMessageW(GetDlgItem(dialog, kPath), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(missing.c_str()));
  convertAndExpectWarning(program, dialog, kNotPayment, "a missing file");

  PostMessageW(GetDlgItem(dialog, kConvert), WM_SYSKEYDOWN, VK_F4, 1 | (KF_ALTDOWN << 16));
  check(program.waitExit() == 0, "Alt+F4 ends the program with exit code 0");
}

HWND fileNameBox(HWND fileDialog) {
  // The Explorer-style dialog names the file in a combo box (cmb13) or, in
  // older templates, an edit field (edt1).
  HWND box = GetDlgItem(fileDialog, cmb13);
  return box ? box : GetDlgItem(fileDialog, edt1);
}

// Browse: the file-open dialog with its title; cancelling keeps the field,
// choosing a file replaces it with the full path.
void browse(const Setup& setup) {
  const std::wstring start = L"keep me.mokesis";
  Program program(setup.exe, L"\"" + start + L"\"", setup.work);
  HWND dialog = openDialog(program);
  if (!dialog) return;

  press(GetDlgItem(dialog, kBrowse));
  HWND files = program.waitDialog(kBrowseTitle);
  if (check(files != nullptr, "browse opens the file-open dialog with its title")) {
    check(GetWindow(files, GW_OWNER) == dialog, "the file-open dialog belongs to the main dialog");
    press(GetDlgItem(files, IDCANCEL));
    check(waitUntil([&] { return !IsWindow(files); }), "Cancel closes it");
    checkEqual(text(GetDlgItem(dialog, kPath)), start, "cancelling keeps the field");
  }

  // A name typed without extension gets "mokesis", in the current folder.
  writeFile(setup.work + L"\\chosen.mokesis", "");
  press(GetDlgItem(dialog, kBrowse));
  files = program.waitDialog(kBrowseTitle);
  if (check(files != nullptr, "browse opens the dialog again")) {
    SendMessageW(fileNameBox(files), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"chosen"));
    press(GetDlgItem(files, IDOK));
    check(waitUntil([&] { return !IsWindow(files); }), "Open closes it");
    checkEqual(text(GetDlgItem(dialog, kPath)), setup.work + L"\\chosen.mokesis",
               "the chosen file's full path replaces the field");
  }
  check(IsWindow(dialog), "the dialog stays open");
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  check(program.waitExit() == 0, "exit code 0");
}

// The report's stack section: the lines after "Stekas: " up to the empty line.
std::vector<std::string> stackLines(const std::string& report) {
  std::vector<std::string> lines;
  size_t at = report.find("Stekas: \r\n");
  if (at == std::string::npos) return lines;
  for (at += 10;;) {
    size_t end = report.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    lines.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The test-only failure build, failing at the routine named by the fourth
// argument: the report in Klaidos.log, the "Klaida" box, exit code 1. With
// CHOOSEFILE the failure comes while a warning box is open: both boxes are
// dialogs of the thread, and both go.
void failure(const Setup& setup, const std::string& failAt, bool longLine) {
  const PaymentFile file(setup.work, L"fails here");
  const std::wstring log = setup.work + L"\\Klaidos.log";
  // ROUTINE or ROUTINE:throw (a C++ exception that nothing catches).
  const std::string routine = failAt.substr(0, failAt.find(':'));
  const bool thrown = failAt.ends_with(":throw");
  const bool nested = routine == "CHOOSEFILE";
  std::optional<std::string> bytes = fixture(setup, nested ? L"not_payment.mokesis" : L"birzelis.mokesis");
  if (!bytes) return;
  // A payment line of 100,000 tabs: its report must come in moments, not
  // after the minutes that a lookup of every field from the 26th took.
  if (longLine) *bytes = bytes->substr(0, bytes->find("\r\n", bytes->find("DOK001"))) + std::string(100000, '\t') + "\r\n";
  if (!file.write(*bytes)) return;
  DeleteFileW(log.c_str());
  SetEnvironmentVariableA("PERVEDRA_FAIL_AT", failAt.c_str());
  Program program(setup.exe, file.quoted(), setup.work);
  SetEnvironmentVariableA("PERVEDRA_FAIL_AT", nullptr);
  HWND dialog = openDialog(program);
  if (!dialog) return;

  HWND warning = nullptr;
  press(GetDlgItem(dialog, kConvert));
  if (nested) {
    warning = program.waitDialog(kMessageCaption);
    check(warning != nullptr, "the warning box is open");
    press(GetDlgItem(dialog, kBrowse));  // the box has no owner: the dialog still answers
  }
  HWND box = program.waitDialog(L"Klaida");
  if (check(box != nullptr, "the \"Klaida\" box appears")) {
    const std::wstring message = text(GetDlgItem(box, kMessageText));
    check(message.starts_with(L"\u012Evyko klaida.\nPrane\u0161kite programuotojams.\nEl.pa\u0161tu: "),
          "it asks to tell the programmers");
    if (nested) check(IsWindow(warning), "the warning box is still open under it");
    press(GetDlgItem(box, IDOK));
  }
  check(program.waitExit() == 1, "exit code 1");
  check(!IsWindow(dialog) && (!warning || !IsWindow(warning)), "no dialog of the program is left");

  std::string report;
  if (!check(readFile(log, report), "Klaidos.log is written in the current folder")) return;
  check(report.find(thrown ? "injected failure in " + routine : "Klaida: BASE/EG_ARG(1) 1081\r\n") != std::string::npos,
        "it names the error");
  check(report.ends_with(std::string(128, '=')), "the report ends with the separator");
  const std::vector<std::string> stack = stackLines(report);
  if (!check(stack.size() >= 3, "the stack lists the routines in progress")) return;
  check(stack.front().starts_with("    " + routine + "("), "the innermost routine is the failing one");
  const std::string pathText = "(\"" + utf8(file.input) + "\")";
  check(stack.back().starts_with("    MAIN(") && stack.back().ends_with(pathText),
        "the last stack line is MAIN with the path argument");
  bool dialogBox = false;
  for (const std::string& line : stack) dialogBox = dialogBox || line.starts_with("    DIALOGBOX(0)");
  check(dialogBox, "the dialog runner shows as DIALOGBOX with line 0");
  if (nested) {
    bool messageBox = false;
    for (const std::string& line : stack) messageBox = messageBox || line.starts_with("    MESSAGEBOX(0)");
    check(messageBox, "the warning box's loop shows as MESSAGEBOX with line 0");
  }
  // The report names no payee, not even the one of the payment in progress
  // (its texts show by their shape alone): the whole file shows as its size.
  // It is sent by e-mail.
  if (!nested) {
    int named = 0;
    for (const char* payee : {"Jonas Jonaitis", "UAB Rytas"}) named += report.find(payee) != std::string::npos;
    check(named == 0, "no payment's data is in the report");
    if (routine == "GRPHDRNODE")
      check(report.find("<payment file: 2 payment lines, ") != std::string::npos, "the payment file shows as its size");
  }
  // Cut, "...", and PMTINFNODE's next argument, the totals, after it.
  if (longLine) check(report.find("..., {1, ") != std::string::npos, "the long line is shown up to the limit");
  if (failures()) std::printf("%s\n", report.substr(0, 8000).c_str());
  if (!nested) {
    check(!file.outputExists(), "no XML file is written");
  }
}

// pervedra-cli.exe converts eight one-payment files in one call, faster than
// the clock moves (on Windows it moves in steps of about 15.6 ms): each file
// still gets a MsgId and a PmtInfId of its own.
void cliStamps(const Setup& setup) {
  const std::optional<std::string> bytes = fixture(setup, L"birzelis.mokesis");
  if (!bytes) return;
  const std::string onePayment = bytes->substr(0, bytes->find("\r\n", bytes->find("DOK001")) + 2);
  std::vector<PaymentFile> files;
  std::wstring arguments;
  for (int i = 1; i <= 8; ++i) {
    const std::wstring name = L"f" + std::to_wstring(i);
    if (!files.emplace_back(setup.work, name).write(onePayment)) return;
    arguments += name + L".mokesis ";
  }
  Program program(setup.exe, arguments, setup.work);
  check(program.waitExit() == 0, "every file converts, exit code 0");
  std::vector<std::string> messages, payments;
  for (const PaymentFile& file : files) {
    std::string xml;
    readFile(file.output, xml);
    for (const std::string& id : valuesOf(xml, "MsgId")) messages.push_back(id);
    for (const std::string& id : valuesOf(xml, "PmtInfId")) payments.push_back(id);
  }
  check(messages.size() == 8 && payments.size() == 8, "each file has one MsgId and one PmtInfId");
  std::sort(messages.begin(), messages.end());
  std::sort(payments.begin(), payments.end());
  check(std::adjacent_find(messages.begin(), messages.end()) == messages.end(), "no two files share a MsgId");
  check(std::adjacent_find(payments.begin(), payments.end()) == payments.end(), "no two files share a PmtInfId");
  for (const std::string& id : messages) std::printf("      MsgId %s\n", id.c_str());
}

// The output's name is a hard link to the payment file itself: converting
// would replace the input, so pervedra-cli.exe refuses, exit code 2.
void cliSameFile(const Setup& setup) {
  const PaymentFile file(setup.work, L"a");
  const std::optional<std::string> bytes = fixture(setup, L"birzelis.mokesis");
  if (!bytes || !file.write(*bytes)) return;
  if (!check(CreateHardLinkW(file.output.c_str(), file.input.c_str(), nullptr), "a.xml is a hard link to a.mokesis"))
    return;
  Program program(setup.exe, L"a.mokesis", setup.work);
  check(program.waitExit() == 2, "refused, exit code 2");
  std::string after;
  check(readFile(file.input, after) && after == *bytes, "the payment file is unchanged");
  BY_HANDLE_FILE_INFORMATION links{};
  HANDLE output = CreateFileW(file.output.c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING, 0, nullptr);
  check(output != INVALID_HANDLE_VALUE && GetFileInformationByHandle(output, &links) && links.nNumberOfLinks == 2,
        "a.xml is still the same file");
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
}

// What pervedra-cli.exe printed and its exit code.
struct CliRun {
  long exitCode = -1;
  std::wstring printed;
};

// Runs pervedra-cli.exe in `folder` with its standard output and error in one
// file (as a pipe or a redirection gets them: UTF-8 bytes).
CliRun runCliIntoFile(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder) {
  const std::wstring printedPath = folder + L"\\printed.txt";
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE printed = CreateFileW(printedPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  CliRun run;
  if (!check(printed != INVALID_HANDLE_VALUE, "a file for what the program prints")) return run;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = printed;
  PROCESS_INFORMATION info{};
  std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
  const bool started =
      CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &info);
  CloseHandle(printed);
  if (!check(started, "pervedra-cli.exe starts")) return run;
  DWORD code = 0;
  if (WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0 && GetExitCodeProcess(info.hProcess, &code))
    run.exitCode = static_cast<long>(code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  std::string bytes;
  readFile(printedPath, bytes);
  std::erase(bytes, '\r');  // the C runtime's text mode ends lines with CR LF
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  run.printed.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), run.printed.data(), length);
  return run;
}

// The same run with a console of this driver's own, which the program
// inherits and writes to as wide text (WriteConsoleW); `printed` is the
// console's screen read back, its rows one after another at their full width
// (a line end shows as the spaces that fill its row).
CliRun runCliInConsole(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder) {
  CliRun run;
  FreeConsole();
  if (!check(AllocConsole(), "a console for pervedra-cli.exe")) return run;
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
  if (check(screen != INVALID_HANDLE_VALUE, "the console's screen opens") &&
      check(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                           &startup, &info),
            "pervedra-cli.exe starts in the console")) {
    DWORD code = 0;
    if (WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0 && GetExitCodeProcess(info.hProcess, &code))
      run.exitCode = static_cast<long>(code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    CONSOLE_SCREEN_BUFFER_INFO shape{};
    if (check(GetConsoleScreenBufferInfo(screen, &shape), "the console's size is read")) {
      std::wstring row(static_cast<std::size_t>(shape.dwSize.X), L' ');
      for (SHORT y = 0; y <= shape.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
        run.printed += row.substr(0, read);
      }
    }
  }
  if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
  FreeConsole();
  return run;
}

// Whether `printed` holds a control character other than a line feed.
bool holdsRawControl(const std::wstring& printed) {
  return std::any_of(printed.begin(), printed.end(),
                     [](wchar_t c) { return (c < 0x20 && c != L'\n') || (c >= 0x7F && c <= 0x9F); });
}

// pervedra-cli.exe: a file name holding an escape sequence, a line feed that
// would forge a finding line, a tab and a C1 CSI is printed escaped, through
// a redirection and through a console alike; "--" ends the options, so a file
// named like one converts.
void cliControlNames(const Setup& setup) {
  const std::wstring name = L"a\x1b[2J\nFILE:7:5: forged\t\x9b.mokesis";
  const std::wstring shown = setup.work + L"\\a\\x1b[2J\\nFILE:7:5: forged\\t\\u009b.mokesis: " + kNotPayment;
  const std::wstring argument = L"\"" + setup.work + L"\\" + name + L"\"";
  const CliRun redirected = runCliIntoFile(setup.exe, argument, setup.work);
  check(redirected.exitCode == 2, "redirected: no such payment file, exit code 2");
  checkEqual(redirected.printed, shown + L"\n", "redirected: the name escaped, on one line");
  check(!holdsRawControl(redirected.printed), "redirected: no raw control byte");
  check((L"\n" + redirected.printed).find(L"\nFILE:") == std::wstring::npos, "redirected: no forged line");

  const CliRun console = runCliInConsole(setup.exe, argument, setup.work);
  check(console.exitCode == 2, "console: exit code 2");
  // A raw line feed would have ended the row after the ESC: the text would
  // not stand in one piece.
  check(console.printed.find(shown) != std::wstring::npos, "console: the name escaped, in one piece: " + utf8(console.printed));
  check(!holdsRawControl(console.printed), "console: no raw control character");

  const std::optional<std::string> payments = fixture(setup, L"birzelis.mokesis");
  if (!payments) return;
  const PaymentFile dashed(setup.work, L"--format=09");
  if (!dashed.write(*payments)) return;
  const CliRun converted = runCliIntoFile(setup.exe, L"--format=09 -- --format=09.mokesis", setup.work);
  check(converted.exitCode == 0, "-- then a file named --format=09.mokesis: converted, exit code 0");
  if (const std::optional<std::string> xml = dashed.written("--format=09.xml is written"))
    check(xml->find("urn:iso:std:iso:20022:tech:xsd:pain.001.001.09") != std::string::npos, "in the format chosen before --");
}

// The dialog template as the table describes it, encoded as a classic
// DLGTEMPLATE: what the resource compiler must have produced.
std::string expectedTemplate() {
  std::string bytes;
  auto word = [&](unsigned value) { bytes.append({static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}); };
  auto dword = [&](DWORD value) { word(value & 0xFFFF), word(value >> 16); };
  auto string = [&](std::wstring_view text) {
    for (wchar_t c : text) word(c);
    word(0);
  };
  auto align = [&] { bytes.resize((bytes.size() + 3) & ~size_t{3}, '\0'); };
  dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_FIXEDSYS);
  dword(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE);
  word(4);
  for (unsigned v : {0, 0, 281, 56}) word(v);
  word(0), word(0), string(L"");  // no menu, the default class, no caption
  word(14), string(L"Arial");
  struct Item {
    DWORD style, exStyle;
    unsigned x, y, cx, cy, id, atom;
    std::wstring text;
  };
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const Item items[] = {
      {child | SS_LEFT | WS_GROUP, WS_EX_NOPARENTNOTIFY, 60, 7, 133, 9, kLabel, 0x82, L"LITAS-ESIS mokesis failas:"},
      {child | BS_DEFPUSHBUTTON | WS_TABSTOP, WS_EX_NOPARENTNOTIFY, 267, 21, 12, 12, kBrowse, 0x80, L"..."},
      {child | ES_LEFT | WS_TABSTOP, WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, 60, 20, 204, 12, kPath, 0x81, L""},
      {child | BS_PUSHBUTTON | WS_TABSTOP, WS_EX_NOPARENTNOTIFY, 103, 37, 135, 14, kConvert, 0x80,
       L"Formuoti SEPA ISO XML fail\u0105"},
  };
  for (const Item& item : items) {
    align();
    dword(item.style), dword(item.exStyle);
    for (unsigned v : {item.x, item.y, item.cx, item.cy, item.id}) word(v);
    word(0xFFFF), word(item.atom), string(item.text), word(0);
  }
  return bytes;
}

std::string_view resourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  return {static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

// The colour of the pixel (x, y) of a bitmap, counted from the top left, as
// 0xRRGGBB; ~0u when the bitmap cannot be read.
unsigned pixelOf(HBITMAP bitmap, int x, int y) {
  BITMAP shape{};
  if (!GetObjectW(bitmap, sizeof shape, &shape) || x >= shape.bmWidth || y >= shape.bmHeight) return ~0u;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shape.bmWidth;
  info.bmiHeader.biHeight = -shape.bmHeight;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned> pixels(static_cast<std::size_t>(shape.bmWidth) * shape.bmHeight);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, shape.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != shape.bmHeight) return ~0u;
  return pixels[static_cast<std::size_t>(y) * shape.bmWidth + x] & 0xFFFFFF;
}

// The pictures as Windows decodes them, not just their headers: the logo's
// run-length encoded pixels and every PNG image of the icon at its own size.
void pictures(HMODULE module) {
  HBITMAP logo = static_cast<HBITMAP>(LoadImageW(module, L"LOGOIMG", IMAGE_BITMAP, 0, 0, 0));
  if (check(logo != nullptr, "LOGOIMG loads as a bitmap")) {
    struct Spot {
      int x, y;
      unsigned rgb;
      const char* what;
    };
    const Spot spots[] = {
        {0, 0, 0xF0F0F0, "a corner in the dialog's face colour"},
        {127, 127, 0xF0F0F0, "the opposite corner too"},
        {64, 20, 0x3C5AB4, "the tile's light top"},
        {60, 100, 0x003399, "the tile's blue"},
        {62, 64, 0xFFCC00, "the yellow arrow"},
        {30, 40, 0xFFFFFF, "the payment file's paper"},
        {90, 51, 0x6E788C, "a row of the XML file"},
    };
    for (const Spot& spot : spots)
      check(pixelOf(logo, spot.x, spot.y) == spot.rgb, std::string("the logo shows ") + spot.what);
    DeleteObject(logo);
  }
  // At every size, the pixel at 56, 96 of the 128-unit picture lies well
  // inside the tile's blue, below the arrow and between the two files.
  for (int size : {128, 48, 32, 24, 16}) {
    const std::string name = "IKONA at " + std::to_string(size) + " px";
    HICON icon = static_cast<HICON>(LoadImageW(module, L"IKONA", IMAGE_ICON, size, size, 0));
    if (!check(icon != nullptr, name + " loads")) continue;
    ICONINFO parts{};
    if (check(GetIconInfo(icon, &parts) && parts.hbmColor != nullptr, name + " has colours")) {
      BITMAP shape{};
      GetObjectW(parts.hbmColor, sizeof shape, &shape);
      check(shape.bmWidth == size && shape.bmHeight == size, name + " is its own image");
      check(pixelOf(parts.hbmColor, (56 * size + 127) / 128, (96 * size + 127) / 128) == 0x003399,
            name + " shows the tile's blue");
    }
    if (parts.hbmColor) DeleteObject(parts.hbmColor);
    if (parts.hbmMask) DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
}

// The resources inside the .exe: dialog 777, LOGOIMG, IKONA, no manifest.
void resources(const Setup& setup) {
  HMODULE module = LoadLibraryExW(setup.exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!check(module != nullptr, "the .exe loads as data")) return;

  const std::string_view dialog = resourceBytes(module, MAKEINTRESOURCEW(777), MAKEINTRESOURCEW(5));
  const std::string expected = expectedTemplate();
  check(dialog.size() >= expected.size() && dialog.substr(0, expected.size()) == expected,
        "dialog 777 is the classic template with the four controls");

  const std::string_view logo = resourceBytes(module, L"LOGOIMG", MAKEINTRESOURCEW(2));
  BITMAPINFOHEADER header{};
  if (check(logo.size() >= sizeof header, "the bitmap LOGOIMG exists")) {
    std::memcpy(&header, logo.data(), sizeof header);
    check(header.biWidth == 128 && header.biHeight == 128 && header.biBitCount == 4 &&
              (header.biClrUsed == 16 || header.biClrUsed == 0),
          "LOGOIMG is 128 x 128 with 16 colours");
  }

  // GRPICONDIR: reserved, type, count, then 14-byte entries whose first byte
  // is the width and whose last word is the id of the RT_ICON image.
  const std::string_view group = resourceBytes(module, L"IKONA", MAKEINTRESOURCEW(14));
  if (check(group.size() >= 6, "the icon group IKONA exists")) {
    const auto* raw = reinterpret_cast<const unsigned char*>(group.data());
    const unsigned count = raw[4] | raw[5] << 8;
    std::vector<unsigned> sizes;
    bool imagesPresent = true;
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
      const unsigned char* entry = raw + 6 + 14 * i;
      sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
      imagesPresent = imagesPresent && !resourceBytes(module, MAKEINTRESOURCEW(entry[12] | entry[13] << 8),
                                                      MAKEINTRESOURCEW(3)).empty();
    }
    check(sizes == std::vector<unsigned>{128, 48, 32, 24, 16}, "IKONA holds 128, 48, 32, 24 and 16 px images");
    check(imagesPresent, "every image of IKONA is present");
  }

  bool manifest = false;
  EnumResourceNamesW(
      module, MAKEINTRESOURCEW(24), [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR found) -> BOOL {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&manifest));
  check(!manifest, "no application manifest");
  pictures(module);
  FreeLibrary(module);
}

// pervedra-cli.exe with the names only Windows has: an argument holding a
// lone surrogate is a file that is not there (exit code 2), not a run-time
// error (exit code 1, a report); a name with trailing dots or spaces names
// the file without them, so it gives that file's output, and an .xml name so
// written is refused; a temporary file left by a process that is gone is
// removed by the conversion, one of a process that runs is not.
void cliNames(const Setup& setup) {
  const std::optional<std::string> payments = fixture(setup, L"birzelis.mokesis");
  if (!payments) return;
  const std::string& bytes = *payments;
  const std::wstring log = setup.work + L"\\Klaidos.log";
  DeleteFileW(log.c_str());

  std::wstring surrogate = L"a";
  surrogate += wchar_t(0xD800);
  surrogate += L"b.mokesis";
  {
    Program program(setup.exe, L"\"" + surrogate + L"\"", setup.work);
    check(program.waitExit() == 2, "a name with a lone surrogate: not there, exit code 2");
  }
  check(GetFileAttributesW(log.c_str()) == INVALID_FILE_ATTRIBUTES, "no failure report");

  writeFile(setup.work + L"\\q.mokesis", bytes);
  for (const wchar_t* given : {L"q.mokesis.", L"\"q.mokesis \"", L"\"q.mokesis. .\""}) {
    DeleteFileW((setup.work + L"\\q.xml").c_str());
    Program program(setup.exe, given, setup.work);
    check(program.waitExit() == 0, "a name with trailing dots or spaces converts");
    check(GetFileAttributesW((setup.work + L"\\q.xml").c_str()) != INVALID_FILE_ATTRIBUTES, "into q.xml");
    check(GetFileAttributesW((setup.work + L"\\q.mokesis.xml").c_str()) == INVALID_FILE_ATTRIBUTES,
          "not into q.mokesis.xml");
  }

  writeFile(setup.work + L"\\p2.xml", bytes);
  for (const wchar_t* given : {L"p2.xml.", L"\"p2.xml \""}) {
    Program program(setup.exe, given, setup.work);
    check(program.waitExit() == 2, "an .xml name with a trailing dot or space is refused, exit code 2");
  }
  std::string after;
  check(readFile(setup.work + L"\\p2.xml", after) && after == bytes, "p2.xml is unchanged");
  check(GetFileAttributesW((setup.work + L"\\p2.xml.xml").c_str()) == INVALID_FILE_ATTRIBUTES,
        "no p2.xml.xml is written");

  // No process has the id 0xFFFFFFF0; this driver runs. The names are an
  // older build's, whose writer cannot be asked after: the stale one is two
  // days old, the live one new.
  const std::wstring stale = setup.work + L"\\~pervedra-4294967280-1.tmp";
  const std::wstring live = setup.work + L"\\~pervedra-" + std::to_wstring(GetCurrentProcessId()) + L"-1.tmp";
  writeFile(stale, "stale payments");
  writeFile(live, "payments being written");
  {
    HANDLE file = CreateFileW(stale.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    ticks.QuadPart -= 2ULL * 24 * 3600 * 10000000;  // 100 ns ticks
    const FILETIME before{ticks.LowPart, ticks.HighPart};
    check(file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &before), "the stale file is made old");
    CloseHandle(file);
  }
  {
    Program program(setup.exe, L"q.mokesis", setup.work);
    check(program.waitExit() == 0, "the conversion beside temporary files");
  }
  check(GetFileAttributesW(stale.c_str()) == INVALID_FILE_ATTRIBUTES, "a stale temporary file is removed");
  check(GetFileAttributesW(live.c_str()) != INVALID_FILE_ATTRIBUTES, "a live process's temporary file is kept");
  DeleteFileW(live.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: pervedra_wine_test SCENARIO PERVEDRA_EXE FIXTURES_DIR WORK_DIR [ROUTINE [long-line]]\n", stderr);
    return 2;
  }
  const std::string scenario = argv[1];
  const Setup setup{windowsPath(argv[2]), windowsPath(argv[3]), windowsPath(argv[4])};
  makeFolders(setup.work);

  return runScenario(scenario, {
      {"resources", [&] { resources(setup); }},
      {"start-empty", [&] { startEmpty(setup); }},
      {"convert", [&] { convertFile(setup, L"Mok\u0117jimai su tarpais"); }},
      {"convert-cyrillic", [&] { convertFile(setup, L"\u041F\u043B\u0430\u0442\u0435\u0436\u0438"); }},
      {"not-payment", [&] { notPayment(setup); }},
      {"convert-findings", [&] { convertWithFindings(setup); }},
      {"convert-cautions", [&] { convertWithCautions(setup, argc > 5 ? windowsPath(argv[5]) : L""); }},
      {"browse", [&] { browse(setup); }},
      {"format", [&] { formatChoice(setup); }},
      {"format-fix", [&] { formatFix(setup); }},
      {"salary", [&] { salaryForm(setup); }},
      {"failure", [&] { failure(setup, argc > 5 ? argv[5] : "MOKESIS2SEPA", argc > 6 && argv[6] == std::string("long-line")); }},
      {"cli-stamps", [&] { cliStamps(setup); }},
      {"cli-same-file", [&] { cliSameFile(setup); }},
      {"cli-names", [&] { cliNames(setup); }},
      {"cli-control-names", [&] { cliControlNames(setup); }},
  });
}
