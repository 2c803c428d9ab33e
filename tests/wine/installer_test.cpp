// Installs, checks, reinstalls and removes Pervedra with its installer under
// Wine, one scenario per run, each in a new Wine prefix of its own (made by
// installer_prefix.sh, so that nothing was installed before):
//   installer_test SCENARIO SETUP_EXE PERVEDRA_EXE FIXTURES_DIR WORK_DIR
// Exit code 0 when every check of the scenario held.
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "resource_ids.h"

using namespace driver;

namespace {

constexpr int kFolderField = 1019;    // the installer's folder field

const std::wstring kProgId = L"Pervedra.Mokesis";
const std::wstring kProgIdKey = L"Software\\Classes\\Pervedra.Mokesis";
const std::wstring kExtensionKey = L"Software\\Classes\\.mokesis";
const std::wstring kUninstallRoot = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kUninstallKey = kUninstallRoot + L"\\Pervedra";
const std::wstring kFileType = L"LITAS-ESIS mok\u0117jim\u0173 failas";
const std::wstring kShortcut = L"Pervedra.lnk";
const std::wstring kGuideShortcut = L"Pervedra \u2013 naudojimo instrukcija.lnk";
const std::wstring kSetupCaption = L"Pervedra \u012Ediegimas";
const std::wstring kWelcome =
    L"\u0160i programa \u012Fdiegs Pervedra " PERVEDRA_VERSION_W L" tik jums: administratoriaus teisi\u0173 nereikia.";
// What the installer leaves in its folder, sorted as listFolder() sorts.
const std::vector<std::wstring> kInstalledFiles = {L"NAUDOJIMAS.txt", L"birzelis.mokesis", L"pervedra-cli.exe",
                                                   L"pervedra.exe", L"uninstall.exe"};

struct Setup {
  std::wstring installer, program, fixtures, work;
};

// Files of the user's in a folder, by name, with their contents.
using Files = std::map<std::wstring, std::string>;

std::wstring knownFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}
std::wstring defaultFolder() { return knownFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Pervedra"; }
std::wstring startMenu() { return knownFolder(CSIDL_APPDATA) + L"\\Microsoft\\Windows\\Start Menu\\Programs"; }

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string names(const std::vector<std::wstring>& list) {
  std::string result;
  for (const auto& name : list) result += (result.empty() ? "" : ", ") + utf8(name);
  return "[" + result + "]";
}

// The names in `folder` that match `pattern`, sorted.
std::vector<std::wstring> listFolder(const std::wstring& folder, const std::wstring& pattern = L"*") {
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") found.push_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end());
  return found;
}

bool checkNames(const std::vector<std::wstring>& actual, const std::vector<std::wstring>& expected,
                const std::string& what) {
  bool ok = check(actual == expected, what);
  if (!ok) std::printf("      got %s, expected %s\n", names(actual).c_str(), names(expected).c_str());
  return ok;
}

// ---- The registry, read with the API the shell itself uses.

// A value as the checks compare it: type and data as text (a DWORD in
// decimal, other binary types by their size).
struct Value {
  DWORD type = REG_SZ;
  std::wstring data;
  bool operator==(const Value&) const = default;
};
using Values = std::map<std::wstring, Value>;

Value textValue(const std::wstring& data) { return {REG_SZ, data}; }
Value dwordValue(DWORD data) { return {REG_DWORD, std::to_wstring(data)}; }
// A value with a name and no data (REG_NONE), as OpenWithProgids holds.
const Value kNoData{REG_NONE, L"0 bytes"};

bool keyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Every value of a key; none when the key does not exist.
std::optional<Values> readKey(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  Values values;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = std::size(name), type = 0;
    alignas(DWORD) BYTE data[8192];
    DWORD size = sizeof data;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    Value value{type, {}};
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      const auto* chars = reinterpret_cast<const wchar_t*>(data);
      value.data.assign(chars, wcsnlen(chars, size / sizeof(wchar_t)));
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
      value.data = std::to_wstring(*reinterpret_cast<const DWORD*>(data));
    } else {
      value.data = std::to_wstring(size) + L" bytes";
    }
    values[std::wstring(name, nameLength)] = value;
  }
  RegCloseKey(key);
  return values;
}

std::string describe(const Values& values) {
  std::string result;
  for (const auto& [name, value] : values) {
    result += "\n        \"" + utf8(name) + "\" type " + std::to_string(value.type) + " = \"" + utf8(value.data) + "\"";
  }
  return result.empty() ? " (no values)" : result;
}

