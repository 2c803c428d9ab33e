// Preloaded into the program by the fault tests (LD_PRELOAD) to hold it at
// the first call of one system function, so that a test can act while the
// program stands exactly there: between the close of the temporary file and
// its rename, or between its creation and its lock.
//
//   PERVEDRA_PAUSE_BEFORE=rename|flock   the function
//   PERVEDRA_PAUSE_DIR=FOLDER            FOLDER/paused is created on arrival;
//                                        the call goes on once FOLDER/resume
//                                        exists (or after two minutes)
//   PERVEDRA_NO_UNNAMED_FILES=1          open() refuses O_TMPFILE, as a file
//                                        system without it does (NFS)
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> gPaused{false};

void pauseIfAsked(const char* function) {
  const char* asked = std::getenv("PERVEDRA_PAUSE_BEFORE");
  const char* folder = std::getenv("PERVEDRA_PAUSE_DIR");
  if (!asked || !folder || std::strcmp(asked, function) != 0 || gPaused.exchange(true)) return;
  const std::string paused = std::string(folder) + "/paused", resume = std::string(folder) + "/resume";
  const int marker = ::open(paused.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (marker >= 0) ::close(marker);
  for (int waited = 0; waited < 120 * 100 && ::access(resume.c_str(), F_OK) != 0; ++waited) ::usleep(10000);
}

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  pauseIfAsked("rename");
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

extern "C" int flock(int fd, int operation) {
  pauseIfAsked("flock");
  static const auto real = next<int (*)(int, int)>("flock");
  return real(fd, operation);
}

namespace {

// Whether an open() with `flags` is one the file system is said not to know.
bool refusedAsUnknown(int flags) {
#ifdef O_TMPFILE
  const char* refuse = std::getenv("PERVEDRA_NO_UNNAMED_FILES");
  if (refuse && std::strcmp(refuse, "1") == 0 && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return true;
  }
#endif
  return false;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  if (refusedAsUnknown(flags)) return -1;
  // The mode is there when a file may be made.
  mode_t mode = 0;
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
    std::va_list rest;
    va_start(rest, flags);
    mode = va_arg(rest, mode_t);
    va_end(rest);
  }
  return real(path, flags, mode);
}
