#pragma once
// A small remote control for pervedra.exe, run under Wine: starts the program,
// finds its windows, reads control texts, presses buttons, waits for the end.
// Everything goes through posted or marshalled messages, as a user's clicks
// would: the driver never shares memory with the program.

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace driver {

// Counts failed checks; the test program's exit code is 1 when any failed.
bool check(bool ok, std::string_view what);
bool checkEqual(const std::wstring& actual, const std::wstring& expected, std::string_view what);
int failures();
std::string utf8(std::wstring_view text);

// A Windows path for a path given by CMake on the Linux side (Z: is "/").
std::wstring windowsPath(std::string_view path);

// One item of a menu as the user sees it.
struct MenuItem {
  UINT id = 0;
  std::wstring text;
  bool separator = false;
  bool radio = false;  // drawn with a radio bullet when checked
  bool checked = false;
};

// A started program; ended by force if still running when this goes.
class Program {
 public:
  // Starts `exe` with `arguments` (appended to the quoted program path as
  // given) in `folder`. Check running() afterwards.
  Program(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder);
  // Takes over a process that something else started (the shell, say).
  Program(HANDLE process, const std::wstring& folder);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool running() const;
  DWORD processId() const { return info_.dwProcessId; }
  // The exit code once the process has ended within `timeoutMs`, or -1.
  long waitExit(DWORD timeoutMs = 20000);

  // The visible dialog box (class "#32770") of the program with this caption,
  // waiting up to `timeoutMs` for it; null when none appeared.
  HWND waitDialog(std::wstring_view caption, DWORD timeoutMs = 20000) const;
  // Whether such a dialog is open now.
  HWND findDialog(std::wstring_view caption) const;
  // A visible top-level window of the program with this class name (such as
  // "#32768", an open menu), or null.
  HWND findWindow(std::wstring_view className) const;
  // The program's first visible dialog box, whatever its caption.
  HWND waitFirstDialog(DWORD timeoutMs = 20000) const;
  // Prints the program's top-level windows (class, caption, visibility), to
  // tell why a wait failed.
  void printWindows() const;
  // The items of the system menu (the window menu, Alt+Space) of the
  // program's window `window`, in order; read inside the program by the
  // menu probe (menu_probe.cpp), as Wine lets no other process read a menu.
  std::vector<struct MenuItem> systemMenuItems(HWND window) const;

 private:
  PROCESS_INFORMATION info_{};
  std::wstring folder_;
};

// The text of a window, read with WM_GETTEXT (works across processes for
// every control, the edit field included).
std::wstring text(HWND window);
// The class name of a window.
std::wstring className(HWND window);
// The window holding the keyboard focus in `window`'s thread.
HWND focusOf(HWND window);
// Presses a push button as a click does: posted, so that a modal loop the
// click opens does not block the driver.
void press(HWND button);
// Waits until `condition` holds or `timeoutMs` passed; returns its last value.
template <class Condition>
bool waitUntil(Condition condition, DWORD timeoutMs = 20000) {
  for (DWORD waited = 0;; waited += 25) {
    if (condition()) return true;
    if (waited >= timeoutMs) return false;
    Sleep(25);
  }
}

// What became of a program run in a job object with every process it starts
// (an uninstaller returns at once, having started a copy of itself from
// %TEMP% that can delete the original).
struct JobOutcome {
  bool started = false;
  DWORD exitCode = 1;   // of the program started
  DWORD processes = 0;  // every process the job held
  bool ended = false;   // all of them ended within two minutes
};
// Runs `command` in `folder` (the test's own when empty) in a job object and
// waits for every process of the job.
JobOutcome runInJob(std::wstring command, const std::wstring& folder = {});

// Saves what the screen shows of `window`'s client area as a 24-bit BMP file.
bool saveScreenshot(HWND window, const std::wstring& path);

// Makes `folder` and any missing folder above it.
void makeFolders(const std::wstring& folder);

// Runs the scenario called `name`; the test program's exit code: 0 when
// every check held, 1 when one failed, 2 for a name not in the list.
using Scenario = std::pair<std::string_view, std::function<void()>>;
int runScenario(std::string_view name, std::initializer_list<Scenario> scenarios);

// The static that holds a message box's text.
constexpr int kMessageText = 0xFFFF;
// Where the programs keep the user's settings, under HKEY_CURRENT_USER.
constexpr const wchar_t* kSettingsKey = L"Software\\Pervedra";
// Sets a text value, making the key when missing (name empty: the default).
void setText(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& data);

// Whole-file reading and writing for fixtures and outputs.
bool readFile(const std::wstring& path, std::string& bytes);
bool writeFile(const std::wstring& path, std::string_view bytes);

}  // namespace driver
