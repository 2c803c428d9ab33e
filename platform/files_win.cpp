// Whole-file reading and shared appending on Windows (writing: output_file_win.cpp).
// Paths stay wide from the caller to the system.

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/native.h"
#include "platform/files_win.h"

namespace pervedra::native {
namespace {

// ReadFile and WriteFile move at most a DWORD of bytes per call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (isOpen()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes now and tells whether the close succeeded.
  bool close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// The volume and the index of the file on it, which no other name, link or
// stream of the file changes; false when it cannot be opened.
bool identityOf(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
  Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.isOpen() && GetFileInformationByHandle(file.get(), &info);
}

}  // namespace

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kMaxChunk));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// `path` made absolute as the system would resolve it; `path` itself when
// that fails.
std::wstring fullPathOf(const std::filesystem::path& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path.native();
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path.native();
  full.resize(length);
  return full;
}

bool isLongPathForm(std::wstring_view path) { return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\"); }

// An absolute path in the long-path form ("\\?\C:\...", "\\?\UNC\server\..."),
// which reaches past MAX_PATH; any other path as it is.
std::wstring longPathForm(const std::wstring& full) {
  if (isLongPathForm(full)) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  const bool withDrive = full.size() >= 3 && full[1] == L':' && full[2] == L'\\';
  return withDrive ? L"\\\\?\\" + full : full;
}

// Whether the file could be deleted now: no other program holds it open
// without sharing deletion.
bool canDelete(const std::filesystem::path& path) {
  Handle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.isOpen();
}

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  if (!identityOf(a, first) || !identityOf(b, second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  // Others may go on reading, writing or renaming it (an editor that holds it
  // open). A folder opens only with FILE_FLAG_BACKUP_SEMANTICS, so it fails here.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.isOpen() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return std::nullopt;
  // The bytes go through a small buffer that stays in the cache and are
  // appended: a string sized first would be filled with zeros, one more
  // pass over memory not yet touched.
  const auto total = static_cast<std::size_t>(size.QuadPart);
  std::string bytes;
  bytes.reserve(total);
  constexpr DWORD kPiece = 256 << 10;
  const std::unique_ptr<char[]> piece(new char[kPiece]);
  while (bytes.size() < total) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(total - bytes.size(), kPiece));
    if (!ReadFile(file.get(), piece.get(), chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) break;  // the file shrank while it was read
    bytes.append(piece.get(), got);
  }
  return bytes;
}

HANDLE keepSafeLog(HANDLE log) {
  if (log == INVALID_HANDLE_VALUE) return log;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool safe = GetFileType(log) == FILE_TYPE_DISK && GetFileInformationByHandle(log, &info) &&
                    (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
  if (safe) return log;
  CloseHandle(log);
  return INVALID_HANDLE_VALUE;
}

HANDLE openLogFile(const wchar_t* path) {
  return keepSafeLog(CreateFileW(path, kLogAccess, kLogSharing, nullptr, OPEN_ALWAYS, kLogFlags, nullptr));
}

bool appendShared(const std::filesystem::path& path, std::string_view bytes) {
  Handle file(openLogFile(path.c_str()));
  if (!file.isOpen()) return false;
  // Under the lock no other report comes between this one's pieces or its
  // trimming, and the end stays where it was found. Without it (a writer
  // stopped with the lock held, 10 seconds waited) a report appended in the
  // same instant could be overwritten: the handle writes where it stands.
  const bool locked = lockLog(file.get());
  std::uint64_t newest = 0;
  const bool written = seekLogEnd(file.get(), newest) && writeAll(file.get(), bytes);
  if (written && locked) {
    char buffer[16 * 1024];
    boundLog(file.get(), newest, buffer);
  }
  if (locked) unlockLog(file.get());
  return file.close() && written;
}

// Windows gives large pages only to accounts holding SeLockMemoryPrivilege,
// and only at allocation: nothing to advise afterwards.
void adviseLargeBuffer(void*, std::size_t) {}

}  // namespace pervedra::native
