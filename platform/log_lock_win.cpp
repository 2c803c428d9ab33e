// Klaidos.log's lock and bound on Windows, with kernel calls only: the crash
// handler takes them from its exception filter.
#include <windows.h>

#include <algorithm>

#include "errors/log_bound.h"
#include "platform/files_win.h"

namespace pervedra::native {
namespace {

// Asked again every 5 ms: a blocking wait could not be given up, and a
// report takes milliseconds to write.
constexpr DWORD kPauseMilliseconds = 5;
constexpr int kTries = kLogLockWaitSeconds * 200;
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

class HandleLog final : public LogFile {
 public:
  explicit HandleLog(HANDLE log) : log_(log) {}
  bool readAt(std::uint64_t offset, char* into, std::size_t count) override {
    while (count > 0) {
      OVERLAPPED place = at(offset);
      DWORD got = 0;
      if (!ReadFile(log_, into, static_cast<DWORD>(std::min(count, kMaxChunk)), &got, &place) || got == 0) return false;
      into += got;
      offset += got;
      count -= got;
    }
    return true;
  }
  bool writeAt(std::uint64_t offset, std::string_view bytes) override {
    while (!bytes.empty()) {
      OVERLAPPED place = at(offset);
      DWORD put = 0;
      if (!WriteFile(log_, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMaxChunk)), &put, &place) ||
          put == 0)
        return false;
      offset += put;
      bytes.remove_prefix(put);
    }
    return true;
  }
  bool truncate(std::uint64_t size) override {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(log_, end, nullptr, FILE_BEGIN) && SetEndOfFile(log_);
  }

 private:
  HANDLE log_;
};

}  // namespace

bool lockLog(HANDLE log) {
  for (int tried = 0; tried < kTries; ++tried) {
    OVERLAPPED whole{};  // from byte 0, as far as a file can reach
    if (LockFileEx(log, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
      return true;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
    Sleep(kPauseMilliseconds);
  }
  return false;
}

// At once: a lock left to the handle's close is freed when the system gets to it.
void unlockLog(HANDLE log) {
  OVERLAPPED whole{};
  UnlockFileEx(log, 0, MAXDWORD, MAXDWORD, &whole);
}

bool seekLogEnd(HANDLE log, std::uint64_t& end) {
  LARGE_INTEGER place{};
  if (!SetFilePointerEx(log, LARGE_INTEGER{}, &place, FILE_END)) return false;
  end = static_cast<std::uint64_t>(place.QuadPart);
  return true;
}

bool boundLog(HANDLE log, std::uint64_t newest, std::span<char> buffer) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(log, &size)) return false;
  if (static_cast<std::uint64_t>(size.QuadPart) <= kLogLimit) return true;
  HandleLog file(log);
  return keepNewestReports(file, static_cast<std::uint64_t>(size.QuadPart), newest, buffer);
}

}  // namespace pervedra::native
