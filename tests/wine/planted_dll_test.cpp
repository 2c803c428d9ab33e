// DLLs planted in a folder of the user's, which holds the payment file, is
// the current folder (as when a double-click starts the program) and holds
// the program itself (installed into it, or the release archive unpacked
// there) or the installer (a downloads folder):
//   planted_dll_test SCENARIO PLANTED_DLL PERVEDRA_EXE SETUP_EXE FIXTURES_DIR WORK_DIR
// PLANTED_DLL (planted_dll.cpp) is copied there under the names of system
// DLLs; loaded, a copy leaves NAME.dll.loaded beside itself. Exit code 0
// when none was loaded.
//
// Under Wine:
// - Wine loads its own builtin DLL for a system DLL's name wherever another
//   file of that name lies, unless its DLL overrides say "native,builtin":
//   the test sets that for every planted name in the registry of the Wine
//   prefix (a new one, installer_prefix.sh), so that a search that reaches
//   the folder loads the planted file, as Windows would. A control run
//   shows that a program that does not restrict its search does load them.
// - Wine searches the system folder before the current folder, so only a
//   program's own folder can show a planted DLL loaded: the programs run
//   from copies in the folder.
// - pervedra.exe under Wine loads no DLL by name of its own accord once
//   started (what Wine's builtin DLLs load while a process starts, before
//   any code of the program runs, or through their delayed imports, Windows
//   takes from the system folder as known DLLs): a probe hooked into its
//   thread (load_probe.cpp) loads the planted names by name, as the
//   system's code in it may.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"
#include "resource_ids.h"

using namespace driver;

namespace {

struct Setup {
  std::wstring planted, program, installer, fixtures, work;
};

// DLLs of the system's that pervedra.exe has not loaded under Wine when the
// probe asks for them (WINEDEBUG=+loaddll), dbghelp.dll (stack traces)
// among them; and those that the installer's NSIS stub loads by name,
// which it takes from the system folder itself.
const std::vector<std::wstring> kProgramDlls = {L"dbghelp.dll", L"propsys.dll", L"dwmapi.dll", L"userenv.dll"};
const std::vector<std::wstring> kInstallerDlls = {L"userenv.dll", L"setupapi.dll", L"apphelp.dll", L"propsys.dll",
                                                  L"dwmapi.dll",  L"cryptbase.dll", L"oleacc.dll", L"clbcatq.dll",
                                                  L"ntmarta.dll", L"shfolder.dll", L"dbghelp.dll"};

// Native first for each of `dlls`, in every process that starts from now on
// in this Wine prefix.
void preferPlanted(const std::vector<std::wstring>& dlls) {
  for (const auto& name : dlls) setText(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", name.substr(0, name.size() - 4),
                                       L"native,builtin");
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The markers that loaded planted DLLs left in `folder`, each with the
// program that loaded it.
std::vector<std::wstring> markers(const std::wstring& folder, const std::vector<std::wstring>& dlls) {
  std::vector<std::wstring> found;
  for (const auto& name : dlls) {
    std::string loader;
    if (!readFile(folder + L"\\" + name + L".loaded", loader)) continue;
    found.push_back(name + L" by " +
                    std::wstring(reinterpret_cast<const wchar_t*>(loader.data()), loader.size() / sizeof(wchar_t)));
  }
  return found;
}

void clearMarkers(const std::wstring& folder, const std::vector<std::wstring>& dlls) {
  for (const auto& name : dlls) DeleteFileW((folder + L"\\" + name + L".loaded").c_str());
}

// No marker in `folder`; those found are reported and cleared, so that the
// next program's check is its own.
void noneLoaded(const std::wstring& folder, const std::vector<std::wstring>& dlls, const std::string& what) {
  const std::vector<std::wstring> loaded = markers(folder, dlls);
  if (check(loaded.empty(), what + ": no planted DLL is loaded")) return;
  for (const auto& marker : loaded) std::printf("      loaded %s\n", utf8(marker).c_str());
  clearMarkers(folder, dlls);
}

// The user's folder: the payment file and the planted DLLs, no markers.
std::wstring plant(const Setup& setup, const std::vector<std::wstring>& dlls) {
  const std::wstring folder = setup.work + L"\\Atsisi\u0173sti failai";
  makeFolders(folder);
  clearMarkers(folder, dlls);
  for (const auto& name : dlls) {
    check(CopyFileW(setup.planted.c_str(), (folder + L"\\" + name).c_str(), FALSE), "planted " + utf8(name));
  }
  check(CopyFileW((setup.fixtures + L"\\birzelis.mokesis").c_str(), (folder + L"\\birzelis.mokesis").c_str(), FALSE),
        "the payment file is there");
  DeleteFileW((folder + L"\\birzelis.xml").c_str());
  return folder;
}

// `exe` copied into `folder`: a program in a folder of the user's.
std::wstring copyInto(const std::wstring& exe, const std::wstring& folder) {
  const std::wstring copy = folder + exe.substr(exe.rfind(L'\\'));
  check(CopyFileW(exe.c_str(), copy.c_str(), FALSE), utf8(copy) + " is in the folder");
  return copy;
}

// The control: this test program, copied into the folder and started there
// as the programs are, loads each planted name by name without restricting
// its search, and gets the planted file. Were it not so (the overrides not
// in effect, Wine never searching there), the checks could not fail.
void control(const std::wstring& folder, const std::vector<std::wstring>& dlls, const wchar_t* scenario) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  Program loader(copyInto(self, folder), std::wstring(L"load-planted ") + scenario, folder);
  check(loader.waitExit() == 0, "control: a program without the restriction runs");
  const auto loaded = markers(folder, dlls);
  check(loaded.size() == dlls.size(), "control: it loads every planted DLL (" + std::to_string(loaded.size()) +
                                          " of " + std::to_string(dlls.size()) + ")");
  clearMarkers(folder, dlls);
}

// A dialog box of `program` other than `except`, waited for.
HWND waitOtherDialog(const Program& program, HWND except) {
  struct Search {
    DWORD processId;
    HWND except, found = nullptr;
  } search{program.processId(), except};
  waitUntil(
      [&] {
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
              auto* s = reinterpret_cast<Search*>(parameter);
              DWORD owner = 0;
              GetWindowThreadProcessId(window, &owner);
              if (owner != s->processId || window == s->except || !IsWindowVisible(window) ||
                  className(window) != L"#32770")
                return TRUE;
              s->found = window;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      60000);
  return search.found;
}

// Has the probe (load_probe.cpp) load `dlls` by name inside the program of
// `window` (whose current folder is `folder`), hooked into its thread.
void loadInside(HWND window, const std::wstring& folder, const std::vector<std::wstring>& dlls) {
  std::wstring names;
  for (const auto& name : dlls) names += name + L"\n";
  writeFile(folder + L"\\load-probe.txt",
            std::string_view(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t)));
  // Beside this test's own .exe, where the loader looks first.
  static HMODULE probe = LoadLibraryW(L"load_probe.dll");
  const auto hook =
      probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(probe, "loadProbeHook"))) : nullptr;
  if (!check(hook != nullptr, "the load probe loads")) return;
  HHOOK installed = SetWindowsHookExW(WH_CALLWNDPROC, hook, probe, GetWindowThreadProcessId(window, nullptr));
  if (!check(installed != nullptr, "the load probe hooks into pervedra.exe")) return;
  DWORD_PTR answer = 0;
  check(SendMessageTimeoutW(window, RegisterWindowMessageW(L"PervedraLoadProbe"), 0, 0, SMTO_ABORTIFHUNG, 10000,
                            &answer) != 0,
        "pervedra.exe loads the planted names by name");
  UnhookWindowsHookEx(installed);
}

