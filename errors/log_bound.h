#pragma once
// How big Klaidos.log may grow. A program that fails on every run (the same
// file tried again and again, a crash in a folder of many files) appends a
// report each time; the log is kept at most kLogLimit bytes by dropping its
// oldest reports, each whole, after each append. The platform calls this
// under the log's lock, which every writer takes before its report, so two
// processes never see or leave half a report; the crash handler too, from a
// signal handler or an exception filter: nothing here uses the heap.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pervedra {

// What ends every report in the log: 128 "=" and no line break.
inline constexpr std::string_view kReportSeparator =
    "================================================================"
    "================================================================";

// The most bytes Klaidos.log keeps: some hundreds of ordinary reports, and
// still a file that can be sent by e-mail. The newest report is always kept
// whole, alone when it is larger.
inline constexpr std::uint64_t kLogLimit = std::uint64_t{1} << 20;

// The log as the platform reaches it, its lock held. Each call returns false
// when the system call fails.
class LogFile {
 public:
  // Reads exactly `count` bytes at `offset`.
  virtual bool readAt(std::uint64_t offset, char* into, std::size_t count) = 0;
  virtual bool writeAt(std::uint64_t offset, std::string_view bytes) = 0;
  virtual bool truncate(std::uint64_t size) = 0;

 protected:
  ~LogFile() = default;
};

// Keeps a log of `size` bytes whose newest report begins at byte `newest`
// within `limit` bytes: what stays begins at the first report that begins at
// or after `size - limit` (at `newest` when none does, the newest report then
// staying alone), and is moved to the front of the file. A report begins at 0,
// at `newest`, or right after a line end followed by the separator (a line
// break inside a value is always escaped, so no value forges one).
// `buffer` (at least 4 KB) carries the bytes. Returns false when a read or a
// write failed; the log may then hold less than it did.
bool keepNewestReports(LogFile& log, std::uint64_t size, std::uint64_t newest, std::span<char> buffer,
                       std::uint64_t limit = kLogLimit);

}  // namespace pervedra
