// Temporary files left by a process that no longer runs (killed from the
// Task Manager, a power cut), found by their name and removed by the next
// conversion into the folder.
#include <windows.h>
#include <aclapi.h>

#include <random>
#include <vector>

#include "platform/registry_win.h"
#include "platform/temporary_name.h"

namespace pervedra::native {
namespace {

// What tells this space of process ids from every other: the Windows
// installation (its machine GUID, which every Wine prefix has its own of,
// each with a server and process ids of its own) and the computer's name
// (against a copied installation). Empty when neither can be read.
std::string processSpaceFacts() {
  std::string facts =
      registryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", KEY_WOW64_64KEY, "MachineGuid").value_or("");
  wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (GetComputerNameW(computer, &size)) {
    facts += '/';
    for (DWORD i = 0; i < size; ++i) facts.append({static_cast<char>(computer[i] & 0xFF), static_cast<char>(computer[i] >> 8)});
  }
  return facts;
}

bool hasEnded(DWORD process) {
  HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
  if (!handle) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  const bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
  CloseHandle(handle);
  return ended;
}

std::chrono::seconds unmodifiedFor(const FILETIME& written) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return static_cast<long long>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart);
  };
  return std::chrono::seconds((ticks(now) - ticks(written)) / 10000000);  // 100 ns ticks
}

// The SIDs a file this user makes is owned by: the user, and the token's
// owner for new objects (the Administrators group, for an elevated one).
class OwnSids {
 public:
  OwnSids() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    read(token, TokenUser, user_);
    read(token, TokenOwner, owner_);
    CloseHandle(token);
  }
  bool has(PSID sid) const {
    return sid && ((!user_.empty() && EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid)) ||
                   (!owner_.empty() && EqualSid(sid, reinterpret_cast<const TOKEN_OWNER*>(owner_.data())->Owner)));
  }

 private:
  static void read(HANDLE token, TOKEN_INFORMATION_CLASS what, std::vector<DWORD>& into) {
    DWORD size = 0;
    GetTokenInformation(token, what, nullptr, 0, &size);
    into.resize((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    if (size == 0 || !GetTokenInformation(token, what, into.data(), size, &size)) into.clear();
  }
  std::vector<DWORD> user_, owner_;  // DWORD-aligned, as the system wants them
};

// Whether the open `file` is this user's: its owner is one of `own`, or its
// file system keeps no owners (FAT, a USB stick), where it has no other.
bool isOwn(HANDLE file, const OwnSids& own) {
  DWORD flags = 0;
  if (GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
      !(flags & FILE_PERSISTENT_ACLS))
    return true;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  const bool mine = own.has(owner);
  LocalFree(descriptor);
  return mine;
}

// Deletes the leftover `path`: opened for deletion and shared with no one,
// so that a file anyone still holds open is left alone (the writer holds its
// own until it is closed to be moved into place), and the file deleted is
// the one opened and checked: a regular file (never a link or other reparse
// point, which would lead outside the folder, nor a folder), of one link
// (another name of it may be someone's file), and the user's own.
void removeIfUnused(const std::filesystem::path& path, const OwnSids& own) {
  HANDLE file = CreateFileW(path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      info.nNumberOfLinks == 1 && isOwn(file, own)) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(file);
}

}  // namespace

std::uint32_t processSpace() {
  static const std::uint32_t space = [] {
    const std::string facts = processSpaceFacts();
    return facts.empty() ? static_cast<std::uint32_t>(std::random_device()()) : processSpaceTag(facts);
  }();
  return space;
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder / L"~pervedra-*.tmp").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::uint32_t space = processSpace();
  const DWORD self = GetCurrentProcessId();
  const OwnSids own;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::optional<TemporaryName> name = parseTemporaryName<wchar_t>(found.cFileName, L'~');
    if (name && isAbandoned(*name, space, self, unmodifiedFor(found.ftLastWriteTime), hasEnded))
      removeIfUnused(folder / found.cFileName, own);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace pervedra::native
