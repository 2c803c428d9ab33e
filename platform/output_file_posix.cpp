// The output file on POSIX: a new temporary file beside the target, locked
// from its creation until after the rename, written with plain write()
// calls, synced and renamed over the target.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/files_posix.h"
#include "platform/output_file.h"
#include "platform/pending_file.h"
#include "platform/temporary_name.h"

namespace pervedra::native {
namespace {

// A folder's entry for a renamed file is durable only once the folder is synced.
void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Whether the symbolic link `link` (`info` its own status) may be followed:
// one the user made, or root, or the folder's owner (who may replace
// anything in the folder anyway). Any other link was planted by someone else
// who may write into the folder (a shared folder open to a group): followed,
// it would make the conversion overwrite any file the user can write.
bool mayFollow(const std::filesystem::path& link, const struct stat& info) {
  if (info.st_uid == ::geteuid() || info.st_uid == 0) return true;
  const std::filesystem::path folder = link.parent_path();
  struct stat owner {};
  return ::stat(folder.empty() ? "." : folder.c_str(), &owner) == 0 && owner.st_uid == info.st_uid;
}

// The file the output's name stands for: the file at the end of its symbolic
// links, so that writing replaces that file and each link stays a link, or
// the path as it is when it is not a link. A link to nowhere (or a loop)
// is replaced itself. Nothing when a link on the way may not be followed.
// The path is the one checked link by link, not the name looked up again.
std::optional<std::filesystem::path> throughLinks(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int hop = 0; hop < 40; ++hop) {  // the system's own limit on links in a row
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) return path;
    if (!S_ISLNK(info.st_mode)) return current;
    if (!mayFollow(current, info)) return std::nullopt;
    std::error_code error;
    const std::filesystem::path to = std::filesystem::read_symlink(current, error);
    if (error) return std::nullopt;
    current = to.is_absolute() ? to : current.parent_path() / to;
  }
  return path;
}

