// Whole-file reading and shared appending on POSIX (writing: output_file_posix.cpp).

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/files_posix.h"
#include "platform/native.h"
#include "platform/stop_signals_posix.h"

namespace pervedra::native {
namespace {

// Linux moves at most about 2 GiB in one read or write call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and tells whether the close succeeded: a close can report a
  // write that failed late (quota, network file systems).
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), kMaxChunk));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool writeAllAt(int fd, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), std::min(bytes.size(), kMaxChunk), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

void adviseLargeBuffer(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Below a few huge pages the advice buys nothing. The range is taken
  // inward to whole pages: the pages around it may hold other data.
  constexpr std::size_t kWorthIt = std::size_t{8} << 20;
  if (bytes < kWorthIt) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a named pipe from blocking the open; it is then refused
  // below like any file that is not regular.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // A file of many MB is read into large pages: faulting in 4 KB pages costs
  // more than the read itself. The bytes go through a small buffer that
  // stays in the cache and are appended: a string sized first would be
  // filled with zeros, one more pass over memory not yet touched.
  std::string bytes;
  const auto size = static_cast<std::size_t>(info.st_size);
  bytes.reserve(size);
  adviseLargeBuffer(bytes.data(), bytes.capacity());
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  const std::unique_ptr<char[]> piece(new char[kPiece]);
  while (bytes.size() < size) {
    const ssize_t got = ::read(file.get(), piece.get(), std::min(size - bytes.size(), kPiece));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;  // the file shrank while it was read
    bytes.append(piece.get(), static_cast<std::size_t>(got));
  }
  return bytes;
}

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {}, second {};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int openLogFile(const char* path) {
  // O_NONBLOCK: a named pipe of that name does not hold the open up; it is
  // refused below like any file that is not regular.
  // Read too: the oldest reports are moved away by reading what follows them.
  const int fd = ::open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  const bool safe = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    (info.st_uid != ::geteuid() || (info.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
  if (safe) return fd;
  ::close(fd);
  return -1;
}

bool appendShared(const std::filesystem::path& path, std::string_view bytes) {
  // A stop from outside waits until the report is in and the log within its
  // bound: cut while the reports are moved, it would leave half of one.
  const StopsHeld stops;
  Descriptor file(openLogFile(path.c_str()));
  if (file.get() < 0) return false;
  // Under the lock no other report comes between this one's pieces or its
  // trimming. O_APPEND puts every write at the end of the file as it is
  // then, so that a report appended without the lock (a writer stopped with
  // it held) overwrites none.
  std::uint64_t newest = 0;
  const bool locked = lockLog(file.get()) && logSize(file.get(), newest);
  const bool written = writeAll(file.get(), bytes);
  if (written && locked) {
    char buffer[16 * 1024];
    boundLog(file.get(), newest, buffer);
  }
  return file.close() && written;
}

}  // namespace pervedra::native
