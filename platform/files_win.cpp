// Whole-file reading and shared appending on Windows (writing: output_file_win.cpp).
// Paths stay wide from the caller to the system.

#include <windows.h>

#include <algorithm>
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

}  // namespace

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