// The key holds exactly these values: nothing missing, nothing more.
void checkKey(HKEY root, const std::wstring& path, const Values& expected, const std::string& what) {
  const auto actual = readKey(root, path);
  if (!check(actual.has_value(), what + ": the key " + utf8(path) + " exists")) return;
  if (!check(*actual == expected, what + ": " + utf8(path) + " holds exactly its values")) {
    std::printf("      got:%s\n      expected:%s\n", describe(*actual).c_str(), describe(expected).c_str());
  }
}


// ---- Start-menu shortcuts.

struct Shortcut {
  std::wstring target, arguments, folder, icon;
  int iconIndex = -1;
};

std::optional<Shortcut> readShortcut(const std::wstring& path) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return std::nullopt;
  }
  std::optional<Shortcut> result;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t buffer[MAX_PATH] = {};
      Shortcut shortcut;
      // The target as the shell resolves it, from the item list: Wine's
      // GetPath gives its letters outside the ANSI code page as their base
      // letters.
      PIDLIST_ABSOLUTE item = nullptr;
      if (SUCCEEDED(link->GetIDList(&item)) && item) {
        SHGetPathFromIDListW(item, buffer);
        CoTaskMemFree(item);
      }
      shortcut.target = buffer;
      buffer[0] = 0;
      link->GetArguments(buffer, MAX_PATH);
      shortcut.arguments = buffer;
      buffer[0] = 0;
      link->GetWorkingDirectory(buffer, MAX_PATH);
      shortcut.folder = buffer;
      buffer[0] = 0;
      link->GetIconLocation(buffer, MAX_PATH, &shortcut.iconIndex);
      shortcut.icon = buffer;
      result = shortcut;
    }
    file->Release();
  }
  link->Release();
  return result;
}

// ---- Running the installer and the uninstaller.

long runInstaller(const Setup& setup, const std::wstring& arguments) {
  Program installer(setup.installer, arguments, setup.work);
  return installer.waitExit(120000);
}

// Removes Pervedra as "Apps & features" does silently: runs the entry's
// QuietUninstallString, in a job object that its copy from %TEMP% joins.
void uninstall(const std::string& when) {
  const auto entry = readKey(HKEY_CURRENT_USER, kUninstallKey);
  if (!check(entry && entry->contains(L"QuietUninstallString"), when + ": the uninstall entry has a quiet command")) {
    return;
  }
  const JobOutcome run = runInJob(entry->at(L"QuietUninstallString").data);
  if (!check(run.started, when + ": the quiet uninstall command starts in a job object")) return;
  check(run.exitCode == 0, when + ": uninstall.exe /S ends with exit code 0");
  check(run.processes >= 2, when + ": it started its copy");
  check(run.ended, when + ": its copy ends");
}

// ---- What an installation must look like.

