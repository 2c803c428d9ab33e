// The output file on Windows: a temporary file beside the target, created
// new and shared with no one but a deleter, flushed and moved over the target.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/output_file.h"
#include "platform/files_win.h"
#include "platform/pending_file.h"
#include "platform/temporary_name.h"

namespace pervedra::native {
namespace {

class WinOutputFile final : public OutputFile {
 public:
  explicit WinOutputFile(const std::filesystem::path& target) {
    // Before the first temporary file: from its creation on, a stop deletes it.
    installStopHandlers();
    // A file the user marked read-only, or a folder, is never replaced.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      status_ = WriteStatus::CannotReplace;
      return;
    }
    existed_ = attributes != INVALID_FILE_ATTRIBUTES;
    // The temporary file lies beside the target, on the same volume, so that
    // the move replaces the target in one step. No one else may read or
    // write it; deleting is shared so that the handlers that end the process
    // early can delete it while it is open. Its name is longer than the
    // target's, so it takes the long-path form: in a folder near MAX_PATH
    // deep, a target that fits must not fail for it.
    const std::wstring full = fullPathOf(target);
    const std::filesystem::path folder = std::filesystem::path(longPathForm(full)).parent_path();
    // The target as the replace names it: absolute, since Wine's ReplaceFileW
    // takes a relative path badly, and in the plain form while it fits, since
    // Wine's takes the long-path form badly too.
    target_ = full.size() < MAX_PATH || isLongPathForm(full) ? full : longPathForm(full);
    removeStaleTemporaryFiles(folder);
    static std::atomic<unsigned> counter{0};
    TemporaryFileStep step;
    for (int attempt = 0; attempt < 100 && file_ == INVALID_HANDLE_VALUE; ++attempt) {
      temporary_ = folder / temporaryFileName(L'~', GetCurrentProcessId(), ++counter);
      file_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file_ == INVALID_HANDLE_VALUE) {
      temporary_.clear();
      status_ = WriteStatus::CannotCreate;
      return;
    }
    holdPendingFile(temporary_);
  }
  ~WinOutputFile() override { abandon(); }
  WinOutputFile(const WinOutputFile&) = delete;
  WinOutputFile& operator=(const WinOutputFile&) = delete;

  bool write(std::string_view bytes) override {
    if (status_ != WriteStatus::Written) return false;
    bool written = false;
    {
      TemporaryFileStep step;
      written = writeAll(file_, bytes);
    }
    if (written) return true;
    // Gone at once: a full disk gets its room back.
    fail(WriteStatus::Incomplete);
    return false;
  }

  WriteStatus commit() override {
    if (status_ != WriteStatus::Written) return status_;
    TemporaryFileStep step;
    bool complete = FlushFileBuffers(file_) != 0;
    complete = CloseHandle(file_) != 0 && complete;
    file_ = INVALID_HANDLE_VALUE;
    if (!complete) {
      fail(WriteStatus::Incomplete);
      return status_;
    }
    // An existing target is replaced by the system's replace operation, which
    // keeps its attributes, security and creation time, as the user set them;
    // a target that is not there (or that a failed replace took away) gets the
    // temporary file moved into its place. A target another program holds
    // open without sharing deletion is refused before the replace is tried:
    // Wine's ReplaceFileW leaves a file of its own behind when it fails so.
    bool replaced = existed_ && canDelete(target_) &&
                    ReplaceFileW(target_.c_str(), temporary_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                 nullptr, nullptr);
    if (!replaced && GetFileAttributesW(target_.c_str()) == INVALID_FILE_ATTRIBUTES) {
      replaced = MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!replaced) {
      fail(WriteStatus::CannotReplace);
      return status_;
    }
    releasePendingFile();
    temporary_.clear();
    return status_;
  }

  void abandon() override {
    if (status_ == WriteStatus::Written && !temporary_.empty()) fail(WriteStatus::Incomplete);
  }

  WriteStatus status() const override { return status_; }

 private:
  // Ends with `status`: the temporary file is closed and deleted.
  void fail(WriteStatus status) {
    status_ = status;
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (temporary_.empty()) return;
    // Deleted before it is forgotten: a stop in between deletes it again,
    // which does no harm, rather than not at all.
    DeleteFileW(temporary_.c_str());
    releasePendingFile();
    temporary_.clear();
  }

  std::filesystem::path target_;    // absolute
  std::filesystem::path temporary_;  // empty once committed or deleted
  bool existed_ = false;             // a file of the target's name was there at the start
  HANDLE file_ = INVALID_HANDLE_VALUE;
  WriteStatus status_ = WriteStatus::Written;
};

}  // namespace

std::unique_ptr<OutputFile> beginOutputFile(const std::filesystem::path& path) {
  return std::make_unique<WinOutputFile>(path);
}

}  // namespace pervedra::native
