/*
 * Starts Windows programs, works their windows from outside and prints the result of each check,
 * for test scenarios to build on. A Program holds the process handle, and its find and wait
 * methods go through the top-level windows and pick those of that process. Messages that need an
 * answer are sent with a limit of 5 seconds, so a hung program cannot hold up the driver for good.
 * Failed checks add to one counter, which runScenario turns into the exit code.
 */
#include "driver.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace driver {
namespace {

// Never reset, so failures() covers the whole run and not just the latest step.
int gFailures = 0;

// Handed to matchDialog through the LPARAM of EnumWindows. EnumWindows returns only when the
// enumeration is over, so a local Search and a view of the caller's caption live long enough.
struct Search {
  DWORD processId;
  std::wstring_view caption;
  bool anyCaption = false;
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration, and EnumWindows then returns FALSE too, so callers look at
// found and not at its result. "#32770" is the system's class for dialogs, message boxes included.
// The caption is compared last because text() sends a message and may wait for its answer.
BOOL CALLBACK matchDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window) && className(window) == L"#32770" &&
      (search->anyCaption || text(window) == search->caption)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Flushed at once so that the lines so far survive if the driver is killed. The result is passed
// back for callers that cannot go on after a failure.
bool check(bool ok, std::string_view what) {
  std::printf("%s: %.*s\n", ok ? "ok  " : "FAIL", static_cast<int>(what.size()), what.data());
  std::fflush(stdout);
  if (!ok) ++gFailures;
  return ok;
}

bool checkEqual(const std::wstring& actual, const std::wstring& expected, std::string_view what) {
  bool ok = check(actual == expected, what);
  if (!ok) std::printf("      got \"%s\", expected \"%s\"\n", utf8(actual).c_str(), utf8(expected).c_str());
  return ok;
}

int failures() { return gFailures; }

// The first call measures, the second fills. Empty text returns early because WideCharToMultiByte
// treats a length of 0 as an error.
std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
  return result;
}

// Wine shows the Unix root as drive Z:, so "/tmp/a" becomes "Z:\tmp\a"; a relative path gets no
// drive. Each byte becomes one UTF-16 unit, which is right for ASCII paths.
std::wstring windowsPath(std::string_view path) {
  std::wstring result = path.starts_with('/') ? L"Z:" : L"";
  for (char c : path) result.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return result;
}

Program::Program(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder)
    : folder_(folder) {
  // The quotes keep a path with spaces in one argument. CreateProcessW may write into the command
  // line, so it needs this string of its own.
  std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &info_)) {
    std::printf("cannot start %s: error %lu\n", utf8(exe).c_str(), GetLastError());
    // A program that did not start has a null process handle: running() is then false and waitExit
    // gives -1.
    info_ = {};
  }
}

// Takes over the handle, which the destructor closes. It needs the rights to query, wait for and
// terminate the process.
Program::Program(HANDLE process, const std::wstring& folder) : folder_(folder) {
  info_.hProcess = process;
  info_.dwProcessId = process ? GetProcessId(process) : 0;
}

