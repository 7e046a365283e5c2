// The journal finalizer: failed passes in the system log and retried, the
// size change of a transaction, its stop when idle, and its end before the
// paged file goes.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "storage/JournalTestSupport.h"
#include "TestPaths.h"
#include "ThreadTestSupport.h"

namespace {

typedef LoggedJournal Finalizer;

TEST_F(Finalizer, EachFailedPassIsLoggedAndTheTransactionAppliedOnceWritable) {
  events.start();
  openJournaled();
  faults->failWrites = true;
  ASSERT_EQ(1, writePage(file, 6, pageOf(66)));
  ASSERT_EQ(1, file.flush());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] { return events.lines().size() >= 3; }));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());  // waits for the transaction to be applied

  EXPECT_EQ(pageOf(66), basePage(6));
  EXPECT_TRUE(noRedoFileLeft());
  const std::vector<std::string> lines = events.lines();
  // Every failed pass fails at its first write into the base file.
  EXPECT_EQ(size_t(faults->failedWrites.load()), lines.size());
  // Passes are a retry pause apart.
  EXPECT_GE(elapsed, std::chrono::milliseconds(2 * quickTimings().retry));
  for (const std::string& line : lines) {
    EXPECT_EQ(0u, line.find("Error: The catalog journal could not be written into the catalog file Photos")) << line;
  }
  EXPECT_EQ(0u, takeError());  // the finalizer's errors went to the log
}

TEST_F(Finalizer, WaitsTenSecondsAfterAFailureAndFiftyMillisecondsWhenIdle) {
  const tJournalTimings timings;
  EXPECT_EQ(10000u, timings.retry);
  EXPECT_EQ(50u, timings.idle);
}

TEST_F(Finalizer, AnIdleFinalizerStopsPromptly) {
  CPagedFile defaultTimes;
  ASSERT_EQ(1, defaultTimes.open(fileRefFor(base), 1, kTestPageSize));
  ASSERT_EQ(1, defaultTimes.useJournaling(1));
  const long long taken = millisecondsTaken([&] { EXPECT_EQ(1, defaultTimes.useJournaling(0)); });
  EXPECT_LT(taken, 2000);  // one idle pause of 50 ms, with room to spare
  EXPECT_EQ(0, defaultTimes.usesJournaling());
  EXPECT_TRUE(noRedoFileLeft());
}

TEST_F(Finalizer, AShrinkingTransactionSkipsThePagesBeyondItsSize) {
  openJournaled();
  faults->failWrites = true;  // the transaction is applied as a whole later
  ASSERT_EQ(1, writePage(file, 7, pageOf(77)));
  ASSERT_EQ(1, writePage(file, 5, pageOf(55)));
  ASSERT_EQ(1, file.setSize(6));
  ASSERT_EQ(1, file.flush());
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(6 * kTestPageSize, fileBytes(base).size());
  EXPECT_EQ(pageOf(55), basePage(5));
  uerResetError();
}

TEST_F(Finalizer, EndsBeforeThePagedFileGoesAndLeavesItsWorkForTheNextStart) {
  auto doomed = std::make_unique<CPagedFile>();  // a retry pause of 10 s
  ASSERT_EQ(1, doomed->open(faultyFileRef(base, faults), 1, kTestPageSize));
  ASSERT_EQ(1, doomed->useJournaling(1));
  faults->failWrites = true;
  ASSERT_EQ(1, writePage(*doomed, 1, pageOf(11)));
  ASSERT_EQ(1, doomed->flush());
  ASSERT_TRUE(eventually([&] { return faults->failedWrites > 0; }));
  // Destroyed without a close while the finalizer pauses after a failure:
  // the pause ends with the stop request.
  EXPECT_LT(millisecondsTaken([&] { doomed.reset(); }), 9000);
  EXPECT_EQ(initialPage(1), basePage(1));
  faults->failWrites = false;
  openJournaled();
  EXPECT_EQ(pageOf(11), readPage(file, 1));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(pageOf(11), basePage(1));
  uerResetError();
}

}  // namespace
