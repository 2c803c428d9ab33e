#pragma once
// The temporary file of the output being written, known to every path that
// ends the process before the file is committed: the error handler, the
// crash handlers, and a stop asked from outside (SIGTERM, SIGINT, SIGHUP;
// on Windows Ctrl+C, Ctrl+Break and closing the console). Each deletes it,
// so that no temporary file of payment data is left behind.

#include <filesystem>

namespace pervedra::native {

// Records `temporary` as the file to delete should the process end now.
// The first call installs the stop handlers.
void holdPendingFile(const std::filesystem::path& temporary);
// Forgets it: its owner has committed or deleted it.
void releasePendingFile();
// Deletes the pending temporary file, if any, and forgets it. Safe inside a
// signal handler or an exception filter: one system call on a path held in
// static memory.
void removePendingFile();

}  // namespace pervedra::native
