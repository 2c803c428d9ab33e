// Klaidos.log kept within its bound: the oldest reports dropped whole, the
// newest kept whole, marks found across the buffer's edges, failures told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/log_bound.h"

namespace pervedra {
namespace {

// A log in memory; `failAt` makes the n-th call fail.
class MemoryLog final : public LogFile {
 public:
  explicit MemoryLog(std::string bytes) : bytes_(std::move(bytes)) {}
  bool readAt(std::uint64_t offset, char* into, std::size_t count) override {
    if (fails() || offset + count > bytes_.size()) return false;
    bytes_.copy(into, count, offset);
    return true;
  }
  bool writeAt(std::uint64_t offset, std::string_view bytes) override {
    if (fails() || offset > bytes_.size()) return false;
    bytes_.replace(offset, std::min(bytes.size(), bytes_.size() - offset), bytes);
    return true;
  }
  bool truncate(std::uint64_t size) override {
    if (fails()) return false;
    bytes_.resize(size);
    return true;
  }
  const std::string& bytes() const { return bytes_; }
  int failAt = 0;

 private:
  bool fails() { return ++calls_ == failAt; }
  std::string bytes_;
  int calls_ = 0;
};

// A report as the handler writes it, `size` bytes with its separator.
std::string report(char tag, std::size_t size) {
  std::string head = "2026-12-14 09:05:07.042\r\n\r\nKlaida: BASE/EG_ARG(1) ";
  head += tag;
  head += "\r\n";
  std::string tail = "\r\n\r\n" + std::string(kReportSeparator);
  return head + std::string(size - head.size() - tail.size(), tag) + tail;
}

// A report whose values hold what looks like a separator, but not after a line end.
std::string reportWithSeparatorInValue(char tag, std::size_t size) {
  std::string text = report(tag, size);
  const std::string value = "\r\n    1: \"" + std::string(kReportSeparator) + "\"\r\n";
  return text.replace(60, value.size(), value);
}

TEST(LogBound, OldestReportsDroppedWhole) {
  const std::string a = report('a', 300), b = report('b', 400), c = report('c', 500);
  const std::string odd = reportWithSeparatorInValue('d', 700);
  const struct {
    const char* what;
    std::string log;
    std::size_t newest;  // where the report just appended begins
    std::uint64_t limit;
    std::string kept;
  } cases[] = {
      {"within the bound: untouched", a + b + c, 700, 1200, a + b + c},
      {"the oldest goes", a + b + c, 700, 1199, b + c},
      {"exactly two fit", a + b + c, 700, 900, b + c},
      {"a byte short of two: the newest alone", a + b + c, 700, 899, c},
      {"the newest larger than the bound: kept whole, alone", a + b + c, 700, 100, c},
      {"a separator inside a value begins no report", a + odd + c, 1000, 1180, c},
      {"the report holding such a value still counts", a + odd + c, 1000, 1200, odd + c},
      {"a log of another kind before the newest: dropped", std::string(900, 'z') + c, 900, 1000, c},
      {"a half report before the newest: dropped", a.substr(0, 200) + c, 200, 600, c},
      {"a half report first: dropped with the oldest", a.substr(100) + b + c, 600, 1000, b + c},
  };
  for (const auto& c : cases) {
    // Buffers that cut the marks at every place, and a usual one.
    for (std::size_t size : {260, 261, 297, 333, 4096}) {
      MemoryLog log(c.log);
      std::vector<char> buffer(size);
      EXPECT_TRUE(keepNewestReports(log, c.log.size(), c.newest, buffer, c.limit)) << c.what;
      EXPECT_EQ(log.bytes(), c.kept) << c.what << ", buffer of " << size;
    }
  }
}

TEST(LogBound, FailedCallIsTold) {
  const std::string log = report('a', 300) + report('b', 400) + report('c', 500);
  // 1: the search's read; 2: a read of the move; 5: its second write; 6: the truncation.
  for (int failAt : {1, 2, 5, 6}) {
    MemoryLog memory(log);
    memory.failAt = failAt;
    std::vector<char> buffer(512);
    EXPECT_FALSE(keepNewestReports(memory, log.size(), 700, buffer, 1000)) << failAt;
  }
}

TEST(LogBound, DefaultBoundIsOneMebibyte) {
  std::string log;
  for (char tag = 'a'; tag <= 'l'; ++tag) log += report(tag, 100000);
  MemoryLog memory(log);
  std::vector<char> buffer(65536);
  EXPECT_TRUE(keepNewestReports(memory, log.size(), log.size() - 100000, buffer));
  EXPECT_EQ(memory.bytes(), log.substr(200000)) << "ten reports of 100,000 bytes fit in 1 MiB, eleven do not";
}

}  // namespace
}  // namespace pervedra