// A program still running is ended, so a scenario that gave up leaves none behind.
// TerminateProcess only starts the ending, hence the wait after it.
Program::~Program() {
  if (!info_.hProcess) return;
  if (running()) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  if (info_.hThread) CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Program::running() const {
  // A wait of 0 ms just asks for the state. The exit code would not do, as 259 means both "still
  // active" and a real exit with 259.
  return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

// Gives -1 when there is no process or the time runs out, so an exit code of 0xFFFFFFFF cannot be
// told from these.
long Program::waitExit(DWORD timeoutMs) {
  if (!info_.hProcess || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<long>(code);
}

// The first visible window of the class wins. The lambda captures nothing, as it must to serve as
// a callback, so its state travels in the LPARAM.
HWND Program::findWindow(std::wstring_view wanted) const {
  struct Search {
    DWORD processId;
    std::wstring_view className;
    HWND found = nullptr;
  } search{info_.dwProcessId, wanted};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->processId || !IsWindowVisible(window) || className(window) != s->className) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Program::findDialog(std::wstring_view caption) const {
  Search search{info_.dwProcessId, caption};
  EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Program::printWindows() const {
  struct Listing {
    DWORD processId;
  } listing{info_.dwProcessId};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == reinterpret_cast<Listing*>(parameter)->processId) {
          std::printf("      window %s \"%s\"%s\n", utf8(className(window)).c_str(), utf8(text(window)).c_str(),
                      IsWindowVisible(window) ? "" : " (hidden)");
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&listing));
}

// Reads the menu from inside the program: the hook brings the probe DLL into the window's thread,
// a message sets it off, and its answer comes back as a file in folder_. An empty result means a
// failed check or no readable line.
std::vector<MenuItem> Program::systemMenuItems(HWND window) const {
  std::vector<MenuItem> items;
  // Beside the driver's own .exe, where the loader looks first.
  static HMODULE probe = LoadLibraryW(L"menu_probe.dll");
  // Through void*: GCC warns of a cast between unlike function types.
  const auto hook =
      probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(probe, "menuProbeHook"))) : nullptr;
  if (!check(hook != nullptr, "the menu probe loads")) return items;
  const std::wstring result = folder_ + L"\\menu-probe.txt";
  // An answer left from an earlier call must not be taken for this one.
  DeleteFileW(result.c_str());
  HHOOK installed = SetWindowsHookExW(WH_CALLWNDPROC, hook, probe, GetWindowThreadProcessId(window, nullptr));
  if (!check(installed != nullptr, "the menu probe hooks into the program")) return items;
  DWORD_PTR answer = 0;
  // Sent and not posted, because a WH_CALLWNDPROC hook sees only sent messages. The hook stays in
  // place until the call returns.
  SendMessageTimeoutW(window, RegisterWindowMessageW(L"PervedraMenuProbe"), 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  UnhookWindowsHookEx(installed);

  std::string bytes;
  if (!check(readFile(result, bytes), "the menu probe answers")) return items;
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find(L'\n', at), tab = text.find(L'\t', at);
    // A line is "id type state", a tab and the text: "5 512 8", tab, "XML" gives id 5, a radio
    // item, checked. A line without its tab or line end stops the reading, and the items before it
    // are kept.
    if (end == std::wstring::npos || tab == std::wstring::npos || tab > end) break;
    unsigned id = 0, type = 0, state = 0;
    swscanf(text.substr(at, tab - at).c_str(), L"%u %u %u", &id, &type, &state);
    MenuItem item;
    item.id = id;
    item.text = text.substr(tab + 1, end - tab - 1);
    item.separator = (type & MFT_SEPARATOR) != 0;
    item.radio = (type & MFT_RADIOCHECK) != 0;
    item.checked = (state & MFS_CHECKED) != 0;
    items.push_back(item);
    at = end + 1;
  }
  return items;
}

HWND Program::waitFirstDialog(DWORD timeoutMs) const {
  Search search{info_.dwProcessId, L"", true};
  // The comma drops the result of EnumWindows, and search.found decides. A program that has ended
  // stops the wait early.
  waitUntil([&] { return EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search)), search.found || !running(); },
            timeoutMs);
  return search.found;
}

// Like waitFirstDialog it gives up once the program has ended. The list of windows then shows what
// stood there instead, such as an error box with another caption.
HWND Program::waitDialog(std::wstring_view caption, DWORD timeoutMs) const {
  HWND found = nullptr;
  waitUntil([&] { return (found = findDialog(caption)) != nullptr || !running(); }, timeoutMs);
  if (!found) {
    std::printf("      no dialog \"%s\"; the program's windows:\n", utf8(caption).c_str());
    printWindows();
  }
  return found;
}

std::wstring text(HWND window) {
  wchar_t buffer[4096];
  DWORD_PTR length = 0;
  // WM_GETTEXT is sent directly because GetWindowText does not fetch the text of a control in
  // another process. Text beyond 4095 characters is cut off.
  if (!SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                           5000, &length)) {
    return L"<no answer>";
  }
  return std::wstring(buffer, length);
}

