// Temporary files left by a process that no longer runs (SIGKILL, a power
// cut), found by their name and removed by the next conversion into the folder.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/temporary_name.h"

namespace pervedra::native {
namespace {

// What tells this space of process ids from every other: on Linux the boot
// (another machine, or this one booted again, has another boot id) and the
// PID namespace (the device and inode of its namespace file); elsewhere the
// host. Empty when the system does not say.
std::string processSpaceFacts() {
#ifdef __linux__
  std::ifstream boot("/proc/sys/kernel/random/boot_id");
  std::string bootId;
  struct stat ns {};
  if (!std::getline(boot, bootId) || bootId.empty() || ::stat("/proc/self/ns/pid", &ns) != 0) return {};
  std::ostringstream facts;
  facts << bootId << '/' << ns.st_dev << ':' << ns.st_ino;
  return facts.str();
#else
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return {};
  return std::string(host) + '/' + std::to_string(::gethostid());
#endif
}

bool hasEnded(std::uint32_t process) {
  return process <= INT_MAX && ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// A file that may be deleted as a leftover: a regular file (never a link,
// which would lead outside the folder, nor a folder), of one link (another
// name of it may be someone's file), and the user's own.
bool isOwnLeftover(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

std::chrono::seconds unmodifiedFor(const struct stat& info) {
  return std::chrono::seconds(std::time(nullptr) - info.st_mtime);
}

// Deletes the leftover `name` unless someone holds its lock: the writer
// locks its temporary file from before it has a name until after the
// rename, which also tells a live writer that kill() cannot see. The file
// deleted is the one that was checked, not one put there since.
void removeIfUnused(int folder, const char* name) {
  struct stat opened {}, again {};
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::fstat(fd, &opened) == 0 && isOwnLeftover(opened) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(folder, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_dev == opened.st_dev &&
      again.st_ino == opened.st_ino)
    ::unlinkat(folder, name, 0);
  ::close(fd);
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
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return;
  const std::uint32_t space = processSpace();
  const auto self = static_cast<std::uint32_t>(::getpid());
  while (const dirent* entry = ::readdir(listing)) {
    const std::optional<TemporaryName> name = parseTemporaryName<char>(entry->d_name, '.');
    struct stat info {};
    if (name && ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && isOwnLeftover(info) &&
        isAbandoned(*name, space, self, unmodifiedFor(info), hasEnded))
      removeIfUnused(::dirfd(listing), entry->d_name);
  }
  ::closedir(listing);
}

}  // namespace pervedra::native
