// The output file on POSIX: a temporary file beside the target, opened with
// O_EXCL, written with plain write() calls, synced and renamed over the target.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

// The file a symbolic link names, so that writing replaces that file and the
// link stays a link; any other path as it is.
std::filesystem::path throughLinks(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target;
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

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(const std::filesystem::path& path) : target_(throughLinks(path)) {
    // Before the first temporary file: from its creation on, a stop deletes it.
    installStopHandlers();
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
    while (!bytes.empty()) {
      const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fail(WriteStatus::Incomplete);
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
      offset += static_cast<std::uint64_t>(n);
    }
    return true;
  }

  WriteStatus commit() override {
    if (status_ != WriteStatus::Written) return status_;
    if (!takeTargetsRights()) {
      fail(WriteStatus::CannotReplace);
      return status_;
    }
    // A close can report a write that failed late (quota, network file systems).
    bool complete = ::fsync(fd_) == 0;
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
    syncFolder(target_.parent_path());
    return status_;
  }

  void abandon() override {
    if (status_ == WriteStatus::Written && !temporary_.empty()) fail(WriteStatus::Incomplete);
  }

  WriteStatus status() const override { return status_; }

 private:
  // Creates the temporary file beside the target, so that the rename stays
  // within one file system and is atomic. O_EXCL makes it ours alone, and it
  // is readable by its owner only until the commit gives it the target's
  // rights: the payment data is never open to others. A stop waits until the
  // file is recorded as pending.
  void begin() {
    static std::atomic<unsigned> counter{0};
    TemporaryFileStep step;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      temporary_ = target_.parent_path() /
                   temporaryFileName('.', static_cast<std::uint32_t>(::getpid()), ++counter);
      fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      temporary_.clear();
      status_ = WriteStatus::CannotCreate;
      return;
    }
    holdPendingFile(temporary_);
    // Locked for as long as it is written: a later run that finds it
    // (removeStaleTemporaryFiles) leaves it alone while the lock is held.
    ::flock(fd_, LOCK_EX | LOCK_NB);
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
    if (temporary_.empty()) return;
    // Deleted before it is forgotten: a stop in between deletes it again,
    // which does no harm, rather than not at all.
    ::unlink(temporary_.c_str());
    releasePendingFile();
    temporary_.clear();
  }

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty once committed or deleted
  int fd_ = -1;
  WriteStatus status_ = WriteStatus::Written;
};

}  // namespace

std::unique_ptr<OutputFile> beginOutputFile(const std::filesystem::path& path) {
  return std::make_unique<PosixOutputFile>(path);
}

}  // namespace pervedra::native
