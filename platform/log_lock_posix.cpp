// Klaidos.log's lock and bound on POSIX, with system calls only: the crash
// handler takes them from a signal handler.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "errors/log_bound.h"
#include "platform/files_posix.h"

namespace pervedra::native {
namespace {

// An open file description's lock where the system has one (Linux): unlike a
// process's lock it also keeps out a second open in this process, and it goes
// only with this descriptor's close.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

// Asked again every 5 ms: a blocking wait could not be given up, and a
// report takes milliseconds to write.
constexpr long kPauseNanoseconds = 5'000'000;
constexpr int kTries = kLogLockWaitSeconds * 200;

class DescriptorLog final : public LogFile {
 public:
  explicit DescriptorLog(int fd) : fd_(fd) {}
  bool readAt(std::uint64_t offset, char* into, std::size_t count) override {
    while (count > 0) {
      const ssize_t got = ::pread(fd_, into, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      into += got;
      offset += static_cast<std::uint64_t>(got);
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }
  bool writeAt(std::uint64_t offset, std::string_view bytes) override { return writeAllAt(fd_, offset, bytes); }
  bool truncate(std::uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

 private:
  int fd_;
};

}  // namespace

bool lockLog(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from byte 0, and a length of 0: to any end
  for (int tried = 0; tried < kTries; ++tried) {
    if (::fcntl(fd, kSetLock, &whole) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    timespec pause{0, kPauseNanoseconds};
    ::nanosleep(&pause, nullptr);
  }
  return false;
}

bool logSize(int fd, std::uint64_t& size) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool boundLog(int fd, std::uint64_t newest, std::span<char> buffer) {
  std::uint64_t size = 0;
  if (!logSize(fd, size)) return false;
  if (size <= kLogLimit) return true;
  // Linux writes at the end whatever the offset while O_APPEND is set.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_APPEND) != 0) return false;
  DescriptorLog log(fd);
  const bool kept = keepNewestReports(log, size, newest, buffer);
  ::fcntl(fd, F_SETFL, flags);
  return kept;
}

}  // namespace pervedra::native
