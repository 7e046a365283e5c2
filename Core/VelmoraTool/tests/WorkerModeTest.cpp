// The built tool started as the worker pool starts it, "-x <key> -m <key>",
// against a parent channel of the test: it answers the liveness probe,
// serves requests and ends on the parent's end command or when the parent
// is gone.

#include <gtest/gtest.h>

#include "CCatalogerChannel.h"
#include "ToolFolder.h"
#include "cataloging/WorkerClientProcess.h"

constexpr double kExitSeconds = 20.0;

TEST(WorkerMode, ServesRequestsUntilTheParentEndsIt) {
  const ToolFolder folder;
  tClientWorker worker(folder.program(), {});
  EXPECT_GT(worker.memorySize(), 0u);
  // A request without its options is answered by its error, and the
  // worker goes on serving.
  for (int round = 0; round < 2; ++round) EXPECT_EQ(u32(kError), worker.request(kCatalogAsset, nullptr).command);
  EXPECT_GT(worker.memorySize(), 0u);
  ASSERT_TRUE(worker.send(kTerminate));
  EXPECT_EQ(0, worker.exitStatus(kExitSeconds));
}

TEST(WorkerMode, AWorkerWhoseParentIsGoneEndsByItself) {
  const ToolFolder folder;
  tClientWorker worker(folder.program(), {});
  EXPECT_GT(worker.memorySize(), 0u);
  worker.channel.destroy();
  EXPECT_EQ(0, worker.exitStatus(kExitSeconds));
}