std::wstring className(HWND window) {
  wchar_t buffer[256];
  int length = GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
  return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

// GetFocus knows only the calling thread's focus, so the window's own thread is asked. Null means
// that the query failed or nothing there has the focus.
HWND focusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// Posted, so that the driver goes on at once: a sent click that opens a modal dialog would return
// only after the dialog closed.
void press(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// Runs the command in a job object, which counts the processes it starts as well. The command is
// taken by value because CreateProcessW may write into it.
JobOutcome runInJob(std::wstring command, const std::wstring& folder) {
  JobOutcome outcome;
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  outcome.started = job && CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                          folder.empty() ? nullptr : folder.c_str(), &startup, &info);
  if (outcome.started) {
    // Suspended until it is in the job, so that no copy it starts escapes it.
    outcome.started = AssignProcessToJobObject(job, info.hProcess);
    // Resumed even when the job refused it, or it would stay suspended for good.
    ResumeThread(info.hThread);
    WaitForSingleObject(info.hProcess, 60000);
    GetExitCodeProcess(info.hProcess, &outcome.exitCode);
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    // The first process may end before the copies it started, so the job itself is watched until
    // no process in it is active.
    outcome.ended = waitUntil(
        [&] {
          return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                           nullptr) &&
                 accounting.ActiveProcesses == 0;
        },
        120000);
    // Counts every process that was ever in the job, the first included: a program that starts one
    // copy of itself gives 2.
    outcome.processes = accounting.TotalProcesses;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  if (job) CloseHandle(job);
  return outcome;
}

bool saveScreenshot(HWND window, const std::wstring& path) {
  // The client area: without a window manager (Xvfb) nobody draws the frame.
  RECT box{};
  if (!GetClientRect(window, &box)) return false;
  // Turns the two corners of the box into screen coordinates, since the copy is made from the
  // screen.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&box), 2);
  const int width = box.right - box.left, height = box.bottom - box.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A positive height stores the rows from the bottom up, as a BMP file does, and 24 bits need no
  // palette, so the pixels can follow the header directly.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  bool ok = BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
  // GDI may put off drawing; the pixels are read straight from memory below, so it has to be done
  // by then.
  GdiFlush();
  // Each row is padded to a multiple of 4 bytes: 5 pixels are 15 bytes and take 16.
  const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4, size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof file + sizeof info.bmiHeader + size), 0, 0,
                        static_cast<DWORD>(sizeof file + sizeof info.bmiHeader)};
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  bytes.append(static_cast<const char*>(bits), size);
  // A bitmap cannot be deleted while selected, and its pixels go with it, so they were copied into
  // bytes first.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok && writeFile(path, bytes);
}

// The search starts at 3 to pass over the root of the drive: "Z:\tmp\a" makes "Z:\tmp", then the
// whole path. A folder that exists already makes the call fail, which is ignored.
void makeFolders(const std::wstring& folder) {
  for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
    CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(folder.c_str(), nullptr);
}

// Exit code 0 means that every check held, 1 that some failed, and 2 that no scenario has this
// name.
int runScenario(std::string_view name, std::initializer_list<Scenario> scenarios) {
  for (const auto& [scenario, run] : scenarios) {
    if (scenario == name) {
      run();
      return failures() ? 1 : 0;
    }
  }
  std::fprintf(stderr, "unknown scenario %.*s\n", static_cast<int>(name.size()), name.data());
  return 2;
}

// An empty file gives true and no bytes. Sharing for reading only makes the open fail while
// another process has the file open for writing; bytes is then left as it was.
bool readFile(const std::wstring& path, std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return true;
}

// Replaces an existing file. A write that stores fewer bytes than asked counts as a failure.
bool writeFile(const std::wstring& path, std::string_view bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

void setText(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& data) {
  HKEY key = nullptr;
  if (!check(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS,
             "the key " + utf8(path) + " can be made")) {
    return;
  }
  // The size is in bytes and includes the closing null: "ab" is 6.
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

}  // namespace driver