// The names that `userFiles` take in their folder itself (a file in a
// subfolder: the subfolder's), sorted, once each.
std::vector<std::wstring> topNames(const Files& userFiles) {
  std::vector<std::wstring> names;
  for (const auto& [name, bytes] : userFiles) names.push_back(name.substr(0, name.find(L'\\')));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// `userFiles` are in `folder` as the user left them.
void checkUserFiles(const std::wstring& folder, const Files& userFiles, const std::string& when) {
  for (const auto& [name, bytes] : userFiles) {
    std::string kept;
    check(readFile(folder + L"\\" + name, kept) && kept == bytes, when + ": " + utf8(name) + " is kept as it was");
  }
}

// Everything the installer writes, for an installation in `folder`;
// `extension` is what HKCU\Software\Classes\.mokesis must hold beside its
// OpenWithProgids key. `userFiles` were in the folder before: they stay as
// they were, also where one has the name of a file that Pervedra brings.
void checkInstalled(const Setup& setup, const std::wstring& folder, const Values& extension, const std::string& when,
                    const Files& userFiles = {}) {
  const std::wstring exe = folder + L"\\pervedra.exe";
  std::vector<std::wstring> expected = topNames(userFiles);
  expected.insert(expected.end(), kInstalledFiles.begin(), kInstalledFiles.end());
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  checkNames(listFolder(folder), expected,
             when + ": the folder holds the programs, guide, example, uninstaller and the user's files");
  checkUserFiles(folder, userFiles, when);
  std::string installed, built;
  check(readFile(exe, installed) && readFile(setup.program, built) && installed == built,
        when + ": the installed pervedra.exe is the one built");

  // The guide's shortcut opens the installed guide only, never a file of the
  // user's of that name.
  const bool ownGuide = !userFiles.contains(L"NAUDOJIMAS.txt");
  checkNames(listFolder(startMenu(), L"Pervedra*"),
             ownGuide ? std::vector<std::wstring>{kGuideShortcut, kShortcut} : std::vector<std::wstring>{kShortcut},
             when + ": the Start menu holds the shortcuts, once each");
  if (auto shortcut = readShortcut(startMenu() + L"\\" + kShortcut);
      check(shortcut.has_value(), when + ": Pervedra.lnk reads")) {
    checkEqual(shortcut->target, exe, when + ": Pervedra.lnk starts pervedra.exe");
    checkEqual(shortcut->arguments, L"", when + ": with no arguments");
    checkEqual(shortcut->icon, exe, when + ": Pervedra.lnk shows the program's icon");
    check(shortcut->iconIndex == 0, when + ": the first icon");
    checkEqual(shortcut->folder, folder, when + ": it starts in the program's folder");
  }
  if (auto guide = readShortcut(startMenu() + L"\\" + kGuideShortcut);
      ownGuide && check(guide.has_value(), when + ": the guide's shortcut reads")) {
    checkEqual(guide->target, folder + L"\\NAUDOJIMAS.txt", when + ": the guide's shortcut opens NAUDOJIMAS.txt");
  }

  checkKey(HKEY_CURRENT_USER, kProgIdKey, {{L"", textValue(kFileType)}}, when);
  checkKey(HKEY_CURRENT_USER, kProgIdKey + L"\\DefaultIcon", {{L"", textValue(exe + L",0")}}, when);
  checkKey(HKEY_CURRENT_USER, kProgIdKey + L"\\shell\\open\\command", {{L"", textValue(L"\"" + exe + L"\" \"%1\"")}},
           when);
  checkKey(HKEY_CURRENT_USER, kExtensionKey, extension, when);
  checkKey(HKEY_CURRENT_USER, kExtensionKey + L"\\OpenWithProgids", {{kProgId, kNoData}}, when);

  // EstimatedSize is the programs' size in KB: between the files without the
  // uninstaller and all of them, each rounded up (where no file of the
  // user's stands in for one of them).
  DWORD withoutUninstaller = 0, all = 0;
  for (const auto& name : userFiles.empty() ? kInstalledFiles : std::vector<std::wstring>{}) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW((folder + L"\\" + name).c_str(), GetFileExInfoStandard, &data);
    const DWORD kb = (data.nFileSizeLow + 1023) / 1024;
    all += kb;
    if (name != L"uninstall.exe") withoutUninstaller += kb;
  }
  auto entry = readKey(HKEY_CURRENT_USER, kUninstallKey).value_or(Values{});
  if (auto size = entry.find(L"EstimatedSize");
      check(size != entry.end() && size->second.type == REG_DWORD, when + ": the uninstall entry has EstimatedSize")) {
    const DWORD kb = std::stoul(size->second.data);
    if (all != 0 &&
        !check(kb + 2 >= withoutUninstaller && kb <= all + 2, when + ": EstimatedSize is the programs' size in KB")) {
      std::printf("      got %lu KB, files %lu KB without the uninstaller, %lu KB with it\n",
                  static_cast<unsigned long>(kb), static_cast<unsigned long>(withoutUninstaller),
                  static_cast<unsigned long>(all));
    }
    entry.erase(size);
  }
  const Values expectedEntry = {
      {L"DisplayName", textValue(L"Pervedra")},
      {L"DisplayVersion", textValue(PERVEDRA_VERSION_W)},
      {L"Publisher", textValue(PERVEDRA_COMPANY_W)},
      {L"HelpLink", textValue(L"mailto:" PERVEDRA_SUPPORT_EMAIL_W)},
      {L"DisplayIcon", textValue(exe + L",0")},
      {L"InstallLocation", textValue(folder)},
      {L"UninstallString", textValue(L"\"" + folder + L"\\uninstall.exe\"")},
      {L"QuietUninstallString", textValue(L"\"" + folder + L"\\uninstall.exe\" /S")},
      {L"NoModify", dwordValue(1)},
      {L"NoRepair", dwordValue(1)},
  };
  if (!check(entry == expectedEntry, when + ": the uninstall entry holds exactly its values")) {
    std::printf("      got:%s\n      expected:%s\n", describe(entry).c_str(), describe(expectedEntry).c_str());
  }
  // One entry for Pervedra, whatever its key's name.
  int entries = 0;
  HKEY uninstallRoot = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallRoot.c_str(), 0, KEY_READ, &uninstallRoot) == ERROR_SUCCESS) {
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
      DWORD length = std::size(name);
      if (RegEnumKeyExW(uninstallRoot, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      const auto values = readKey(uninstallRoot, name);
      if (values && values->contains(L"DisplayName") && values->at(L"DisplayName").data == L"Pervedra") ++entries;
    }
    RegCloseKey(uninstallRoot);
  }
  check(entries == 1, when + ": one uninstall entry names Pervedra");
}

