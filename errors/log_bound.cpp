#include "errors/log_bound.h"

#include <algorithm>
#include <array>

namespace pervedra {
namespace {

// The last line end of a report and the separator after it: the next report
// begins right after these bytes.
constexpr std::size_t kMarkSize = 2 + kReportSeparator.size();
constexpr std::array<char, kMarkSize> kMarkBytes = [] {
  std::array<char, kMarkSize> mark{};
  mark[0] = '\r';
  mark[1] = '\n';
  for (std::size_t i = 2; i < kMarkSize; ++i) mark[i] = '=';
  return mark;
}();
constexpr std::string_view kMark(kMarkBytes.data(), kMarkSize);

// The first report that begins at or after `from` and before `newest`;
// `newest` when there is none. Read a buffer at a time, each overlapping the
// one before by a mark less one byte, so that a mark cut by the buffer's end is
// found whole in the next.
bool firstReportFrom(LogFile& log, std::uint64_t from, std::uint64_t newest, std::span<char> buffer,
                     std::uint64_t& found) {
  found = newest;
  std::uint64_t at = from > kMarkSize ? from - kMarkSize : 0;
  while (at + kMarkSize < newest) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), newest - at));
    if (!log.readAt(at, buffer.data(), count)) return false;
    const std::string_view read(buffer.data(), count);
    for (std::size_t mark = read.find(kMark); mark != std::string_view::npos; mark = read.find(kMark, mark + 1)) {
      const std::uint64_t begins = at + mark + kMarkSize;
      if (begins >= from && begins < newest) {
        found = begins;
        return true;
      }
    }
    at += count - (kMarkSize - 1);
  }
  return true;
}

}  // namespace

bool keepNewestReports(LogFile& log, std::uint64_t size, std::uint64_t newest, std::span<char> buffer,
                       std::uint64_t limit) {
  if (size <= limit || buffer.size() < 2 * kMarkSize) return true;
  std::uint64_t keep = newest;
  if (size - limit < newest && !firstReportFrom(log, size - limit, newest, buffer, keep)) return false;
  if (keep == 0) return true;
  // Front to back: every byte is read before anything is written over it.
  for (std::uint64_t done = 0; done < size - keep;) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - keep - done));
    if (!log.readAt(keep + done, buffer.data(), count)) return false;
    if (!log.writeAt(done, std::string_view(buffer.data(), count))) return false;
    done += count;
  }
  return log.truncate(size - keep);
}

}  // namespace pervedra
