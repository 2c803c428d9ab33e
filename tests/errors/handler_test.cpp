// The handler's decisions, the raising side's contract, and what a report
// does: the log entry, the message, the ended dialogs and exit code 1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "errors/frame.h"
#include "errors/handler.h"
#include "errors/raise.h"
#include "errors/report.h"
#include "fake_system.h"

namespace pervedra {

// A value whose text raises an error the first time a report writes it.
struct Poison {
  // Mutable because writers take the value as const, yet the first write must use up the one
  // raise.
  mutable int raises = 1;
};
void writeValueText(ValueTextWriter& out, const Poison& poison) {
  // The count drops before the raise, so a report started by this very error can write the same
  // value: 1 raises and leaves 0, the next write finds 0 and goes on to the text.
  if (poison.raises-- > 0) {
    ErrorRecord record;
    record.GENCODE = EG_DATATYPE;
    record.SUBCODE = 99;
    raiseError(record);
  }
  out.append("poison");
}

namespace {

const std::string kSeparator(128, '=');
// A hex escape swallows every hex digit after it. The letters that follow here (v, k, t) are none,
// so the literal needs no splitting; a changed text may.
const std::string kMessage =
    "\xC4\xAEvyko klaida.\nPrane\xC5\xA1kite programuotojams.\nEl.pa\xC5\xA1tu: " PERVEDRA_SUPPORT_EMAIL;

// The report count is per thread and never lowered: each case gets a thread.
template <class F>
void inFreshThread(F f) {
  // The callable must catch ProcessEnded itself, since an exception leaving a thread's function
  // calls std::terminate. Joining at once keeps its by-reference captures alive and lets the
  // caller read the results without a lock.
  std::thread thread(f);
  thread.join();
}

// Retry and substitution are allowed throughout, so in the table below the outcome turns on the
// codes and CANDEFAULT alone.
ErrorRecord recordOf(int gencode, int oscode = 0, bool canDefault = false) {
  ErrorRecord record;
  record.GENCODE = gencode;
  record.OSCODE = oscode;
  record.CANDEFAULT = canDefault;
  record.CANRETRY = true;
  record.CANSUBSTITUTE = true;
  return record;
}

// Three kinds are settled quietly; everything else is reported.
TEST(Handler, Decisions) {
  const struct {
    const char* what;
    ErrorRecord record;
    std::optional<Value> decision;  // nothing: reported
  } cases[] = {
      {"zero divisor gives 0", recordOf(EG_ZERODIV), Decimal::fromInteger(0)},
      {"lock failure retries", recordOf(EG_LOCK), true},
      {"sharing violation that allows the default", recordOf(EG_OPEN, 32, true), false},
      {"append lock that allows the default", recordOf(EG_APPENDLOCK, 0, true), false},
      {"sharing violation without the default", recordOf(EG_OPEN, 32, false), std::nullopt},
      {"open error, another OS code", recordOf(EG_OPEN, 5, true), std::nullopt},
      {"append lock without the default", recordOf(EG_APPENDLOCK, 0, false), std::nullopt},
      {"OS code 32 on another code", recordOf(EG_CREATE, 32, true), std::nullopt},
      {"argument error", recordOf(EG_ARG), std::nullopt},
      {"code 0", recordOf(0), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem system;
    inFreshThread([&] {
      // The return below leaves only the lambda; the checks that nothing was logged or shown still
      // run after the join.
      if (c.decision) {
        EXPECT_EQ(PRGERROR(c.record), *c.decision);
        return;
      }
      // The whole entry is compared, so this text, built just before the report on the same
      // thread, must match it to the last byte, with the separator last and no line end after it.
      std::string expected = "Klaidos.log: " + GETERRORDESC(c.record) + kSeparator;
      try {
        PRGERROR(c.record);
        ADD_FAILURE() << "returned";
      } catch (const ProcessEnded& end) {
        EXPECT_EQ(end.code, 1);
      }
      // A failed ASSERT returns from the lambda only, but keeps the index below within bounds.
      ASSERT_EQ(system.appended.size(), 1u);
      EXPECT_EQ(system.appended[0], expected);
    });
    if (c.decision) {
      EXPECT_TRUE(system.appended.empty());
      EXPECT_TRUE(system.messages.empty());
      EXPECT_EQ(system.dialogsEnded, 0);
      continue;
    }
    // Here a failed ASSERT ends the whole test, the remaining cases included.
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].caption, "Klaida");
    EXPECT_EQ(system.messages[0].text, kMessage);
    EXPECT_EQ(system.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(system.dialogsEnded, 1);
  }
}

// Two reports per thread; the third entry returns no decision at once.
TEST(Handler, ThirdEntryDoesNothing) {
  FakeSystem system;
  inFreshThread([&] {
    // Both entries share one thread on purpose: in a thread each, the count would never reach its
    // limit.
    for (int entry = 1; entry <= 2; ++entry) EXPECT_THROW(PRGERROR(recordOf(EG_ARG)), ProcessEnded) << entry;
    EXPECT_EQ(PRGERROR(recordOf(EG_ARG)), Value(Missing{}));
    // Quiet decisions do not count and still work.
    EXPECT_EQ(PRGERROR(recordOf(EG_ZERODIV)), Value(Decimal::fromInteger(0)));
  });
  EXPECT_EQ(system.appended.size(), 2u);
  EXPECT_EQ(system.messages.size(), 2u);
  EXPECT_EQ(system.dialogsEnded, 2);
}

// Two threads that fail at once (both out of memory, say): the second waits
// while the first writes its report and shows its message, so that nothing
// of its own comes between them; here, where ending the process returns by
// a throw, it reports after.
TEST(Handler, ASecondThreadWaitsForTheFirstOnesReport) {
  FakeSystem system;
  std::atomic<bool> firstShowing{false}, secondEntering{false};
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  // Only the first message blocks, as exchange returns the old value. The fake calls this hook
  // before it records the message, which is why the list is still empty while the first thread is
  // held here.
  system.onMessage = [&] {
    if (!firstShowing.exchange(true)) released.wait();
  };
  // Plain threads, as inFreshThread would join the first before the second could start.
  std::thread first([&] { EXPECT_THROW(PRGERROR(recordOf(EG_ARG)), ProcessEnded); });
  while (!firstShowing) std::this_thread::yield();
  std::thread second([&] {
    // Set just before the handler is entered, so it shows only that the thread is about to call
    // it; the sleep below gives it time to get there.
    secondEntering = true;
    EXPECT_THROW(PRGERROR(recordOf(EG_WRITE)), ProcessEnded);
  });
  while (!secondEntering) std::this_thread::yield();
  // A slow machine can make this check miss a fault but not fail wrongly: a second thread that is
  // late has logged nothing either.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // EXPECT, not ASSERT, until both threads are joined: returning early would destroy joinable
  // threads, which calls std::terminate.
  EXPECT_EQ(system.appended.size(), 1u) << "the second report waits";
  EXPECT_TRUE(system.messages.empty());
  release.set_value();
  first.join();
  second.join();
  ASSERT_EQ(system.appended.size(), 2u);
  EXPECT_NE(system.appended[0].find("EG_ARG"), std::string::npos) << system.appended[0];
  EXPECT_NE(system.appended[1].find("EG_WRITE"), std::string::npos) << system.appended[1];
  EXPECT_EQ(system.messages.size(), 2u);
}

TEST(Handler, LostLogStillShowsAndEnds) {
  FakeSystem system;
  system.appendSucceeds = false;
  inFreshThread([&] { EXPECT_THROW(PRGERROR(recordOf(EG_WRITE)), ProcessEnded); });
  EXPECT_TRUE(system.appended.empty());
  EXPECT_EQ(system.messages.size(), 1u);
  EXPECT_EQ(system.dialogsEnded, 1);
}

// An error while the first report is built is reported instead of it.
TEST(Handler, ErrorWhileReportingReportsTheSecondOnly) {
  FakeSystem system;
  // Poison raises through raiseError, so the handler must be installed for its error to enter
  // PRGERROR again while the first report is being built.
  ErrorHandler previous = setErrorHandler(&PRGERROR);
  inFreshThread([&] {
    const Poison poison;
    Frame frame(Here::current(), "OUTER", {poison});
    ErrorRecord first;
    first.GENCODE = EG_ARG;
    first.SUBCODE = 1081;
    // The inner report's ProcessEnded unwinds through the unfinished outer one, so the first error
    // is never logged.
    try {
      raiseError(first);
      ADD_FAILURE() << "returned";
    } catch (const ProcessEnded& end) {
      EXPECT_EQ(end.code, 1);
    }
  });
  setErrorHandler(previous);
  ASSERT_EQ(system.appended.size(), 1u);
  EXPECT_NE(system.appended[0].find("Klaida: BASE/EG_DATATYPE(33) 99\r\n"), std::string::npos);
  EXPECT_EQ(system.appended[0].find("EG_ARG"), std::string::npos);
  // The second report writes the same frame; by then Poison has no raise left.
  EXPECT_NE(system.appended[0].find("    OUTER("), std::string::npos);
  EXPECT_EQ(system.messages.size(), 1u);
}

// With memory exhausted the report still comes, its values cut short.
TEST(Handler, MemoryReportCutsValues) {
  FakeSystem system;
  inFreshThread([&] {
    const std::string huge(10000, 'x');
    Frame frame(Here::current(), "HOLDER", {huge});
    EXPECT_THROW(PRGERROR(recordOf(EG_MEM)), ProcessEnded);
  });
  ASSERT_EQ(system.appended.size(), 1u);
  // The opening quote and 4095 letters make 4096 characters, then the dots replace the rest,
  // closing quote included.
  EXPECT_NE(system.appended[0].find("(\"" + std::string(4095, 'x') + "...)"), std::string::npos);
}

TEST(Handler, RecordOfException) {
  ErrorRecord memory = recordOfException(std::make_exception_ptr(std::bad_alloc()));
  EXPECT_EQ(memory.GENCODE, EG_MEM);
  EXPECT_EQ(memory.SUBSYSTEM, "CPP");
  ErrorRecord other = recordOfException(std::make_exception_ptr(std::out_of_range("vector::at")));
  EXPECT_EQ(other.GENCODE, EG_ARG);
  EXPECT_EQ(other.DESCRIPTION, "vector::at");
  // A thrown int has no what() to take a description from.
  EXPECT_EQ(recordOfException(std::make_exception_ptr(42)).DESCRIPTION, "exception of unknown type");
  // A null pointer stands for termination with no exception in flight.
  EXPECT_EQ(recordOfException(nullptr).OPERATION, "std::terminate");
}

// The raising side: which decisions an operation accepts, by its flags.
Value gDecision;
Value decide(const ErrorRecord&) { return gDecision; }

struct HandlerStub {
  // The old handler is saved as the new one goes in. Stubs must not nest: the destructor restores
  // the handler but not gDecision.
  explicit HandlerStub(Value decision) : previous(setErrorHandler(&decide)) { gDecision = std::move(decision); }
  ~HandlerStub() { setErrorHandler(previous); }
  ErrorHandler previous;
};

// EG_ARG with no subsystem set is what the death test below sees as BASE/1.
ErrorRecord flagged(bool substitute, bool retry, bool fallback) {
  ErrorRecord record;
  record.GENCODE = EG_ARG;
  record.CANSUBSTITUTE = substitute;
  record.CANRETRY = retry;
  record.CANDEFAULT = fallback;
  return record;
}

TEST(Raise, AcceptedDecisionsAreReturned) {
  const struct {
    const char* what;
    Value decision;
    ErrorRecord record;
  } cases[] = {
      {"substitute", Decimal::fromInteger(0), flagged(true, false, false)},
      {"no decision substitutes NIL", Missing{}, flagged(true, false, false)},
      {"a substitute may be a truth value", false, flagged(true, false, false)},
      {"retry", true, flagged(false, true, false)},
      {"default", false, flagged(false, false, true)},
      {"retry where both are allowed", true, flagged(false, true, true)},
  };
  for (const auto& c : cases) {
    HandlerStub stub(c.decision);
    // The decision must come back unchanged; false passes as a substitute even where CANDEFAULT is
    // off.
    EXPECT_EQ(raiseError(c.record), c.decision) << c.what;
  }
}

using RaiseDeathTest = ::testing::Test;

TEST(RaiseDeathTest, RefusedDecisionsStopWithExitCode1) {
  // This style runs the binary anew for each death check instead of continuing from a bare fork,
  // which is unreliable once threads have been started.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* what;
    Value decision;
    ErrorRecord record;
  } cases[] = {
      {"retry not allowed", true, flagged(false, false, true)},
      {"default not allowed", false, flagged(false, true, false)},
      {"a number needs substitution", Decimal::fromInteger(0), flagged(false, true, true)},
      {"no decision", Missing{}, flagged(false, true, true)},
      {"no flags at all", false, flagged(false, false, false)},
  };
  for (const auto& c : cases) {
    // The block runs in the child process, so the stub never touches this process's handler.
    EXPECT_EXIT(
        {
          HandlerStub stub(c.decision);
          raiseError(c.record);
        },
        ::testing::ExitedWithCode(1), "unrecoverable run-time error BASE/1")
        << c.what;
  }
}

TEST(Raise, FillsTheStandardDescription) {
  // The handler hands back the description it was given, and CANSUBSTITUTE lets any value through,
  // so raiseError's result shows what the handler saw.
  ErrorHandler previous = setErrorHandler([](const ErrorRecord& r) -> Value { return r.DESCRIPTION; });
  ErrorRecord record = flagged(true, false, false);
  record.GENCODE = EG_BOUND;
  EXPECT_EQ(raiseError(record), Value(std::string("Bound error")));
  record.DESCRIPTION = "own words";
  EXPECT_EQ(raiseError(record), Value(std::string("own words")));
  setErrorHandler(previous);
}

TEST(Raise, WithoutHandlerThrows) {
  ErrorHandler previous = setErrorHandler(nullptr);
  ErrorRecord record = flagged(true, false, false);
  record.GENCODE = EG_BOUND;
  try {
    raiseError(record);
    ADD_FAILURE() << "returned";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.record().GENCODE, EG_BOUND);
    // The description is filled in before the throw, so it does not depend on a handler being
    // installed.
    EXPECT_EQ(e.record().DESCRIPTION, "Bound error");
  }
  setErrorHandler(previous);
}

}  // namespace
}  // namespace pervedra