// Every key, value name and text value under `root`\`path` that names
// Pervedra, as "key: name = data" lines.
void findPervedra(HKEY root, const std::wstring& path, std::vector<std::wstring>& found) {
  const auto mentions = [](std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), ::towlower);
    return text.find(L"pervedra") != std::wstring::npos || text.find(L".mokesis") != std::wstring::npos;
  };
  if (mentions(path)) {
    found.push_back(path);
    return;
  }
  if (const auto values = readKey(root, path)) {
    for (const auto& [name, value] : *values) {
      if (mentions(name) || mentions(value.data)) found.push_back(path + L": " + name + L" = " + value.data);
    }
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::vector<std::wstring> children;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = std::size(name);
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, length);
  }
  RegCloseKey(key);
  for (const auto& child : children) findPervedra(root, path.empty() ? child : path + L"\\" + child, found);
}

// After the uninstaller: nothing of the installation is left. `userFiles`
// (in the folder) stay with their contents, and with them the folder, which
// also stays when `folderWasThere` (the installer did not make it);
// `extension` is what must be left of HKCU\Software\Classes\.mokesis (none:
// the key is gone).
void checkRemoved(const std::wstring& folder, const Files& userFiles, const std::optional<Values>& extension,
                  const std::string& when, bool folderWasThere = false) {
  const std::vector<std::wstring> expected = topNames(userFiles);
  if (expected.empty() && !folderWasThere) {
    check(!exists(folder), when + ": the empty program folder is gone");
  } else {
    check(exists(folder), when + ": the folder stays");
    checkNames(listFolder(folder), expected, when + ": the folder keeps the user's files alone");
  }
  checkUserFiles(folder, userFiles, when);
  checkNames(listFolder(startMenu(), L"Pervedra*"), {}, when + ": the shortcuts are gone");
  check(!keyExists(HKEY_CURRENT_USER, kProgIdKey), when + ": Pervedra.Mokesis is gone");
  if (extension) {
    checkKey(HKEY_CURRENT_USER, kExtensionKey, *extension, when);
    check(!keyExists(HKEY_CURRENT_USER, kExtensionKey + L"\\OpenWithProgids"),
          when + ": OpenWithProgids, with Pervedra its only value, is gone");
  } else {
    check(!keyExists(HKEY_CURRENT_USER, kExtensionKey), when + ": .mokesis, holding nothing else, is gone");
  }
  check(!keyExists(HKEY_CURRENT_USER, kUninstallKey), when + ": the uninstall entry is gone");
  check(!keyExists(HKEY_CURRENT_USER, kSettingsKey), when + ": the stored format choice is gone");
  // Nothing else either, wherever it might be: another program's default
  // for payment files aside, no key, value or text of the user's registry
  // names Pervedra.
  std::vector<std::wstring> left;
  findPervedra(HKEY_CURRENT_USER, L"", left);
  if (extension) std::erase_if(left, [](const std::wstring& line) { return line.starts_with(kExtensionKey); });
  if (!check(left.empty(), when + ": the user's registry holds nothing of Pervedra")) {
    for (const auto& line : left) std::printf("      %s\n", utf8(line).c_str());
  }
}

// Opens `file` as a double-click in Explorer does, and checks that the
// installed pervedra.exe shows it in its dialog.
void openThroughShell(const std::wstring& folder, const std::wstring& file) {
  // Wine's shell finds file types in HKEY_CLASSES_ROOT only, which under
  // Wine (unlike Windows) does not show the user's HKCU\Software\Classes:
  // for this one step the installer's two keys are copied to the machine's
  // classes, HKLM\Software\Classes, and removed after it.
  const std::wstring keys[] = {L".mokesis", kProgId};
  for (const auto& name : keys) {
    HKEY source = nullptr, target = nullptr;
    bool copied = RegOpenKeyExW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + name).c_str(), 0, KEY_READ, &source) ==
                      ERROR_SUCCESS &&
                  RegCreateKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + name).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &target, nullptr) == ERROR_SUCCESS &&
                  RegCopyTreeW(source, nullptr, target) == ERROR_SUCCESS;
    check(copied, "the file type " + utf8(name) + " is copied for Wine's shell");
    if (source) RegCloseKey(source);
    if (target) RegCloseKey(target);
  }

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (check(ShellExecuteExW(&info) && info.hProcess, "the shell opens the payment file")) {
    Program program(info.hProcess, folder);
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    QueryFullProcessImageNameW(info.hProcess, 0, image, &length);
    checkEqual(image, folder + L"\\pervedra.exe", "the installed pervedra.exe opens it");
    if (HWND dialog = program.waitDialog(L"Pervedra")) {
      checkEqual(text(GetDlgItem(dialog, IDC_PATH)), file, "the dialog shows the payment file's path");
      PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      check(program.waitExit() == 0, "the program ends with exit code 0");
    } else {
      check(false, "the dialog appears");
    }
  }
  for (const auto& name : keys) RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + name).c_str());
}

