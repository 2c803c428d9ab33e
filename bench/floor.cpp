// The physical floor of a conversion: read the input file whole and write the
// same number of output bytes, with plain read() and write() calls and nothing
// else. Every output byte is produced in memory once (copied from the input,
// so the pages are touched as the converter touches its buffer), then written
// in one go. A conversion can cost no less than this.
//
//   pervedra-floor IN OUT BYTES [--fsync]
//
// --fsync also flushes the file to the disk before closing it, as the
// converter does before it replaces the target.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool readAll(const char* path, std::string& bytes) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return ::close(fd) == 0;
}

bool writeAll(const char* path, std::string_view bytes, bool sync) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (sync && ::fsync(fd) != 0) return false;
  return ::close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--fsync") != 0)) {
    std::fprintf(stderr, "usage: pervedra-floor IN OUT BYTES [--fsync]\n");
    return 2;
  }
  std::string input;
  if (!readAll(argv[1], input) || input.empty()) {
    std::fprintf(stderr, "pervedra-floor: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::size_t size = std::strtoull(argv[3], nullptr, 10);
  std::string output;
  output.reserve(size);  // sized once, as the converter sizes its buffer
  while (output.size() < size) output.append(input, 0, std::min(input.size(), size - output.size()));
  if (!writeAll(argv[2], output, argc == 5)) {
    std::fprintf(stderr, "pervedra-floor: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
