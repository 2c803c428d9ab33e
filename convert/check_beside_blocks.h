#pragma once
// The bank check of a conversion, made on a helper thread while the
// conversion's own thread makes the blocks: on a machine of two cores the
// conversion then takes about as long as the longer of the two. The
// findings reach the sink in the order the check finds them, all of them
// from the helper thread, and none of them after wait().
//
// A failure on the helper thread is reported there, while its routines are
// still in progress: the report names them, then the conversion's routine it
// works for (through a library frame HB_THREADSTART), then that routine's
// callers.

#include <thread>

#include "convert/bank_check.h"
#include "convert/message_format.h"
#include "convert/mokesis_lines.h"
#include "errors/frame.h"
#include "value/value.h"

namespace pervedra {

class CheckBesideBlocks {
 public:
  // Starts the check of `file` written as `format`, its findings to `sink`,
  // for the routine of `conversion`. `file`, `format`, `sink` and
  // `conversion` must outlive the check. Where no helper thread can start,
  // checks on this thread, before returning.
  CheckBesideBlocks(const PaymentFile& file, const MessageFormat& format, FindingSink& sink, Frame& conversion,
                    Here here = Here::current());
  // Waits for the check to be over.
  ~CheckBesideBlocks() { wait(); }
  CheckBesideBlocks(const CheckBesideBlocks&) = delete;
  CheckBesideBlocks& operator=(const CheckBesideBlocks&) = delete;

  // Returns once every finding has reached the sink.
  void wait();

 private:
  std::thread thread_;
};

}  // namespace pervedra