// The installer's own version information (Explorer's Properties page):
// the build's company and copyright, the copyright's resource-script escape
// (\x00A9) turned into its letter.
void checkInstallerVersion(const Setup& setup) {
  std::vector<char> info(GetFileVersionInfoSizeW(setup.installer.c_str(), nullptr));
  if (!check(!info.empty() &&
                 GetFileVersionInfoW(setup.installer.c_str(), 0, static_cast<DWORD>(info.size()), info.data()),
             "the installer has version information")) {
    return;
  }
  // The block of the first language the version information names.
  WORD* translation = nullptr;
  UINT size = 0;
  if (!check(
          VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size) &&
              size >= 2 * sizeof(WORD) && translation[0] == 0x0427,
          "the installer's version information is Lithuanian (0x0427)")) {
    return;
  }
  wchar_t block[64];
  swprintf(block, std::size(block), L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  const auto value = [&](const std::wstring& name) -> std::wstring {
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring key = block + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return L"";
    return text;
  };
  checkEqual(value(L"CompanyName"), PERVEDRA_COMPANY_W, "the installer's company");
  checkEqual(value(L"LegalCopyright"), PERVEDRA_COPYRIGHT_W, "the installer's copyright");
  checkEqual(value(L"ProductVersion"), PERVEDRA_VERSION_W, "the installer's version");
}

// ---- The scenarios.

// Installs silently into the default folder, opens a payment file through
// the shell, installs the same version again over it and then into another
// folder, and removes it with the user's files in the folder.
void silent(const Setup& setup) {
  check(!keyExists(HKEY_CURRENT_USER, kUninstallKey) && !exists(defaultFolder()), "a new prefix: nothing installed");
  checkInstallerVersion(setup);
  const Values ours = {{L"", textValue(kProgId)}};

  check(runInstaller(setup, L"/S") == 0, "setup.exe /S ends with exit code 0");
  checkInstalled(setup, defaultFolder(), ours, "installed");

  const std::wstring payments = setup.work + L"\\Mok\u0117jimai bir\u017Eelio";
  const std::wstring payment = payments + L"\\bir\u017Eelis 2026.mokesis";
  CreateDirectoryW(payments.c_str(), nullptr);
  check(CopyFileW((setup.fixtures + L"\\birzelis.mokesis").c_str(), payment.c_str(), FALSE), "a payment file to open");
  openThroughShell(defaultFolder(), payment);

  check(runInstaller(setup, L"/S") == 0, "setup.exe /S over the installation ends with exit code 0");
  checkInstalled(setup, defaultFolder(), ours, "installed again");

  // A new folder chosen for the same installation: the old one goes.
  const std::wstring moved = setup.work + L"\\Mano programos\\Pervedra";
  check(runInstaller(setup, L"/S /D=" + moved) == 0, "setup.exe /S /D=another folder ends with exit code 0");
  checkInstalled(setup, moved, ours, "installed into another folder");
  check(!exists(defaultFolder()), "the former folder is gone");

  // What the user made there, and the stored format choice.
  const Files userFiles = {
      {L"Klaidos.log", "Klaida\r\n"},
      {L"birzelis.xml", "<?xml version=\"1.0\"?><Document/>"},
      {L"mano.mokesis", "1\t2\r\n"},
  };
  for (const auto& [name, bytes] : userFiles) writeFile(moved + L"\\" + name, bytes);
  setText(HKEY_CURRENT_USER, kSettingsKey, L"Formatas", L"pain.001.001.09");
  uninstall("removed");
  checkRemoved(moved, userFiles, std::nullopt, "removed");
}

// The payment file that the installer brings, converted by the installed
// pervedra-cli.exe where it lies, as a user would: the user's own XML file.
std::string convertExample(const std::wstring& folder, const std::string& when) {
  Program cli(folder + L"\\pervedra-cli.exe", L"birzelis.mokesis", folder);
  const long code = cli.waitExit(60000);
  check(code == 0 || code == 4, when + ": the installed pervedra-cli.exe converts the example");
  std::string xml;
  check(readFile(folder + L"\\birzelis.xml", xml) && xml.find("<Document") != std::string::npos,
        when + ": into birzelis.xml beside it");
  return xml;
}

