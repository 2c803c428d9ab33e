// Temporary files left by a process that no longer runs (killed from the
// Task Manager, a power cut), found by their name and removed by the next
// conversion into the folder.
#include <windows.h>

#include "platform/temporary_name.h"

namespace pervedra::native {
namespace {

bool hasEnded(DWORD process) {
  HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
  if (!handle) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  const bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
  CloseHandle(handle);
  return ended;
}

}  // namespace

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder / L"~pervedra-*.tmp").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::optional<std::uint32_t> process = processOfTemporaryFile<wchar_t>(found.cFileName, L'~');
    if (!process || *process == self || !hasEnded(*process)) continue;
    // Opened for deletion and shared with no one: a file that anyone still
    // holds open is left alone, and the file deleted is the one opened.
    HANDLE file = CreateFileW((folder / found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace pervedra::native
