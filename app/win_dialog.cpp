#include "app/win_dialog.h"

#include <commdlg.h>

#include <filesystem>

#include "app/about.h"
#include "app/win_command_line.h"
#include "convert/format_choice.h"
#include "convert/mokesis2sepa.h"
#include "errors/frame.h"
#include "platform/system.h"
#include "resources/resource_ids.h"

namespace pervedra {
namespace {

// Large enough for any path the file-open dialog can return.
constexpr DWORD kFileNameCapacity = 65536;

std::wstring controlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)), L'\0');
  // GetWindowTextW writes the terminating zero too: the string's own slot.
  if (!text.empty()) text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()) + 1)));
  return text;
}

// The system's file-open dialog on payment files, opened over `owner`, in the
// current folder, which it leaves unchanged. Returns the chosen path, or an
// empty text when the user cancelled or the dialog failed.
std::wstring CHOOSEFILE(HWND owner, Here here = Here::current()) {
  std::wstring folder, chosen;
  const void* ownerHandle = owner;
  const Wide shownFolder{&folder}, shownChosen{&chosen};
  Frame frame(here, "CHOOSEFILE", {ownerHandle}, {shownFolder, shownChosen});

  folder.resize(MAX_PATH);
  DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
  if (length >= folder.size()) {
    folder.resize(length);
    length = GetCurrentDirectoryW(length, folder.data());
  }
  folder.resize(length < folder.size() ? length : 0);

  std::wstring buffer(kFileNameCapacity, L'\0');
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  // Pairs of description and pattern. The second description names the
  // mokesis pattern although the filter shows every file.
  request.lpstrFilter = L"LITAS-ESIS (*.mokesis)\0*.mokesis\0Visi failai(*.mokesis)\0*.*\0";
  request.nFilterIndex = 1;
  request.lpstrFile = buffer.data();
  request.nMaxFile = kFileNameCapacity;
  request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  request.lpstrTitle = L"LITAS-ESIS \u012F SEPA failas";
  request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  request.lpstrDefExt = L"mokesis";
  // The common dialog runs its own modal loop, through which DIALOGFUNC is
  // called back: a library frame in reports.
  Frame dialogFrame(Frame::Library{}, "GETOPENFILENAME");
  if (GetOpenFileNameW(&request)) chosen.assign(buffer.c_str());
  return chosen;
}

// The system menu command of the format at `index` in messageFormats().
UINT formatCommand(std::size_t index) { return IDM_FORMAT_FIRST + 0x10 * static_cast<UINT>(index); }

// The format whose system menu command is `command`, or null.
const MessageFormat* formatOfCommand(WPARAM command) {
  const auto formats = messageFormats();
  for (std::size_t i = 0; i < formats.size(); ++i)
    if ((command & 0xFFF0) == formatCommand(i)) return formats[i];
  return nullptr;
}

// The format of the next conversion, kept with the dialog window.
const MessageFormat& chosenFormat(HWND dialog) {
  const auto* format = reinterpret_cast<const MessageFormat*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return format ? *format : kPain001v03;
}

// Puts the radio bullet on `format`'s item of the system menu.
void checkFormatItem(HWND dialog, const MessageFormat& format) {
  const auto formats = messageFormats();
  for (std::size_t i = 0; i < formats.size(); ++i)
    if (formats[i] == &format)
      CheckMenuRadioItem(GetSystemMenu(dialog, FALSE), formatCommand(0), formatCommand(formats.size() - 1),
                         formatCommand(i), MF_BYCOMMAND);
}

// The dialog's additions to its system menu (the window menu under the
// caption icon, Alt+Space): after a separator, one radio item per message
// format, `chosen` checked. Dialog 777 itself has no menu.
void buildSystemMenu(HWND dialog, const MessageFormat& chosen) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  const auto formats = messageFormats();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const std::wstring label(formats[i]->label.begin(), formats[i]->label.end());  // ASCII
    AppendMenuW(menu, MF_STRING, formatCommand(i), label.c_str());
  }
  checkFormatItem(dialog, chosen);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_SALARY, L"Atlyginim\u0173 mok\u0117jimai (SALA)");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_ABOUT, L"Apie Pervedra\u2026");
}