// Folders the user chooses with /D=, each in a new Wine prefix: installed
// into, installed into again, into another folder, removed. Only the
// installer's own files are ever replaced or removed, never a file of the
// user's of the same name, nor the folder while it holds anything else or
// when the installer did not make it.

// A folder that holds the user's files, two of them under the names of
// the example and the guide, one in a subfolder; and first also one under
// the name of the program, as an unpacked release archive would leave it.
void folderWithFiles(const Setup& setup) {
  const std::wstring folder = L"C:\\Duomenys", other = L"C:\\Kitur\\Pervedra";
  const Files userFiles = {
      {L"birzelis.mokesis", "mano mok\xebjimai\r\n"},
      {L"NAUDOJIMAS.txt", "mano pastabos\r\n"},
      {L"s\u0105skaitos.csv", "1;2\r\n"},
      {L"Archyvas\\senas.mokesis", "1\t2\r\n"},
  };
  makeFolders(folder + L"\\Archyvas");
  for (const auto& [name, bytes] : userFiles) writeFile(folder + L"\\" + name, bytes);

  // Another program's pervedra.exe: the installation gives up at once.
  writeFile(folder + L"\\pervedra.exe", "MZ kito");
  check(runInstaller(setup, L"/S /D=" + folder) == 2,
        "a folder holding another pervedra.exe: setup.exe /S gives up with exit code 2");
  checkNames(listFolder(folder), {L"Archyvas", L"NAUDOJIMAS.txt", L"birzelis.mokesis", L"pervedra.exe", L"s\u0105skaitos.csv"},
             "refused: the folder is as it was");
  checkUserFiles(folder, {{L"pervedra.exe", "MZ kito"}}, "refused");
  check(!keyExists(HKEY_CURRENT_USER, kUninstallKey) && !keyExists(HKEY_CURRENT_USER, kSettingsKey),
        "refused: nothing is registered");
  DeleteFileW((folder + L"\\pervedra.exe").c_str());

  const Values ours = {{L"", textValue(kProgId)}};
  check(runInstaller(setup, L"/S /D=" + folder) == 0, "setup.exe /S /D=a folder of the user's ends with exit code 0");
  checkInstalled(setup, folder, ours, "into a folder of the user's", userFiles);
  check(runInstaller(setup, L"/S /D=" + folder) == 0, "installed again into it: exit code 0");
  checkInstalled(setup, folder, ours, "installed again into a folder of the user's", userFiles);

  // Moved to another folder: only the installer's files leave this one.
  check(runInstaller(setup, L"/S /D=" + other) == 0, "moved to another folder: exit code 0");
  checkInstalled(setup, other, ours, "moved from a folder of the user's");
  checkNames(listFolder(folder), {L"Archyvas", L"NAUDOJIMAS.txt", L"birzelis.mokesis", L"s\u0105skaitos.csv"},
             "moved: the user's folder keeps the user's files alone");
  checkUserFiles(folder, userFiles, "moved");
  uninstall("removed after the move");
  checkRemoved(other, {}, std::nullopt, "removed after the move");

  check(runInstaller(setup, L"/S /D=" + folder) == 0, "installed into the user's folder once more: exit code 0");
  uninstall("removed from the user's folder");
  checkRemoved(folder, userFiles, std::nullopt, "removed from the user's folder", true);
}

// The user's Documents folder itself, empty: the installation, the user's
// conversion and Klaidos.log there, and a second installation after the
// user's files are gone; the folder stays after every removal.
void documents(const Setup& setup) {
  const std::wstring folder = knownFolder(CSIDL_PERSONAL);
  check(!folder.empty() && exists(folder), "the user has a Documents folder");
  checkNames(listFolder(folder), {}, "which is empty in a new prefix");

  const Values ours = {{L"", textValue(kProgId)}};
  check(runInstaller(setup, L"/S /D=" + folder) == 0, "setup.exe /S /D=Documents ends with exit code 0");
  checkInstalled(setup, folder, ours, "into Documents");
  Files userFiles = {{L"birzelis.xml", convertExample(folder, "in Documents")}, {L"Klaidos.log", "Klaida\r\n"}};
  writeFile(folder + L"\\Klaidos.log", userFiles[L"Klaidos.log"]);
  check(runInstaller(setup, L"/S /D=" + folder) == 0, "installed again into Documents: exit code 0");
  checkInstalled(setup, folder, ours, "installed again into Documents", userFiles);
  uninstall("removed from Documents");
  checkRemoved(folder, userFiles, std::nullopt, "removed from Documents", true);

  for (const auto& [name, bytes] : userFiles) DeleteFileW((folder + L"\\" + name).c_str());
  check(runInstaller(setup, L"/S /D=" + folder) == 0, "installed into the empty Documents: exit code 0");
  uninstall("removed from the empty Documents");
  checkRemoved(folder, {}, std::nullopt, "removed from the empty Documents", true);
}

