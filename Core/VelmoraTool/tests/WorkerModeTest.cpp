// The built tool started as the worker pool starts it, "-x <key> -m <key>",
// against a parent channel of the test: it answers the liveness probe,
// serves requests and ends on the parent's end command or when the parent
// is gone; and started by the pool's own proxy of a worker.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CCatalogerChannel.h"
#include "CCatalogerServer.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "TestErrors.h"
#include "ToolFolder.h"
#include "cataloging/WorkerClientProcess.h"
#include "ofiFiles.h"
#include "support/ProcessApplicationFolder.h"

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

TEST(WorkerMode, AWorkerWhoseParentNeverListensGivesUpAfterItsConnectTime) {
  const ToolFolder folder;
  // A key whose socket nothing listens on: this process's own ID.
  const std::string key = std::to_string(getpid());
  const auto started = std::chrono::steady_clock::now();
  const tToolRun run = folder.run({"-x", key, "-m", key}, {"VELMORA_WORKER_CONNECT_MS=300"});
  EXPECT_EQ(255, run.status);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
}

// The pool's proxy finds the tool in the bin folder beside the library
// folder of this process: the process's own application folder, a copy
// of the build's (ProcessApplicationFolder.h), set before any test, since
// the process keeps the folders it found first.
class tProcessApplicationFolder : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(1, ofiInit(testProgramPath())); }
};
::testing::Environment* const g_processApplicationFolder =
    ::testing::AddGlobalTestEnvironment(new tProcessApplicationFolder);

TEST(WorkerMode, ThePoolsProxyStartsProbesAsksAndEndsTheTool) {
  CInterfacePtr<CCatalogerServer> proxy;
  proxy = new CCatalogerServer;
  proxy->Release();
  ASSERT_EQ(1, proxy->initialize("VelmoraTool")) << takeError();
  ASSERT_EQ(1, proxy->isAlive());
  EXPECT_GT(proxy->getMemorySize(), 0u);
  // A command the worker does not serve yet fails alone.
  CXString result;
  EXPECT_EQ(0, proxy->getAssetPixmap(nullptr, CXString("/a.jpg"), CXString("/tmp"), _GUID{}, &result, 0, 0));
  EXPECT_EQ(1, proxy->isAlive());
  EXPECT_EQ(1, proxy->terminate());
  EXPECT_EQ(0, proxy->isAlive());
}
