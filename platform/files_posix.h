#pragma once
// What the POSIX file services share: whole writes through one descriptor,
// and the opening of the error log.

#include <cstdint>
#include <span>
#include <string_view>

namespace pervedra::native {

// Writes all of `bytes` to `fd`, in pieces the system takes, going on after
// an interrupted call. Returns false when a write fails (a full disk, the
// file size limit).
bool writeAll(int fd, std::string_view bytes);
// The same at `offset`, the file's own offset left as it was.
bool writeAllAt(int fd, std::uint64_t offset, std::string_view bytes);

// Opens the error log `path` for appending, created readable by its owner
// only. Returns -1, writing nothing, for a log that is not safe to write: a
// symbolic link of that name (never followed: the report would land in
// whatever file it names), anything but a regular file, or a log of the
// user's that is open to others (every log an older build made) and cannot
// be narrowed to 0600; the report holds names, accounts and personal codes.
// Safe in a signal handler: system calls only.
int openLogFile(const char* path);

// The log's lock and bound (log_lock_posix.cpp), taken in this order by every
// writer of a report, so that reports never meet and the oldest can be moved
// away whole. Safe in a signal handler: system calls only.
//
// Locks the whole log for this descriptor alone (an open file description's
// lock: a second open in this very process waits too). Waits for another
// writer's report at most kLogLockWaitSeconds; false when the lock was not had (a
// writer stopped with the lock held: the report is then appended without it,
// and the log is not trimmed). The lock goes with the descriptor's close.
bool lockLog(int fd);
inline constexpr int kLogLockWaitSeconds = 10;
// The log's size: where a report appended now begins.
bool logSize(int fd, std::uint64_t& size);
// After a report appended at `newest`: drops the oldest reports, each whole,
// until the log is within kLogLimit (errors/log_bound.h). `buffer` carries
// the bytes moved. The lock must be held.
bool boundLog(int fd, std::uint64_t newest, std::span<char> buffer);

}  // namespace pervedra::native
