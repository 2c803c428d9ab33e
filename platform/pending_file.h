#pragma once
// The temporary file of the output being written, known to every path that
// ends the process before the file is committed: the error handler, the
// crash handlers, and a stop asked from outside (POSIX: the stop signals of
// platform/stop_signals_posix.h; Windows: Ctrl+C, Ctrl+Break, closing the
// console). Each deletes it, so that no temporary file of payment data is
// left behind.

#include <filesystem>

#ifndef _WIN32
#include "platform/stop_signals_posix.h"
#endif

namespace pervedra::native {

// Installs, once, what makes every stop delete the pending file: the stop
// handlers (POSIX: a stop signal inherited as ignored stays ignored, and
// SIGXFSZ is ignored, so that a write past the file size limit fails like a
// full disk instead of ending the process; Windows: the console handler).
// Called before the first temporary file is opened.
void installStopHandlers();

// Records `temporary` as the file to delete should the process end now.
void holdPendingFile(const std::filesystem::path& temporary);
// Forgets it: its owner has committed or deleted it.
void releasePendingFile();
// Deletes the pending temporary file, if any, and forgets it. Safe inside a
// signal handler or an exception filter: one system call on a path held in
// static memory. The process is ending from then on: a file that another
// thread records later is deleted as it is recorded.
void removePendingFile();

// A step of work on the temporary file that a stop must not cut in two: a
// stop that comes meanwhile takes effect once the step is over. On POSIX the
// stop signals are blocked (the handler runs on this very thread, which does
// not go on after it, so only the creation needs a step: a file created but
// not yet recorded would be left). On Windows the console handler runs on a
// thread of its own while this one goes on: it waits for the step in
// progress (a few seconds at most: a write stalled on a share that has gone
// does not hold the stop), and once it has begun a new step never starts (it
// waits for the process to end), so nothing is written or created after the
// deletion.
class TemporaryFileStep {
 public:
  TemporaryFileStep();
  ~TemporaryFileStep();
  TemporaryFileStep(const TemporaryFileStep&) = delete;
  TemporaryFileStep& operator=(const TemporaryFileStep&) = delete;

 private:
#ifndef _WIN32
  StopsHeld held_;
#endif
};

#ifdef _WIN32
// What a stop from the console does on its own thread before the process
// ends: waits for the step in progress (a few seconds at most), deletes the
// pending file, and keeps every later step from starting.
void stopFileWork();
#endif

}  // namespace pervedra::native
