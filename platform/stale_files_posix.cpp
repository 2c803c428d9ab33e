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

#include "platform/temporary_name.h"

namespace pervedra::native {
namespace {

bool hasEnded(std::uint32_t process) {
  return process <= INT_MAX && ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// Deletes the regular file `name` unless someone holds its lock: the writer
// locks its temporary file for as long as it writes, which tells a live
// writer that kill() cannot see (another PID namespace sharing the folder).
// The file deleted is the one that was checked, not one put there since.
void removeIfUnused(int folder, const char* name) {
  struct stat named {}, opened {};
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return;
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    ::unlinkat(folder, name, 0);
  ::close(fd);
}

}  // namespace

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return;
  const auto self = static_cast<std::uint32_t>(::getpid());
  while (const dirent* entry = ::readdir(listing)) {
    const std::optional<std::uint32_t> process = processOfTemporaryFile<char>(entry->d_name, '.');
    if (process && *process != self && hasEnded(*process)) removeIfUnused(::dirfd(listing), entry->d_name);
  }
  ::closedir(listing);
}

}  // namespace pervedra::native
