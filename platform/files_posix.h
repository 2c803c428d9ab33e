#pragma once
// What the POSIX file services share: whole writes through one descriptor,
// and the opening of the error log.

#include <string_view>

namespace pervedra::native {

// Writes all of `bytes` to `fd`, in pieces the system takes, going on after
// an interrupted call. Returns false when a write fails (a full disk, the
// file size limit).
bool writeAll(int fd, std::string_view bytes);

// Opens the error log `path` for appending, created readable by its owner
// only. Returns -1, writing nothing, for a log that is not safe to write: a
// symbolic link of that name (never followed: the report would land in
// whatever file it names), anything but a regular file, or a log of the
// user's that is open to others (every log an older build made) and cannot
// be narrowed to 0600; the report holds names, accounts and personal codes.
// Safe in a signal handler: system calls only.
int openLogFile(const char* path);

}  // namespace pervedra::native
