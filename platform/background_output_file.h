#pragma once
// An output file whose writes are made by a thread of their own, so that the
// system's copying of one buffer into the file overlaps the making of the
// next: on a machine of two cores a conversion then takes about as long as
// the longer of the two, not their sum.
//
// write() hands the bytes over and returns; they must stay as they are until
// the next call on the file (a writer that fills one buffer while the other
// is written). Every other call first waits for the write in progress, so
// overwrite(), commit(), abandon() and status() see every byte handed over.
// A failed write is reported by the next call, as a synchronous file reports
// an earlier failure.

#include <functional>
#include <memory>

#include "platform/output_file.h"

namespace pervedra {

// Runs the writing thread's work, `writes`, inside whatever the caller sets
// up around it on that thread (the routine a failure report names).
using AroundWrites = std::function<void(const std::function<void()>& writes)>;

// `file`, written in the background; where no thread can be started, `file`
// as it is, written by the caller's thread.
std::unique_ptr<OutputFile> writtenInBackground(std::unique_ptr<OutputFile> file, const AroundWrites& around = {});

}  // namespace pervedra
