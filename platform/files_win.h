#pragma once
// What the Windows file services share: whole writes through one handle,
// absolute paths, the long-path form that reaches past MAX_PATH, and whether
// a file may be deleted now.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pervedra::native {

// Writes all of `bytes` to `file`, a DWORD's worth at most per call.
// Returns false when a write fails (a full disk, a quota).
bool writeAll(HANDLE file, std::string_view bytes);

// `path` made absolute as the system would resolve it; `path` itself when
// that fails.
std::wstring fullPathOf(const std::filesystem::path& path);
// Whether `path` is already in the "\\?\" or "\\.\" form.
bool isLongPathForm(std::wstring_view path);
// An absolute path in the long-path form ("\\?\C:\...", "\\?\UNC\server\..."),
// which reaches past MAX_PATH; any other path as it is.
std::wstring longPathForm(const std::wstring& full);
// Opens the error log `path` for appending, shared for reading and appending
// by others (two processes may report at once) and created when missing, with
// the folder's rights. INVALID_HANDLE_VALUE, writing nothing, for a log that
// is not safe to write: a reparse point of that name (a symbolic link or a
// junction, never followed: the report would land in whatever it names) or
// anything but a file on a disk. Safe in an exception filter: kernel calls only.
HANDLE openLogFile(const wchar_t* path);
// The open itself and the check after it, for the crash handler, which does
// them in its own frame: after a stack overflow there is no room for another.
// Read and written where it stands too: the oldest reports are moved away.
inline constexpr DWORD kLogAccess = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES;
inline constexpr DWORD kLogSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
inline constexpr DWORD kLogFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
// Closes `log` unless it is safe to write; returns what is left open.
HANDLE keepSafeLog(HANDLE log);

// The log's lock and bound (log_lock_win.cpp), taken in this order by every
// writer of a report, so that reports never meet and the oldest can be moved
// away whole. Kernel calls only: the crash handler takes them too.
//
// Locks the whole log for this handle alone; waits for another writer's
// report at most kLogLockWaitSeconds; false when the lock was not had (a
// writer stopped with the lock held: the report is then appended without it,
// and the log is not trimmed).
bool lockLog(HANDLE log);
void unlockLog(HANDLE log);
inline constexpr int kLogLockWaitSeconds = 10;
// Moves the handle to the log's end, where the writes that follow append,
// and gives that place: where a report appended now begins.
bool seekLogEnd(HANDLE log, std::uint64_t& end);
// After a report appended at `newest`: drops the oldest reports, each whole,
// until the log is within kLogLimit (errors/log_bound.h). `buffer` carries
// the bytes moved. The lock must be held.
bool boundLog(HANDLE log, std::uint64_t newest, std::span<char> buffer);
// Whether the file could be deleted now: no other program holds it open
// without sharing deletion.
bool canDelete(const std::filesystem::path& path);

}  // namespace pervedra::native