// pervedra.exe in the folder, started as a double-click on the payment
// file starts it: it opens the file-open dialog, code in it loads the
// planted names by name, and it converts the file.
void programs(const Setup& setup) {
  const std::wstring folder = plant(setup, kProgramDlls);
  control(folder, kProgramDlls, L"programs");

  Program program(copyInto(setup.program, folder), L"\"" + folder + L"\\birzelis.mokesis\"", folder);
  HWND dialog = program.waitDialog(L"Pervedra");
  if (!check(dialog != nullptr, "pervedra.exe opens its dialog")) return;
  press(GetDlgItem(dialog, IDC_BROWSE));
  if (HWND files = waitOtherDialog(program, dialog);
      check(files != nullptr, "pervedra.exe opens the file-open dialog")) {
    press(GetDlgItem(files, IDCANCEL));
    check(waitUntil([&] { return !IsWindow(files); }), "Cancel closes it");
  }
  loadInside(dialog, folder, kProgramDlls);
  // A conversion that writes its file ends the program once its message is
  // closed.
  press(GetDlgItem(dialog, IDC_CONVERT));
  if (HWND box = waitOtherDialog(program, dialog); check(box != nullptr, "pervedra.exe converts: a message")) {
    press(GetDlgItem(box, IDOK));
  }
  check(program.waitExit() == 0, "pervedra.exe ends with exit code 0");
  check(exists(folder + L"\\birzelis.xml"), "pervedra.exe writes birzelis.xml");
  noneLoaded(folder, kProgramDlls, "pervedra.exe");
}

// The installer run from a downloads folder, which is also the current
// folder; then the installed uninstaller, started from there too.
void installer(const Setup& setup) {
  const std::wstring folder = plant(setup, kInstallerDlls), installed = setup.work + L"\\Pervedra";
  control(folder, kInstallerDlls, L"installer");

  Program install(copyInto(setup.installer, folder), L"/S /D=" + installed, folder);
  check(install.waitExit(120000) == 0, "the installer ends with exit code 0");
  check(exists(installed + L"\\pervedra.exe"), "it installs Pervedra");
  noneLoaded(folder, kInstallerDlls, "the installer");

  // The uninstaller runs a copy of itself from %TEMP% and returns: the test
  // waits for both.
  const JobOutcome run = runInJob(L"\"" + installed + L"\\uninstall.exe\" /S", folder);
  check(run.started, "the uninstaller starts");
  check(run.ended, "the uninstaller ends");
  check(!exists(installed), "the uninstaller removes Pervedra");
  noneLoaded(folder, kInstallerDlls, "the uninstaller");
}

}  // namespace

int main(int argc, char** argv) {
  // The control's own run: every planted name of the scenario, by name,
  // with the default search.
  if (argc == 3 && std::string_view(argv[1]) == "load-planted") {
    for (const auto& name : std::string_view(argv[2]) == "installer" ? kInstallerDlls : kProgramDlls) {
      LoadLibraryW(name.c_str());
    }
    return 0;
  }
  if (argc < 7) {
    std::fputs("usage: planted_dll_test SCENARIO PLANTED_DLL PERVEDRA_EXE SETUP_EXE FIXTURES_DIR WORK_DIR\n", stderr);
    return 2;
  }
  const Setup setup{windowsPath(argv[2]), windowsPath(argv[3]), windowsPath(argv[4]), windowsPath(argv[5]),
                    windowsPath(argv[6])};
  makeFolders(setup.work);
  const std::string_view scenario = argv[1];
  preferPlanted(scenario == "installer" ? kInstallerDlls : kProgramDlls);
  return runScenario(scenario, {
                                   {"programs", [&] { programs(setup); }},
                                   {"installer", [&] { installer(setup); }},
                               });
}
