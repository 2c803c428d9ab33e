#pragma once
// What the POSIX file services share: whole writes through one descriptor.

#include <string_view>

namespace pervedra::native {

// Writes all of `bytes` to `fd`, in pieces the system takes, going on after
// an interrupted call. Returns false when a write fails (a full disk, the
// file size limit).
bool writeAll(int fd, std::string_view bytes);

}  // namespace pervedra::native
