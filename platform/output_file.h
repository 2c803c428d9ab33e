#pragma once
// An output file written as a stream: the bytes go, as they come, into a
// temporary file beside the target, opened for exclusive use; the temporary
// file replaces the target only when it is complete and flushed to disk. A
// failure, an abandoned file or a process that ends first leaves no partial
// file and the target as it was.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/system.h"

namespace pervedra {

class OutputFile {
 public:
  // An uncommitted file is abandoned.
  virtual ~OutputFile() = default;

  // Appends `bytes`. Returns false when this or an earlier write failed (a
  // full disk, a file size limit) or the file could not be begun; nothing
  // more is written then, and commit() reports the failure.
  virtual bool write(std::string_view bytes) = 0;
  // Overwrites the bytes from `offset` (counted from the start of the file)
  // with `bytes`, all of them within what was written, after the last
  // write: a text left open there, a time stamp, filled in before the
  // commit. Returns false as write() does.
  virtual bool overwrite(std::uint64_t offset, std::string_view bytes) = 0;
  // Flushes the file to disk and puts it in the target's place. Returns
  // Written, or why not; either way no temporary file is left.
  virtual WriteStatus commit() = 0;
  // Closes and deletes the temporary file; the target stays as it was.
  virtual void abandon() = 0;
  // Written while all is well; otherwise the first failure (CannotCreate or
  // CannotReplace when the file could not be begun, Incomplete after a write).
  virtual WriteStatus status() const = 0;
};

namespace native {

// The platform's output file for `path`; never null. When it cannot be
// begun (a folder or a read-only file of that name, no rights, no folder),
// status() says so and nothing is created.
std::unique_ptr<OutputFile> beginOutputFile(const std::filesystem::path& path);

}  // namespace native
}  // namespace pervedra
