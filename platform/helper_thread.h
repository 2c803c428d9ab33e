#pragma once
// A thread that works for a routine on the caller's thread: the output file
// written in the background, the bank check made beside the blocks.
//
// It takes no signal from outside: a stop or a fault sent by kill reaches
// the main thread, as in a program of one thread, whose handlers hold back
// a stop while a crash report is written. The thread is born with those
// signals blocked, so there is no moment at which it could take one. A fault
// of its own (an invalid access) stays open to the crash handler: blocked,
// the system would end the process on the spot, leaving the temporary file
// of payment data, no report, and perhaps a core dump.

#include <functional>
#include <thread>

namespace pervedra {

// Starts `work` on a helper thread. Throws std::system_error when no thread
// can be started.
std::thread startHelperThread(std::function<void()> work);

// Whether a conversion hands work to helper threads: not on a machine of a
// single hardware thread, where they would only take turns with the main
// one, nor when the environment says PERVEDRA_THREADS=1 (the same bytes,
// findings and exit code, made on one thread: for comparing the two).
bool helperThreadsWanted();

}  // namespace pervedra