// The salary form is chosen for one file: its check mark in the system menu
// is the choice, never stored, so that a new start converts as usual.
PaymentForm chosenForm(HWND dialog) {
  const UINT state = GetMenuState(GetSystemMenu(dialog, FALSE), IDM_SALARY, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) ? PaymentForm::Salary : PaymentForm::Ordinary;
}
void chooseForm(HWND dialog, PaymentForm form) {
  CheckMenuItem(GetSystemMenu(dialog, FALSE), IDM_SALARY,
                MF_BYCOMMAND | (form == PaymentForm::Salary ? MF_CHECKED : MF_UNCHECKED));
}

// The user picked `format` in the system menu: it becomes the format of the
// next conversion and, only when it changed, is remembered for the next start.
void chooseFormat(HWND dialog, const MessageFormat& format) {
  if (&format == &chosenFormat(dialog)) return;
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&format));
  checkFormatItem(dialog, format);
  storeMessageFormat(format);  // a failed store still leaves the choice for this run
}

}  // namespace

INT_PTR DIALOGFUNC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Here here) {
  const void* dialogHandle = dialog;
  const unsigned notification = HIWORD(wParam), id = LOWORD(wParam);
  std::filesystem::path path;
  // The notification code and the control id are arguments of commands only.
  Frame frame = message == WM_COMMAND
                    ? Frame(here, "DIALOGFUNC", {dialogHandle, message, wParam, lParam, notification, id}, {path})
                    : Frame(here, "DIALOGFUNC", {dialogHandle, message, wParam, lParam}, {path});

  switch (message) {
    case WM_INITDIALOG: {
      const auto* start = reinterpret_cast<const DialogStart*>(lParam);
      // The logo stands left of the controls; a zero size lets the control
      // take the bitmap's own. SS_BITMAP loads "LOGOIMG" from the module.
      CreateWindowExW(0, L"STATIC", L"LOGOIMG", WS_CHILD | WS_VISIBLE | SS_BITMAP, 15, 15, 0, 0, dialog, nullptr,
                      GetModuleHandleW(nullptr), nullptr);
      // The dialog is still hidden here: the template's caption never shows.
      SetWindowTextW(dialog, L"Pervedra");
      if (start && start->path) SetDlgItemTextW(dialog, IDC_PATH, start->path->c_str());
      SetFocus(GetDlgItem(dialog, IDC_CONVERT));
      const MessageFormat& stored = storedMessageFormat();
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&stored));
      buildSystemMenu(dialog, stored);
      break;
    }
    case WM_SYSCOMMAND:
      // The system's own commands (move, close) go on to the dialog manager.
      if (const MessageFormat* format = formatOfCommand(wParam)) chooseFormat(dialog, *format);
      if ((wParam & 0xFFF0) == IDM_SALARY)
        chooseForm(dialog, chosenForm(dialog) == PaymentForm::Salary ? PaymentForm::Ordinary : PaymentForm::Salary);
      if ((wParam & 0xFFF0) == IDM_ABOUT)
        currentSystem().showMessage(aboutCaption(), aboutText(chosenFormat(dialog)), MessageIcon::Information);
      break;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      break;
    case WM_COMMAND:
      // No control window: a menu accelerator, or a key that the dialog
      // manager turned into a command, such as Esc (IDCANCEL). Ignored, so
      // Esc does not close the dialog.
      if (lParam == 0) break;
      if (id == IDC_CONVERT) {
        // The path stays UTF-16 from the field to the file system.
        path = controlText(dialog, IDC_PATH);
        const PaymentForm form = chosenForm(dialog);
        Conversion conversion = MOKESIS2SEPA(path, chosenFormat(dialog), nullptr, form);
        // Asked about a bank that does not take the format, the user took
        // the one every debtor bank takes: chosen as in the menu, then the
        // file formed again in it, in the same form.
        if (const MessageFormat* instead = conversion.takenInstead) {
          chooseFormat(dialog, *instead);
          conversion = MOKESIS2SEPA(path, *instead, nullptr, form);
        }
        // A written file clears the salary form, so that the next file (a
        // supplier's) never goes to the bank as salaries by mistake.
        if (conversion.written) chooseForm(dialog, PaymentForm::Ordinary);
        if (conversion.confirmed) EndDialog(dialog, 0);
      } else if (id == IDC_BROWSE) {
        const std::wstring chosen = CHOOSEFILE(dialog);
        if (!chosen.empty()) SetDlgItemTextW(dialog, IDC_PATH, chosen.c_str());
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return DIALOGFUNC(dialog, message, wParam, lParam);
}

}  // namespace pervedra
