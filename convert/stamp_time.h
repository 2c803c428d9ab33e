#pragma once
// The time behind a conversion's identifiers (MsgId, the PmtInfId prefix,
// CreDtTm): the local clock, except that a conversion never reuses a
// millisecond that an earlier conversion of the same process used. Eight
// files converted by one command on a fast disk, or two on Windows, whose
// clock moves in steps of about 15.6 ms, would otherwise share one MsgId, and
// a bank refuses every file after the first as a duplicate.

#include "value/value.h"

namespace pervedra {

// The time for the next stamp, read through currentSystem(). The first stamp
// of a conversion (`firstOfConversion`) is the clock's time, or the
// millisecond after the last stamp used when the clock has not moved past it;
// the later stamps of the same conversion are the clock's time but never
// earlier than the last stamp used, so no stamp of one conversion can equal
// one of another.
DateTime stampTime(bool firstOfConversion);

// Forgets every stamp used, as a new process starts: for tests that fix the clock.
void forgetStampTimes();

}  // namespace pervedra
