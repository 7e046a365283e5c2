// The proxy of one worker process against the test worker program, which
// the build places in the application folder's bin, where the proxy starts
// its tool: the start and the connection, the liveness probe with the
// memory size, the end, the usage figures and the termination log.

#include "CCatalogerServer.h"

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "cataloging/IPCTestSupport.h"
#include "ospAppFolders.h"

TEST(CatalogerServer, StartsTheToolBesideTheLibraryFolderAndReadsItsMemorySize) {
  struct {
    const char* script;
    u64 memorySize;
  } const cases[] = {{"alive 1536000", 1536000}, {"alive 0", 0}, {"short", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    tScriptedProxy worker(c.script);
    ASSERT_EQ(1, worker.proxy->initialize(kTestWorkerTool));
    EXPECT_EQ(1, worker.proxy->isAlive());
    EXPECT_EQ(c.memorySize, worker.proxy->getMemorySize());
    // The end goes out as a frame, and a worker let go is no longer alive.
    EXPECT_EQ(1, worker.proxy->terminate());
    EXPECT_EQ(0, worker.proxy->isAlive());
    EXPECT_EQ(0u, takeError());
  }
  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(0, zombieChildren());
}

TEST(CatalogerServer, ASilentWorkerIsNotAliveAndOneThatNeverConnectsFailsTheStart) {
  tTestClock clock;
  {
    tScriptedProxy worker("silent");
    ASSERT_EQ(1, worker.proxy->initialize(kTestWorkerTool));
    clock.hurried = true;
    const double seconds = clock.secondsOf([&] { EXPECT_EQ(0, worker.proxy->isAlive()); });
    EXPECT_GE(seconds, 9.5);
    EXPECT_EQ(0u, takeError()) << "the probe raises nothing";
  }
  {
    tScriptedProxy worker("unconnected");
    const double seconds = clock.secondsOf([&] { EXPECT_EQ(0, worker.proxy->initialize(kTestWorkerTool)); });
    EXPECT_EQ(256u, takeError());
    EXPECT_GE(seconds, 19.5);
  }
  // The dropped proxy killed its worker.
  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(0, zombieChildren());
}

TEST(CatalogerServer, UsesAreCountedAndStamped) {
  useTestApplicationFolder();
  CInterfacePtr<CCatalogerServer> proxy;
  proxy = new CCatalogerServer;
  proxy->Release();
  EXPECT_EQ(1, proxy->isUsed());
  EXPECT_EQ(0u, proxy->getUsageCount());
  EXPECT_EQ(proxy->getFirstUsed(), proxy->getLastUsed());
  const double before = proxy->getLastUsed();
  proxy->setUsed();
  proxy->setUsed();
  EXPECT_EQ(2u, proxy->getUsageCount());
  EXPECT_GE(proxy->getLastUsed(), before);
  proxy->setUnused();
  EXPECT_EQ(0, proxy->isUsed());

  CStdVector<tItemIdentifier> items;
  items.add({7, 1});
  items.add({3, 2});
  items.add({7, 9});
  CStdSet<int> catalogs;
  catalogs.add(5);
  ASSERT_EQ(1, CCatalogerServer::addAllCatalogIDsToSet(items, &catalogs));
  EXPECT_EQ(3u, catalogs.size());
  EXPECT_EQ(1, catalogs.contains(3) && catalogs.contains(5) && catalogs.contains(7));
}

TEST(CatalogerServer, TerminationLogLineHoldsTheFiguresAndOnlyWithItsSwitchOn) {
  PrefsRegistry registry;
  setProduct("CatalogerServerTest");
  const char* key = nullptr;
  ASSERT_TRUE(CPrefs::getConfigInfo("LogVelmoraToolTermination", &key, nullptr, nullptr));
  tTestClock clock;
  tScriptedProxy worker("alive 1536000");
  ASSERT_EQ(1, worker.proxy->initialize(kTestWorkerTool));
  ASSERT_EQ(1, worker.proxy->isAlive());
  clock.advance(65.7 - 5.2 - (clock.wallTime() - worker.proxy->getFirstUsed()));
  for (int use = 0; use < 3; ++use) worker.proxy->setUsed();
  clock.advance(5.2);
  const tPoolLog log;

  worker.proxy->logVelmoraToolTermination("Usage count");
  EXPECT_EQ("", log.text());
  EXPECT_FALSE(fileExists(std::string(ospGetLogsDir()) + "/VelmoraTools.log")) << "no file with the switch off";

  ASSERT_EQ(1, CPrefs().setPrefInteger(key, 1));
  worker.proxy->logVelmoraToolTermination("Usage count");
  const std::string line = log.text();
  EXPECT_NE(std::string::npos,
            line.find(" - Terminated after 3 usages, 1500 kB memory size, ran for 65 sec, last run 5 sec ago: "
                      "Usage count\n"))
      << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  worker.proxy->terminate();
}
