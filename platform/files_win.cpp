// Whole-file reading, exclusive writing and shared appending on Windows.
// Paths stay wide from the caller to the system.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/native.h"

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

// The volume and the index of the file on it, which no other name, link or
// stream of the file changes; false when it cannot be opened.
bool identityOf(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
  Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.isOpen() && GetFileInformationByHandle(file.get(), &info);
}

// Whether the file could be deleted now: no other program holds it open
// without sharing deletion.
bool canDelete(const std::filesystem::path& path) {
  Handle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.isOpen();
}

}  // namespace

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
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMaxChunk));
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) break;  // the file shrank while it was read
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

WriteStatus writeWholeFile(const std::filesystem::path& target, std::string_view bytes) {
  // A file the user marked read-only, or a folder, is never replaced.
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return WriteStatus::CannotReplace;
  }

  // The temporary file lies beside the target, on the same volume, so that
  // the move replaces the target in one step. Share mode 0: ours alone. Its
  // name is longer than the target's, so it takes the long-path form: in a
  // folder near MAX_PATH deep, a target that fits must not fail for it.
  static std::atomic<unsigned> counter{0};
  const std::wstring full = fullPathOf(target);
  const std::filesystem::path folder = std::filesystem::path(longPathForm(full)).parent_path();
  // The target as the replace below names it: absolute, since Wine's
  // ReplaceFileW takes a relative path badly, and in the plain form while it
  // fits, since Wine's takes the long-path form badly too.
  const std::filesystem::path whole = full.size() < MAX_PATH || isLongPathForm(full) ? full : longPathForm(full);
  std::filesystem::path temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder / (L"~pervedra-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(++counter) + L".tmp");
    created = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return WriteStatus::CannotCreate;
  }
  if (created == INVALID_HANDLE_VALUE) return WriteStatus::CannotCreate;

  Handle file(created);
  bool complete = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
  complete = file.close() && complete;
  if (!complete) {
    DeleteFileW(temporary.c_str());
    return WriteStatus::Incomplete;
  }
  // An existing target is replaced by the system's replace operation, which
  // keeps its attributes, security and creation time, as the user set them;
  // a target that is not there (or that a failed replace took away) gets the
  // temporary file moved into its place. A target another program holds
  // open without sharing deletion is refused before the replace is tried:
  // Wine's ReplaceFileW leaves a file of its own behind when it fails so.
  bool replaced = attributes != INVALID_FILE_ATTRIBUTES && canDelete(whole) &&
                  ReplaceFileW(whole.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                               nullptr);
  if (!replaced && GetFileAttributesW(whole.c_str()) == INVALID_FILE_ATTRIBUTES) {
    replaced = MoveFileExW(temporary.c_str(), whole.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!replaced) {
    DeleteFileW(temporary.c_str());
    return WriteStatus::CannotReplace;
  }
  return WriteStatus::Written;
}

bool appendShared(const std::filesystem::path& path, std::string_view bytes) {
  // FILE_APPEND_DATA alone puts every write at the end of the file as it is
  // then, so reports of two processes never overwrite each other; one write
  // call keeps each report in one piece.
  Handle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.isOpen()) return false;
  bool written = writeAll(file.get(), bytes);
  return file.close() && written;
}

// Windows gives large pages only to accounts holding SeLockMemoryPrivilege,
// and only at allocation: nothing to advise afterwards.
void adviseLargeBuffer(void*, std::size_t) {}

}  // namespace pervedra::native