// A new folder with spaces and Lithuanian letters in its path: the user
// edits the example and converts it there, and moves the installation to
// another such folder. The edited example is never overwritten or removed.
void lithuanianFolder(const Setup& setup) {
  const std::wstring folder = L"C:\\Mano programos\\\u0104\u017Euolo mok\u0117jimai \u010C\u0118\u012E\u0160\u0172\u016A\u017D";
  const std::wstring other = setup.work + L"\\Kitas aplankas \u0117\u0119\u012F\\Pervedra";
  const Values ours = {{L"", textValue(kProgId)}};
  check(runInstaller(setup, L"/S /D=" + folder) == 0, "setup.exe /S /D=a Lithuanian folder ends with exit code 0");
  checkInstalled(setup, folder, ours, "into a Lithuanian folder");

  std::string example;
  check(readFile(folder + L"\\birzelis.mokesis", example), "the example reads");
  Files userFiles = {{L"birzelis.xml", convertExample(folder, "in the Lithuanian folder")},
                     {L"Klaidos.log", "Klaida\r\n"},
                     {L"birzelis.mokesis", example + "\r\n"}};
  writeFile(folder + L"\\Klaidos.log", userFiles[L"Klaidos.log"]);
  writeFile(folder + L"\\birzelis.mokesis", userFiles[L"birzelis.mokesis"]);  // edited by the user

  check(runInstaller(setup, L"/S /D=" + folder) == 0, "installed again into it: exit code 0");
  checkInstalled(setup, folder, ours, "installed again over the edited example", userFiles);

  check(runInstaller(setup, L"/S /D=" + other) == 0, "moved to another Lithuanian folder: exit code 0");
  checkInstalled(setup, other, ours, "moved");
  checkNames(listFolder(folder), {L"Klaidos.log", L"birzelis.mokesis", L"birzelis.xml"},
             "moved: the former folder keeps the user's files alone");
  checkUserFiles(folder, userFiles, "moved");

  uninstall("removed");
  checkRemoved(other, {}, std::nullopt, "removed");
  checkNames(listFolder(folder), {L"Klaidos.log", L"birzelis.mokesis", L"birzelis.xml"},
             "removed: the former folder keeps the user's files");
  checkUserFiles(folder, userFiles, "removed");
}

// Payment files opened by another program for this user, or for the whole
// machine: the installer only adds itself under "Open with", the uninstaller
// leaves the other program's default, also one that another program set
// after the installation. /D= chooses the folder.
void existingDefault(const Setup& setup) {
  const std::wstring other = L"Apskaita.Mokesis";
  struct Case {
    const char* name;
    HKEY root;
    Values userExtension;  // HKCU\Software\Classes\.mokesis while installed
    std::optional<Values> userExtensionAfter;
    bool takenAfterInstallation = false;
  };
  const Case cases[] = {
      {"the user's default", HKEY_CURRENT_USER, {{L"", textValue(other)}}, Values{{L"", textValue(other)}}},
      {"the machine's default", HKEY_LOCAL_MACHINE, {}, std::nullopt},
      {"the user's default taken over after the installation", HKEY_CURRENT_USER, {{L"", textValue(kProgId)}},
       Values{{L"", textValue(other)}}, true},
  };
  for (const auto& c : cases) {
    const std::string when = c.name;
    if (!c.takenAfterInstallation) setText(c.root, kExtensionKey, L"", other);
    const std::wstring folder = setup.work + L"\\Programos aplankas";
    check(runInstaller(setup, L"/S /D=" + folder) == 0, when + ": setup.exe /S /D= ends with exit code 0");
    checkInstalled(setup, folder, c.userExtension, when);
    if (c.takenAfterInstallation) setText(c.root, kExtensionKey, L"", other);
    if (c.root == HKEY_LOCAL_MACHINE) checkKey(HKEY_LOCAL_MACHINE, kExtensionKey, {{L"", textValue(other)}}, when);
    uninstall(when);
    checkRemoved(folder, {}, c.userExtensionAfter, when + ", removed");
    if (c.root == HKEY_LOCAL_MACHINE)
      checkKey(HKEY_LOCAL_MACHINE, kExtensionKey, {{L"", textValue(other)}}, when + ", removed");
    RegDeleteTreeW(c.root, kExtensionKey.c_str());
  }
}

