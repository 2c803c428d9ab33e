#include "convert/check_beside_blocks.h"

#include <system_error>

#include "platform/helper_thread.h"

namespace pervedra {

CheckBesideBlocks::CheckBesideBlocks(const PaymentFile& file, const MessageFormat& format, FindingSink& sink,
                                     Frame& conversion, Here here) {
  try {
    // Nothing here catches what the check throws (it raises nothing, but
    // memory may run out): the exception goes to the process's handler with
    // the check's frames still in place, and the report names them.
    thread_ = startHelperThread([&file, &format, &sink, &conversion, here] {
      Frame thread(Frame::Library{}, conversion, "HB_THREADSTART");
      checkPayments(file, format, sink, nullptr, here);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the check is made here.
    checkPayments(file, format, sink, nullptr, here);
  }
}

void CheckBesideBlocks::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace pervedra
