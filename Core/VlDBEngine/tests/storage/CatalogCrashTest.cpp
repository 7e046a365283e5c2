// A journaled catalog written by a process killed at random moments, through
// IPhysicalFile, ILogicalFileMgr and ILogicalFile, and through the records
// of a table with indexed fields: the catalog comes back holding one whole
// committed batch, never older than the last commit the writer saw return,
// and its indexes find what its records hold (CatalogCrashTrials.h). More
// trials than these run by hand with bench/catalog_crash_trials.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "storage/CatalogCrashTrials.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

void expectEveryTrialHolds(const tCrashTrialKind& kind, const char* writer, unsigned trials) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  tCrashTrialSetup setup;
  setup.writer = writer;
  setup.componentsModule = ORVANCOMPONENTS_MODULE_PATH;
  setup.folder = folder.root();
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  const tCrashTrialCounts counts = runCrashTrials(setup, kind, trials, seed);
  EXPECT_EQ(0u, counts.failed) << counts.firstFailure;
  EXPECT_EQ(trials, counts.lastReported + counts.oneBeyond);
  // The kills came at many points, not all before the first commit.
  EXPECT_GT(counts.commits, trials);
  EXPECT_EQ(0u, takeError());
}

TEST(CatalogCrash, EveryPageHoldsOneWholeCommittedTransactionAfterAKill) {
  expectEveryTrialHolds(kPageCrashTrials, CATALOG_CRASH_WRITER, 24);
}

TEST(CatalogCrash, RecordsAndTheirIndexesHoldOneWholeCommittedBatchAfterAKill) {
  expectEveryTrialHolds(kTableCrashTrials, CATALOG_TABLE_CRASH_WRITER, 6);
}

}  // namespace
