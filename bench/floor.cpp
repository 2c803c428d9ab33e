// The physical floor of a conversion: read every byte of the input and write
// the same number of output bytes as the converter, with plain read() and
// write() calls through one reused 1 MB buffer, and nothing else. Every
// output byte is produced in memory once (copied from the input). No
// converter can cost less; one that holds the whole input and the whole
// document in memory also pays for first touching that memory.
//
//   pervedra-floor IN OUT BYTES [--fsync]
//
// --fsync also flushes the file to the disk before closing it, as the
// converter does before it replaces the target.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

// read() until `size` bytes or the end; the count read, or -1.
long long readSome(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--fsync") != 0)) {
    std::fprintf(stderr, "usage: pervedra-floor IN OUT BYTES [--fsync]\n");
    return 2;
  }
  const std::size_t size = std::strtoull(argv[3], nullptr, 10);
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) {
    std::fprintf(stderr, "pervedra-floor: cannot open %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  std::vector<char> input(kChunk), output(kChunk);
  std::size_t written = 0, held = 0, at = 0;
  // Read the input chunk by chunk and copy each into the output; once the
  // input is used up, its last chunk is copied again until the output is complete.
  bool more = true;
  while (written < size) {
    if (at == held) {
      long long got = more ? readSome(in, input.data(), kChunk) : 0;
      if (got < 0) return 1;
      if (got == 0) {
        if (held == 0 && written == 0) {
          std::fprintf(stderr, "pervedra-floor: %s is empty\n", argv[1]);
          return 1;
        }
        more = false;  // past the end: keep copying the last chunk
      } else {
        held = static_cast<std::size_t>(got);
      }
      at = 0;
    }
    const std::size_t n = std::min({kChunk, size - written, held - at});
    std::memcpy(output.data(), input.data() + at, n);
    if (!writeAll(out, output.data(), n)) return 1;
    at += n;
    written += n;
  }
  if (argc == 5 && ::fsync(out) != 0) return 1;
  return ::close(out) == 0 && ::close(in) == 0 ? 0 : 1;
}
