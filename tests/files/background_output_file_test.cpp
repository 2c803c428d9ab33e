// The output file written by a thread of its own: every byte arrives, in
// order, from buffers the caller reuses; failures reach the caller.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#endif

#include "platform/background_output_file.h"

namespace pervedra {
namespace {

// What the file under the background writer saw, kept by the test.
struct Seen {
  std::string bytes;
  std::thread::id writer;
  int writes = 0;
  int failAt = 0;   // the write that fails, counted from 1; 0: none
  int throwAt = 0;  // the write that throws
  bool outsideSignalsBlocked = true;
  bool ownFaultsOpen = true;
  bool insideAround = true;  // every write ran inside the caller's set-up
  bool destroyed = false;
  WriteStatus status = WriteStatus::Written;
};

// Set on the writing thread by the caller's set-up around its writes.
thread_local bool tAround = false;

// An in-memory file that writes slowly, so that a caller who reused a
// buffer too early would change bytes not yet taken.
class SlowFile final : public OutputFile {
 public:
  explicit SlowFile(Seen& seen) : seen_(seen) {}
  ~SlowFile() override { seen_.destroyed = true; }
  bool write(std::string_view bytes) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    seen_.writer = std::this_thread::get_id();
#ifndef _WIN32
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE})
      seen_.outsideSignalsBlocked = seen_.outsideSignalsBlocked && sigismember(&mask, signal) == 1;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
      seen_.ownFaultsOpen = seen_.ownFaultsOpen && sigismember(&mask, signal) == 0;
#endif
    seen_.insideAround = seen_.insideAround && tAround;
    if (++seen_.writes == seen_.throwAt) throw std::runtime_error("write threw");
    if (seen_.writes == seen_.failAt) seen_.status = WriteStatus::Incomplete;
    if (seen_.status != WriteStatus::Written) return false;
    seen_.bytes.append(bytes);
    return true;
  }
  bool overwrite(std::uint64_t offset, std::string_view bytes) override {
    if (seen_.status != WriteStatus::Written) return false;
    seen_.bytes.replace(offset, bytes.size(), bytes);
    return true;
  }
  WriteStatus commit() override { return seen_.status; }
  void abandon() override {}
  WriteStatus status() const override { return seen_.status; }

 private:
  Seen& seen_;
};

std::unique_ptr<OutputFile> inBackground(Seen& seen) {
  return writtenInBackground(std::make_unique<SlowFile>(seen), [](const std::function<void()>& writes) {
    tAround = true;
    writes();
    tAround = false;
  });
}

TEST(BackgroundOutputFile, WritesEveryPieceInOrderFromTwoBuffersInTurn) {
  Seen seen;
  std::string expected;
  {
    const std::unique_ptr<OutputFile> file = inBackground(seen);
    std::string buffers[2];
    for (int piece = 0; piece < 20; ++piece) {
      // Refilled as soon as the write after its own has returned.
      std::string& buffer = buffers[piece % 2];
      buffer.assign(1000 + piece, static_cast<char>('a' + piece));
      expected += buffer;
      ASSERT_TRUE(file->write(buffer));
    }
    EXPECT_TRUE(file->write(""));
    // Every byte handed over is in the file before the overwrite.
    ASSERT_TRUE(file->overwrite(expected.size() - 3, "END"));
    expected.replace(expected.size() - 3, 3, "END");
    EXPECT_EQ(file->commit(), WriteStatus::Written);
    EXPECT_EQ(seen.bytes, expected);
  }
  EXPECT_NE(seen.writer, std::this_thread::get_id());
  EXPECT_EQ(seen.writes, 20);
  EXPECT_TRUE(seen.destroyed);
#ifndef _WIN32
  EXPECT_TRUE(seen.outsideSignalsBlocked) << "a signal sent to the process must reach the main thread";
  EXPECT_TRUE(seen.ownFaultsOpen) << "a fault of the writer's own must reach the crash handler";
#endif
  EXPECT_TRUE(seen.insideAround) << "a write ran outside what the caller set up around the writes";
#ifndef _WIN32
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGTERM), 0) << "the caller's signals are as they were";
#endif
}

// A failed write is the file's status, seen by the next call whatever it is.
TEST(BackgroundOutputFile, AFailedWriteIsReportedByTheNextCall) {
  enum class Next { Write, Overwrite, Commit, Status };
  for (const Next next : {Next::Write, Next::Overwrite, Next::Commit, Next::Status}) {
    SCOPED_TRACE(static_cast<int>(next));
    Seen seen;
    seen.failAt = 2;
    const std::unique_ptr<OutputFile> file = inBackground(seen);
    EXPECT_TRUE(file->write("first"));
    EXPECT_TRUE(file->write("second")) << "handed over; it fails later";
    switch (next) {
      case Next::Write: EXPECT_FALSE(file->write("third")); break;
      case Next::Overwrite: EXPECT_FALSE(file->overwrite(0, "F")); break;
      case Next::Commit: EXPECT_EQ(file->commit(), WriteStatus::Incomplete); break;
      case Next::Status: EXPECT_EQ(file->status(), WriteStatus::Incomplete); break;
    }
    EXPECT_EQ(seen.bytes, "first");
    EXPECT_EQ(seen.writes, 2);
  }
}

// A failure the write throws is thrown again on the caller's thread, whose
// error handler reports it; the thread itself goes on.
TEST(BackgroundOutputFile, AThrowingWriteThrowsOnTheCallersThread) {
  Seen seen;
  seen.throwAt = 1;
  const std::unique_ptr<OutputFile> file = inBackground(seen);
  EXPECT_TRUE(file->write("first"));
  EXPECT_THROW(file->commit(), std::runtime_error);
  EXPECT_TRUE(file->write("second"));
  EXPECT_EQ(file->commit(), WriteStatus::Written);
  EXPECT_EQ(seen.bytes, "second");
}

// Dropping the file waits for the write in progress: the bytes it reads
// stay valid, and the file under it goes only after.
TEST(BackgroundOutputFile, DroppedWhileWritingWaitsForTheWrite) {
  Seen seen;
  {
    std::string buffer(100000, 'x');
    const std::unique_ptr<OutputFile> file = inBackground(seen);
    ASSERT_TRUE(file->write(buffer));
  }
  EXPECT_EQ(seen.bytes, std::string(100000, 'x'));
  EXPECT_TRUE(seen.destroyed);
}

// A file that could not be begun gets no thread; it reports as before.
TEST(BackgroundOutputFile, AFileNotBegunStaysAsItIs) {
  Seen seen;
  seen.status = WriteStatus::CannotCreate;
  auto plain = std::make_unique<SlowFile>(seen);
  OutputFile* const address = plain.get();
  const std::unique_ptr<OutputFile> file = writtenInBackground(std::move(plain));
  EXPECT_EQ(file.get(), address);
  EXPECT_FALSE(file->write("bytes"));
  EXPECT_EQ(file->commit(), WriteStatus::CannotCreate);
  EXPECT_EQ(seen.writes, 1);
}

}  // namespace
}  // namespace pervedra