// The first visible descendant window of `parent` that `wanted` accepts, or null.
HWND findChild(HWND parent, const std::function<bool(HWND)>& wanted) {
  struct Search {
    const std::function<bool(HWND)>& wanted;
    HWND found = nullptr;
  } search{wanted};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<Search*>(parameter);
        if (!IsWindowVisible(window) || !s->wanted(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A message box of the installer: its dialog other than the wizard.
HWND waitMessageBox(const Program& installer, HWND wizard) {
  struct Search {
    DWORD processId;
    HWND wizard, found = nullptr;
  } search{installer.processId(), wizard};
  waitUntil([&] {
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
          auto* s = reinterpret_cast<Search*>(parameter);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner == s->processId && window != s->wizard && IsWindowVisible(window) &&
              className(window) == L"#32770") {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  });
  return search.found;
}

// The wizard in Lithuanian (its first page saved as a picture), and a
// running pervedra.exe: a silent installation gives up, the wizard says so
// and retries until the program is closed.
void pages(const Setup& setup) {
  const std::wstring folder = defaultFolder(), exe = folder + L"\\pervedra.exe";
  check(runInstaller(setup, L"/S") == 0, "setup.exe /S ends with exit code 0");

  Program running(exe, L"", setup.work);
  HWND dialog = running.waitDialog(L"Pervedra");
  if (!check(dialog != nullptr, "the installed pervedra.exe runs")) return;
  check(runInstaller(setup, L"/S") == 2,
        "setup.exe /S gives up with exit code 2 while pervedra.exe runs, asking nobody");
  check(running.running(), "the running program is left alone");

  Program installer(setup.installer, L"", setup.work);
  HWND wizard = installer.waitDialog(kSetupCaption);
  if (!check(wizard != nullptr, "the wizard opens with its Lithuanian caption")) return;
  check(waitUntil([&] { return findChild(wizard, [](HWND window) { return text(window).starts_with(kWelcome); }); }),
        "its first page welcomes in Lithuanian");
  Sleep(500);  // drawn
  check(saveScreenshot(wizard, setup.work + L"\\welcome.bmp"), "the first page's screenshot is saved");
  checkEqual(text(GetDlgItem(wizard, IDOK)), L"&Toliau >", "the first page's button");
  press(GetDlgItem(wizard, IDOK));

  HWND field = nullptr;
  check(waitUntil([&] {
          return (field = findChild(wizard, [](HWND window) { return GetDlgCtrlID(window) == kFolderField; })) !=
                 nullptr;
        }),
        "the folder page follows");
  // The page shows a folder read from the registry with a backslash after it.
  if (field) checkEqual(text(field), folder + L"\\", "it offers the installed Pervedra's folder");
  press(GetDlgItem(wizard, IDOK));  // Įdiegti

  const std::wstring busy = L"Pervedra dar veikia: failas " + exe +
                            L" u\u017Eimtas.\r\nU\u017Edarykite Pervedra ir bandykite dar kart\u0105.";
  HWND box = waitMessageBox(installer, wizard);
  if (!check(box != nullptr, "the installer says that Pervedra runs")) return;
  checkEqual(text(GetDlgItem(box, kMessageText)), busy, "in Lithuanian, naming the file");
  press(GetDlgItem(box, IDRETRY));
  check(waitUntil([&] { return !IsWindow(box); }), "Retry closes the message");
  box = waitMessageBox(installer, wizard);
  check(box != nullptr && text(GetDlgItem(box, kMessageText)) == busy,
        "and, the program still running, it comes again");

  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  check(running.waitExit() == 0, "the user closes pervedra.exe");
  if (box) press(GetDlgItem(box, IDRETRY));
  check(waitUntil([&] { return text(GetDlgItem(wizard, IDOK)) == L"&Baigti"; }, 60000),
        "then Retry installs it: the last page follows");
  press(GetDlgItem(wizard, IDOK));
  check(installer.waitExit() == 0, "the wizard ends with exit code 0");
  checkInstalled(setup, folder, {{L"", textValue(kProgId)}}, "installed by the wizard");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fputs("usage: installer_test SCENARIO SETUP_EXE PERVEDRA_EXE FIXTURES_DIR WORK_DIR\n", stderr);
    return 2;
  }
  const Setup setup{windowsPath(argv[2]), windowsPath(argv[3]), windowsPath(argv[4]), windowsPath(argv[5])};
  makeFolders(setup.work);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  return runScenario(argv[1], {
                                  {"silent", [&] { silent(setup); }},
                                  {"existing-default", [&] { existingDefault(setup); }},
                                  {"pages", [&] { pages(setup); }},
                                  {"folder-with-files", [&] { folderWithFiles(setup); }},
                                  {"documents", [&] { documents(setup); }},
                                  {"lithuanian-folder", [&] { lithuanianFolder(setup); }},
                              });
}