// A read-only file is one the user marked so: rename would replace it all the
// same, since only the folder's permission counts, so its mode is asked first.
// Root can write anything, hence the look at the write bits too.
bool isReadOnly(const std::filesystem::path& path, const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// The rights of a new file: 0666 less the umask. The umask can only be read
// by setting it; the console program has no other thread that could create
// a file in between.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A new file in `folder` without a name yet, readable by its owner only and
// already locked (Linux: O_TMPFILE), so that no other run ever finds it
// unlocked. -1 where the system or the file system makes no such file.
int openLockedUnnamed(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
#else
  (void)folder;
  return -1;
#endif
}

// Gives the file of openLockedUnnamed the name `path`. False with errno
// EEXIST when the name is taken.
bool giveName(int fd, const std::filesystem::path& path) {
#ifdef O_TMPFILE
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  // Without /proc, root may name it by the descriptor alone.
  return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
#else
  (void)fd;
  (void)path;
  errno = ENOTSUP;
  return false;
#endif
}

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(const std::filesystem::path& path) {
    // Before the first temporary file: from its creation on, a stop deletes it.
    installStopHandlers();
    const std::optional<std::filesystem::path> target = throughLinks(path);
    if (!target) {
      status_ = WriteStatus::CannotReplace;
      return;
    }
    target_ = *target;
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || isReadOnly(target_, info))) {
      status_ = WriteStatus::CannotReplace;
      return;
    }
    removeStaleTemporaryFiles(target_.parent_path());
    begin();
  }
  ~PosixOutputFile() override { abandon(); }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  bool write(std::string_view bytes) override {
    if (status_ != WriteStatus::Written) return false;
    if (writeAll(fd_, bytes)) return true;
    // Gone at once: a full disk gets its room back.
    fail(WriteStatus::Incomplete);
    return false;
  }

  bool overwrite(std::uint64_t offset, std::string_view bytes) override {
    if (status_ != WriteStatus::Written) return false;
    if (writeAllAt(fd_, offset, bytes)) return true;
    fail(WriteStatus::Incomplete);
    return false;
  }

  WriteStatus commit() override {
    if (status_ != WriteStatus::Written) return status_;
    if (!takeTargetsRights()) {
      fail(WriteStatus::CannotReplace);
      return status_;
    }
    // The lock holds until after the rename: a second descriptor of the same
    // open file keeps it while the first is closed, so that no other run
    // finds the complete file unlocked and takes it for abandoned. The close
    // comes before the rename since it can report a write that failed late
    // (quota, network file systems).
    lockHolder_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    bool complete = lockHolder_ >= 0 && ::fsync(fd_) == 0;
    complete = ::close(fd_) == 0 && complete;
    fd_ = -1;
    if (!complete) {
      fail(WriteStatus::Incomplete);
      return status_;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      fail(WriteStatus::CannotReplace);
      return status_;
    }
    releasePendingFile();
    temporary_.clear();
    ::close(lockHolder_);
    lockHolder_ = -1;
    syncFolder(target_.parent_path());
    return status_;
  }

  void abandon() override {
    if (status_ == WriteStatus::Written && !temporary_.empty()) fail(WriteStatus::Incomplete);
  }

  WriteStatus status() const override { return status_; }

 private:
  // Creates the temporary file beside the target, so that the rename stays
  // within one file system and is atomic. It is ours alone (made new), and
  // readable by its owner only until the commit gives it the target's
  // rights: the payment data is never open to others. It is locked for as
  // long as it is written, from before it has a name where the file system
  // can make a file without one: a later run that finds it
  // (removeStaleTemporaryFiles) leaves it alone while the lock is held. A
  // stop waits until the file is recorded as pending.
  void begin() {
    static std::atomic<unsigned> counter{0};
    TemporaryFileStep step;
    const std::filesystem::path folder = target_.parent_path();
    int unnamed = openLockedUnnamed(folder);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      temporary_ = folder / temporaryFileName('.', processSpace(), static_cast<std::uint32_t>(::getpid()), ++counter);
      if (unnamed >= 0) {
        if (giveName(unnamed, temporary_)) {
          std::swap(fd_, unnamed);
          break;
        }
        if (errno == EEXIST) continue;
        // This file system cannot name it: the file is made with its name.
        ::close(unnamed);
        unnamed = -1;
      }
      fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ >= 0) ::flock(fd_, LOCK_EX | LOCK_NB);
      else if (errno != EEXIST) break;
    }
    if (unnamed >= 0) ::close(unnamed);
    if (fd_ < 0) {
      temporary_.clear();
      status_ = WriteStatus::CannotCreate;
      return;
    }
    holdPendingFile(temporary_);
  }

  // The complete file takes the rights the user gave the one it replaces (a
  // private file stays private): its owner where this user may give it, then
  // its mode (a change of owner clears set-id bits). With nothing to replace,
  // it takes the rights of any new file.
  bool takeTargetsRights() {
    struct stat info {};
    if (::stat(target_.c_str(), &info) != 0) return ::fchmod(fd_, newFileMode()) == 0;
    // Only root may give a file away: for others the replacement stays theirs.
    [[maybe_unused]] const bool owned = ::fchown(fd_, info.st_uid, info.st_gid) == 0;
    return ::fchmod(fd_, info.st_mode & 07777) == 0;
  }

  // Ends with `status`: the temporary file is closed and deleted.
  void fail(WriteStatus status) {
    status_ = status;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
      // Deleted before it is forgotten: a stop in between deletes it again,
      // which does no harm, rather than not at all.
      ::unlink(temporary_.c_str());
      releasePendingFile();
      temporary_.clear();
    }
    // Unlocked only once deleted.
    if (lockHolder_ >= 0) ::close(lockHolder_);
    lockHolder_ = -1;
  }

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty once committed or deleted
  int fd_ = -1;
  int lockHolder_ = -1;  // the lock's second descriptor, from the close to the rename
  WriteStatus status_ = WriteStatus::Written;
};

}  // namespace

std::unique_ptr<OutputFile> beginOutputFile(const std::filesystem::path& path) {
  return std::make_unique<PosixOutputFile>(path);
}

}  // namespace pervedra::native
