// A journaled catalog written through IPhysicalFile, ILogicalFileMgr and
// ILogicalFile by a process killed at random moments: every page comes back
// as one whole committed transaction, never older than the last commit the
// writer saw return (CatalogCrashTrials.h). More trials than these run by
// hand with bench/catalog_crash_trials.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "storage/CatalogCrashTrials.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

TEST(CatalogCrash, EveryPageHoldsOneWholeCommittedTransactionAfterAKill) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  tCrashTrialSetup setup;
  setup.writer = CATALOG_CRASH_WRITER;
  setup.componentsModule = ORVANCOMPONENTS_MODULE_PATH;
  setup.folder = folder.root();
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  const tCrashTrialCounts counts = runCrashTrials(setup, 24, seed);
  EXPECT_EQ(0u, counts.failed) << counts.firstFailure;
  EXPECT_EQ(24u, counts.lastReported + counts.oneBeyond);
  // The kills came at many points, not all before the first commit.
  EXPECT_GT(counts.commits, 24u);
  EXPECT_EQ(0u, takeError());
}

}  // namespace
