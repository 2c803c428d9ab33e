// The output file on Windows: a temporary file beside the target, created
// new and shared with no one but a deleter, flushed and moved over the target.
#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/files_win.h"
#include "platform/pending_file.h"
#include "platform/temporary_name.h"

namespace pervedra::native {
namespace {

// The rights of the temporary file while its data is incomplete: the
// current user alone, not what the folder would give others. Where the
// descriptor cannot be built, the file takes the folder's rights, as the
// folder allows (and a file system without rights, FAT, ignores it anyway).
class OwnerOnly {
 public:
  OwnerOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size);
    const bool known = size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    CloseHandle(token);
    if (!known) return;
    PSID user = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user));
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    ready_ = InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) &&
             InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
             SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  }
  SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }

 private:
  std::vector<DWORD> user_, acl_;  // DWORD-aligned, as the system wants them
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

// A file that becomes a new target takes the rights any new file of its
// folder gets: its owner-only list gives way to the folder's inherited entries.
void takeFolderRights(const std::filesystem::path& file) {
  ACL none{};
  if (!InitializeAcl(&none, sizeof none, ACL_REVISION)) return;
  SetNamedSecurityInfoW(const_cast<wchar_t*>(file.c_str()), SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, &none,
                        nullptr);
}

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
    OwnerOnly ownerOnly;
    TemporaryFileStep step;
    for (int attempt = 0; attempt < 100 && file_ == INVALID_HANDLE_VALUE; ++attempt) {
      temporary_ = folder / temporaryFileName(L'~', processSpace(), GetCurrentProcessId(), ++counter);
      file_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, ownerOnly.attributes(), CREATE_NEW,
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
    return status_ == WriteStatus::Written && writeStep([&] { return writeAll(file_, bytes); });
  }

  bool overwrite(std::uint64_t offset, std::string_view bytes) override {
    LARGE_INTEGER at{}, end{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    // Written at `offset`, then the file pointer goes back to the end.
    return status_ == WriteStatus::Written && writeStep([&] {
             return SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) && writeAll(file_, bytes) &&
                    SetFilePointerEx(file_, end, nullptr, FILE_END);
           });
  }

  WriteStatus commit() override {
    if (status_ != WriteStatus::Written) return status_;
    TemporaryFileStep step;
    // From this close to the replace no handle keeps the file from another
    // run's cleanup: the replace opens it sharing nothing, so none may stay
    // open. That run leaves it all the same: on this machine it finds this
    // process running, and one elsewhere (a network share) leaves a file
    // modified within the last day (isAbandoned).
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
    // temporary file moved into its place, with the rights of a new file. A target another program holds
    // open without sharing deletion is refused before the replace is tried:
    // Wine's ReplaceFileW leaves a file of its own behind when it fails so.
    bool replaced = existed_ && canDelete(target_) &&
                    ReplaceFileW(target_.c_str(), temporary_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                 nullptr, nullptr);
    if (!replaced && GetFileAttributesW(target_.c_str()) == INVALID_FILE_ATTRIBUTES) {
      takeFolderRights(temporary_);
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
  // One write to the temporary file, as a step a console stop waits for; a
  // failed one deletes the file at once, so that a full disk gets its room back.
  template <class Write>
  bool writeStep(Write write) {
    bool written = false;
    {
      TemporaryFileStep step;
      written = write();
    }
    if (!written) fail(WriteStatus::Incomplete);
    return written;
  }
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
