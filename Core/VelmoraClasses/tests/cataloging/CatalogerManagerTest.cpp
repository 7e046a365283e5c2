// The worker-pool manager over the scripted worker program: the bound of
// the pool, the login it takes from a session for its workers, the purge
// rules at releases, searches and idle purges on a test clock, which worker
// a session's request takes, the idle handler with the transport's idle
// thread, and requests of many threads at once.

#include "CCatalogerManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "COrvanCOM.h"
#include "CCthLockGuard.h"
#include "CPrefs.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "ConnectionManagerRecord.h"
#include "FourCharCode.h"
#include "IConnectionManager.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "cataloging/IPCTestSupport.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "session/AppEnvDoubles.h"
#include "session/SessionTestSupport.h"
#include "support/PackObjects.h"

TEST(CatalogerManager, PoolBoundIsNoneToAThousandWorkers) {
  const u32 before = CCatalogerManager::g_ulMaxVelmoraTools;
  struct {
    u32 max;
    int accepted;
  } const cases[] = {{0, 1}, {1000, 1}, {1001, 0}, {0xFFFFFFFFu, 0}, {1, 1}};
  u32 expected = before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    EXPECT_EQ(c.accepted, CCatalogerManager::setMaxCatalogers(c.max));
    EXPECT_EQ(c.accepted ? 0u : 28u, takeError());
    if (c.accepted) expected = c.max;
    EXPECT_EQ(expected, CCatalogerManager::g_ulMaxVelmoraTools);
  }
  CCatalogerManager::g_ulMaxVelmoraTools = before;
}

TEST(CatalogerManager, ConnectionDetailsAreAllOfTheSessionsUserOrNone) {
  inChildProcess([] {
    StartedLibrary library;
    RecordingUserInfo userInfo;
    userInfo.address = "catalogs.example:8080";
    userInfo.loginName = "anna";
    userInfo.password = "s3cret";
    userInfo.guid = "{C0FFEE00-0000-0000-0000-000000000001}";
    ServerDouble server;
    CInterfacePtr<CVelmoraSession> session = remoteSession(&userInfo, &server);
    ASSERT_TRUE(session);

    CXString address, login, password, userID;
    ASSERT_EQ(1, CCatalogerManager::getConnectionDetails(session, &address, &login, &password, &userID));
    EXPECT_EQ("catalogs.example:8080", utf8Of(address));
    EXPECT_EQ("anna", utf8Of(login));
    EXPECT_EQ("s3cret", utf8Of(password));
    EXPECT_EQ("{C0FFEE00-0000-0000-0000-000000000001}", utf8Of(userID));
    EXPECT_EQ(1, CCatalogerManager::getConnectionDetails(session, nullptr, nullptr, nullptr, nullptr));

    // A read that fails leaves every output as it was.
    userInfo.refusesGUID = true;
    userInfo.loginName = "ben";
    EXPECT_EQ(0, CCatalogerManager::getConnectionDetails(session, &address, &login, &password, &userID));
    EXPECT_EQ("anna", utf8Of(login));
    EXPECT_EQ(0, CCatalogerManager::getConnectionDetails(nullptr, &address, &login, &password, &userID));
    uerResetError();
  });
}

namespace {

// The pool settings, given back when the test ends.
struct tPoolSettings {
  tPoolSettings()
      : saved{CCatalogerManager::g_ulMaxVelmoraTools,
              CCatalogerManager::g_ulVelmoraToolCheckInterval,
              CCatalogerManager::g_ulVelmoraToolMaxUsageCount,
              CCatalogerManager::g_ulVelmoraToolMaxTimeToLive,
              CCatalogerManager::g_ulVelmoraToolMaxInactiveTimeToLive,
              CCatalogerManager::g_ulVelmoraToolMaxMemorySizeToLive} {}
  ~tPoolSettings() {
    CCatalogerManager::g_ulMaxVelmoraTools = saved[0];
    CCatalogerManager::g_ulVelmoraToolCheckInterval = saved[1];
    setPurgeRules(saved[2], saved[3], saved[4], saved[5]);
  }
  static void setPurgeRules(u32 usages, u32 lived, u32 inactive, u32 memory) {
    CCatalogerManager::g_ulVelmoraToolMaxUsageCount = usages;
    CCatalogerManager::g_ulVelmoraToolMaxTimeToLive = lived;
    CCatalogerManager::g_ulVelmoraToolMaxInactiveTimeToLive = inactive;
    CCatalogerManager::g_ulVelmoraToolMaxMemorySizeToLive = memory;
  }
  u32 saved[6];
};

// Sets the integer preference of the predefined setting `name`.
void setPoolPreference(const char* name, u32 value) {
  const char* key = nullptr;
  ASSERT_TRUE(CPrefs::getConfigInfo(name, &key, nullptr, nullptr)) << name;
  ASSERT_EQ(1, CPrefs().setPrefInteger(key, value)) << name;
}

// The reason of the pool log's only line, "" without one.
std::string loggedReason(const tPoolLog& poolLog) {
  const std::string log = poolLog.text();
  const size_t colon = log.rfind(": ");
  return colon == std::string::npos ? "" : log.substr(colon + 2, log.size() - colon - 3);
}

}  // namespace

TEST(CatalogerManager, PurgeRulesApplyInTheirOrderAndLogTheirReason) {
  PrefsRegistry registry;
  setProduct("CatalogerManagerTest");
  setPoolPreference("LogVelmoraToolTermination", 1);
  tPoolLog log;
  const tPoolSettings settings;
  tTestClock clock;
  CCatalogerManager manager;
  tScriptedProxy worker("alive 1536000");
  ASSERT_EQ(1, worker.proxy->initialize(kTestWorkerTool));
  worker.proxy->setUsed();
  worker.proxy->setUsed();

  struct tCase {
    u32 usages, lived, inactive, memory;
    const char* reason;
  };
  const auto check = [&](const tCase& c) {
    SCOPED_TRACE(std::to_string(c.usages) + " " + std::to_string(c.lived) + " " + std::to_string(c.inactive) + " " +
                 std::to_string(c.memory));
    tPoolSettings::setPurgeRules(c.usages, c.lived, c.inactive, c.memory);
    log.restart();
    EXPECT_EQ(c.reason[0] != '\0', manager.canPurge(worker.proxy));
    EXPECT_EQ(c.reason, loggedReason(log));
  };
  // The probe of each question reports 1536000 bytes.
  for (const tCase& c : {tCase{0, 0, 0, 0, ""}, tCase{3, 0, 0, 2000000, ""}, tCase{0, 0, 0, 1048576, "Memory consumption"},
                         tCase{2, 0, 0, 1048576, "Usage count"}, tCase{0, 3600, 3600, 1536001, ""}})
    check(c);

  clock.advance(1.1);
  for (const tCase& c : {tCase{0, 1, 0, 0, "Time lived"}, tCase{0, 0, 1, 0, "Inactivity time"},
                         tCase{2, 1, 1, 1, "Usage count"}, tCase{0, 1, 1, 1, "Time lived"}})
    check(c);
  worker.proxy->setUsed();
  check({0, 0, 1, 0, ""});

  ASSERT_EQ(1, worker.proxy->terminate());
  check({0, 0, 0, 0, "Already terminated"});
  log.restart();
  uerResetError();
}

TEST(CatalogerManager, AFreeWorkerIsTakenAgainAndAFullPoolRefusesANewOne) {
  PrefsRegistry registry;
  setProduct("CatalogerManagerTest");
  const tPoolSettings settings;
  setPoolPreference("MaxVelmoraTools", 1);
  // No idle purge: no connection manager needed.
  setPoolPreference("VelmoraToolCheckInterval", 0);
  setPoolPreference("VelmoraToolMaxUsageCount", 2);
  const tWorkerScript script("alive 4096");
  CCatalogerManager manager;
  ASSERT_EQ(1, manager.initialize(kTestWorkerTool, nullptr));
  EXPECT_EQ(1u, CCatalogerManager::g_ulMaxVelmoraTools);

  CInterfacePtr<CCatalogerServer> first, refused, again, next;
  ASSERT_EQ(1, manager.getCataloger(&first));
  EXPECT_EQ(1, first->isUsed());
  EXPECT_EQ(0, manager.getCataloger(&refused));
  EXPECT_EQ(258u, takeError());
  EXPECT_FALSE(refused);

  ASSERT_EQ(1, manager.releaseCataloger(first));
  EXPECT_EQ(0, first->isUsed());
  ASSERT_EQ(1, manager.getCataloger(&again));
  EXPECT_EQ(first, again);
  EXPECT_EQ(2u, again->getUsageCount());
  // The release after the second use ends the worker: the next request
  // gets a new one.
  ASSERT_EQ(1, manager.releaseCataloger(again));
  EXPECT_EQ(0, again->isAlive());
  ASSERT_EQ(1, manager.getCataloger(&next));
  EXPECT_NE(first, next);
  EXPECT_EQ(1u, next->getUsageCount());

  // The end of the pool ends the worker in use too.
  EXPECT_EQ(1, manager.close());
  EXPECT_EQ(0, next->isAlive());
  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(0, zombieChildren());
  EXPECT_EQ(0u, takeError());
}

TEST(CatalogerManager, TheIdlePurgeRemovesAWorkerThatEndedWhileFree) {
  PrefsRegistry registry;
  setProduct("CatalogerManagerTest");
  const tPoolSettings settings;
  setPoolPreference("VelmoraToolCheckInterval", 0);
  const tWorkerScript script("alive 4096");
  CCatalogerManager manager;
  ASSERT_EQ(1, manager.initialize(kTestWorkerTool, nullptr));
  // Every idle call may purge.
  CInterfacePtr<CCatalogerServer> worker, other;
  ASSERT_EQ(1, manager.getCataloger(&worker));
  ASSERT_EQ(1, manager.releaseCataloger(worker));
  int didWork = -1;
  EXPECT_EQ(1, manager.doIdle(&didWork));
  EXPECT_EQ(0, didWork) << "a live worker stays";

  // Its worker ends while it is free.
  ASSERT_EQ(1, worker->terminate());
  EXPECT_EQ(1, manager.doIdle(&didWork));
  EXPECT_EQ(1, didWork);
  ASSERT_EQ(1, manager.getCataloger(&other));
  EXPECT_NE(worker, other);
  EXPECT_EQ(1, manager.close());
  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(0, zombieChildren());
}


TEST(CatalogerManager, WorkersEndAfterTheirUsesTheirLifeAndTheirIdleTimeWithTheReasonLogged) {
  PrefsRegistry registry;
  setProduct("CatalogerManagerTest");
  setPoolPreference("LogVelmoraToolTermination", 1);
  tPoolLog log;
  const tPoolSettings settings;
  // The defaults: 100 uses, 1800 s of life, 900 s idle; no idle handler.
  setPoolPreference("VelmoraToolCheckInterval", 0);
  tTestClock clock;
  const tWorkerScript script("alive 4096");
  CCatalogerManager manager;
  ASSERT_EQ(1, manager.initialize(kTestWorkerTool, nullptr));

  // Each round trip of a probe waits out a pause or two.
  clock.hurried = true;
  CInterfacePtr<CCatalogerServer> first;
  for (int request = 1; request <= 100; ++request) {
    CInterfacePtr<CCatalogerServer> proxy;
    ASSERT_EQ(1, manager.getCataloger(&proxy));
    if (request == 1) first = proxy;
    // The same worker every time: no release before the 100th ended it.
    ASSERT_EQ(first, proxy) << request;
    ASSERT_EQ(1, manager.releaseCataloger(proxy));
  }
  clock.hurried = false;
  EXPECT_EQ(0, first->isAlive());
  EXPECT_EQ("Usage count", loggedReason(log));

  // A free worker past its life is ended by the next search, a held one at
  // its release.
  CInterfacePtr<CCatalogerServer> aged, fresh;
  ASSERT_EQ(1, manager.getCataloger(&aged));
  ASSERT_EQ(1, manager.releaseCataloger(aged));
  clock.advance(1800);
  ASSERT_EQ(1, manager.getCataloger(&fresh));
  EXPECT_NE(aged, fresh);
  EXPECT_EQ("Time lived", loggedReason(log));
  clock.advance(1800);
  ASSERT_EQ(1, manager.releaseCataloger(fresh));
  EXPECT_EQ(0, fresh->isAlive());

  // Idle purges run at most once per check interval; the first after the
  // idle time ends the worker.
  CCatalogerManager::g_ulVelmoraToolCheckInterval = 300;
  CInterfacePtr<CCatalogerServer> idle;
  ASSERT_EQ(1, manager.getCataloger(&idle));
  ASSERT_EQ(1, manager.releaseCataloger(idle));
  log.restart();
  int didWork = -1;
  for (const double seconds : {0.0, 800.0, 150.0}) {
    clock.advance(seconds);
    EXPECT_EQ(1, manager.doIdle(&didWork));
    EXPECT_EQ(0, didWork) << "idle " << clock.wallTime() - idle->getLastUsed();
  }
  EXPECT_EQ("", log.text());
  clock.advance(151);
  EXPECT_EQ(1, manager.doIdle(&didWork));
  EXPECT_EQ(1, didWork);
  EXPECT_EQ("Inactivity time", loggedReason(log));

  // A worker that ended while free is found by the next search.
  CInterfacePtr<CCatalogerServer> ended, next;
  ASSERT_EQ(1, manager.getCataloger(&ended));
  ASSERT_EQ(1, manager.releaseCataloger(ended));
  ended->reset();
  ASSERT_EQ(1, manager.getCataloger(&next));
  EXPECT_NE(ended, next);
  EXPECT_EQ("Already terminated", loggedReason(log));
  EXPECT_EQ(1, manager.close());
  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(0, zombieChildren());
  log.restart();
  uerResetError();
}

TEST(CatalogerManager, ANestedIdleCallReturnsAtOnce) {
  PrefsRegistry registry;
  setProduct("CatalogerManagerTest");
  const tPoolSettings settings;
  setPoolPreference("VelmoraToolCheckInterval", 0);
  // The probe of the idle purge takes a second, well past the moment of
  // the nested call.
  const tWorkerScript script("slow 1000");
  CCatalogerManager manager;
  ASSERT_EQ(1, manager.initialize(kTestWorkerTool, nullptr));
  CInterfacePtr<CCatalogerServer> worker;
  ASSERT_EQ(1, manager.getCataloger(&worker));
  ASSERT_EQ(1, manager.releaseCataloger(worker));

  int outerWork = -1;
  std::thread outer([&] { EXPECT_EQ(1, manager.doIdle(&outerWork)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int nestedWork = -1;
  const double seconds = secondsOf([&] { EXPECT_EQ(1, manager.doIdle(&nestedWork)); });
  outer.join();
  EXPECT_EQ(-1, nestedWork);
  EXPECT_LT(seconds, 0.2);
  EXPECT_EQ(0, outerWork);
  EXPECT_EQ(1, manager.close());
  EXPECT_TRUE(reapLostChildren());
}

TEST(CatalogerManager, OnlyACheckIntervalRegistersTheIdleHandlerAndCloseTakesItBack) {
  inChildProcess([] {
    StartedLibrary library;
    setProduct("CatalogerManagerTest");
    const tPoolSettings settings;
    CInterfacePtr<IConnectionManagerRecord> record;
    ASSERT_EQ(kcomSuccess, CVelmora::g_pIConnectionManager->QueryInterface(IID_IConnectionManagerRecord,
                                                                           reinterpret_cast<void**>(&record)));
    // The library's own manager is registered already.
    const unsigned before = record->registeredListeners();
    for (const u32 interval : {0u, 300u}) {
      SCOPED_TRACE(interval);
      setPoolPreference("VelmoraToolCheckInterval", interval);
      CCatalogerManager manager;
      ASSERT_EQ(1, manager.initialize(kTestWorkerTool, CVelmora::g_pIConnectionManager));
      EXPECT_EQ(before + (interval ? 1 : 0), record->registeredListeners());
      EXPECT_EQ(1, manager.close());
      EXPECT_EQ(before, record->registeredListeners());
    }
  });
}

TEST(CatalogerManager, TheTransportsIdleThreadReapsTheEndedWorkers) {
  inChildProcess([] {
    PrefsRegistry registry;
    setProduct("CatalogerManagerTest");
    const tPoolSettings settings;
    setPoolPreference("VelmoraToolMaxUsageCount", 1);
    CInterfacePtr<IConnectionManager> connections;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                                               reinterpret_cast<void**>(&connections)));
    ASSERT_EQ(kcomSuccess, connections->init(CLSID_CNetworkProtoTCP, 1, 1, 1, 7));
    {
      const tWorkerScript script("alive 0");
      CCatalogerManager manager;
      ASSERT_EQ(1, manager.initialize(kTestWorkerTool, connections));
      // Every release ends its worker.
      for (int purge = 0; purge < 20; ++purge) {
        CInterfacePtr<CCatalogerServer> worker;
        ASSERT_EQ(1, manager.getCataloger(&worker));
        ASSERT_EQ(1, manager.releaseCataloger(worker));
        EXPECT_EQ(0, worker->isAlive());
      }
      // The idle thread empties the list under its lock.
      const auto noLostChildren = [] {
        CCthLockGuard<CCthSimpleLock> guard(g_lostChildrenLock);
        return guard.locked() && g_lostChildren.isEmpty();
      };
      for (int wait = 0; wait < 500 && (zombieChildren() > 0 || !noLostChildren()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(0, zombieChildren());
      EXPECT_TRUE(noLostChildren());
      EXPECT_EQ(1, manager.close());
    }
    EXPECT_EQ(kcomSuccess, connections->shutDown(1000));
  });
}

namespace {

// The server's one asset-handling set "Gamma", its default.
CInterfacePtr<IPack> defaultSetTree() {
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString("Gamma"));
  set->putLong("IDEF"_4cc, 1);
  CInterfacePtr<IPack> sets = newList();
  sets->appendPack(set);
  CInterfacePtr<IPack> shared = newRec();
  shared->putPack("AHST"_4cc, sets);
  CInterfacePtr<IPack> root = newRec();
  root->putPack("SSET"_4cc, shared);
  return root;
}

// A started library with a remote session of "anna" at
// "catalogs.example:8080" whose default asset-handling set the clerk may
// use and whose asset-store manager lists no remote stores; the pool's
// settings in preferences of the test's own.
struct tRemotePool : SessionWithEnvironments {
  tRemotePool() : SessionWithEnvironments(defaultSetTree()) {
    server.context.sets.insert("Gamma");
    managers.manager.remoteStores = newList();
    userInfo.address = "catalogs.example:8080";
    userInfo.loginName = "anna";
    setProduct("CatalogerManagerTest");
  }
  // A conversion of the session as `login`, which logs the worker in; it
  // goes as an asset reference's conversion.
  int convertAs(CCatalogerManager& manager, const char* login) {
    userInfo.loginName = login;
    CXString result;
    const int done = manager.convertAsset(session, CXString("/a.tif"), CXString("/b.tif"), CXString(), _GUID{},
                                          CXString(), &result, 0, 0);
    EXPECT_EQ(std::to_string(kConvertAssetReference), utf8Of(result));
    return done;
  }
  // The worker a request of `login` for `table` and no catalog takes.
  CInterfacePtr<CCatalogerServer> take(CCatalogerManager& manager, const char* login, const char* table = "") {
    userInfo.loginName = login;
    CInterfacePtr<CCatalogerServer> proxy;
    EXPECT_EQ(1, manager.getCataloger(session, CXString(table), CStdSet<int>(), &proxy)) << takeError();
    return proxy;
  }
};

}  // namespace

TEST(CatalogerManager, ARequestTakesAWorkerOfItsLoginWhileThePoolMayGrowAndTheBestFreeOneWhenItIsFull) {
  inChildProcess([] {
    tRemotePool remote;
    const tPoolSettings settings;
    setPoolPreference("VelmoraToolCheckInterval", 0);
    setPoolPreference("MaxVelmoraTools", 2);
    const tWorkerScript script("alive 0; ack command frame:11");
    CCatalogerManager manager;
    ASSERT_EQ(1, manager.initialize(kTestWorkerTool, nullptr));

    // Two logins, two workers, each logged in by its conversion.
    ASSERT_EQ(1, remote.convertAs(manager, "anna")) << takeError();
    ASSERT_EQ(1, remote.convertAs(manager, "ben")) << takeError();
    CInterfacePtr<CCatalogerServer> anna = remote.take(manager, "anna");
    manager.releaseCataloger(anna);
    CInterfacePtr<CCatalogerServer> ben = remote.take(manager, "ben");
    manager.releaseCataloger(ben);
    ASSERT_TRUE(anna && ben);
    EXPECT_NE(anna, ben);
    EXPECT_EQ("anna", utf8Of(anna->getLoginName()));
    EXPECT_EQ("catalogs.example:8080", utf8Of(anna->getServerAddress()));

    // The pool is full: without an exact match the worker of the same
    // login, else the first free one.
    struct {
      const char* login;
      CCatalogerServer* taken;
    } const full[] = {{"ben", ben}, {"anna", anna}, {"carl", anna}};
    for (const auto& c : full) {
      SCOPED_TRACE(c.login);
      CInterfacePtr<CCatalogerServer> proxy = remote.take(manager, c.login, "AssetRecords");
      EXPECT_EQ(c.taken, proxy);
      manager.releaseCataloger(proxy);
    }
    // Both held: a third request is refused.
    CInterfacePtr<CCatalogerServer> first = remote.take(manager, "carl", "AssetRecords");
    CInterfacePtr<CCatalogerServer> second = remote.take(manager, "carl", "AssetRecords");
    CInterfacePtr<CCatalogerServer> third;
    EXPECT_EQ(0, manager.getCataloger(remote.session, CXString("AssetRecords"), CStdSet<int>(), &third));
    EXPECT_EQ(258u, takeError());
    manager.releaseCataloger(first);
    manager.releaseCataloger(second);

    // Room again: no free worker has the table open, so a new one starts.
    ASSERT_EQ(1, CCatalogerManager::setMaxCatalogers(4));
    CInterfacePtr<CCatalogerServer> grown = remote.take(manager, "ben", "AssetRecords");
    EXPECT_TRUE(grown != anna && grown != ben);
    manager.releaseCataloger(grown);

    // A local session's pixmap and conversion take the first free worker,
    // as a trigger action does, after which that worker matches no login.
    remote.library.localOptions.tree = defaultSetTree();
    CInterfacePtr<CVelmoraSession> local;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&local));
    const u32 uses = anna->getUsageCount();
    CXString pixmap, converted;
    ASSERT_EQ(1, manager.getAssetPixmap(local, CXString("/a.tif"), CXString("/tmp"), _GUID{}, &pixmap, 0, 0));
    EXPECT_EQ(std::to_string(kGetAssetPixmap), utf8Of(pixmap));
    ASSERT_EQ(1, manager.convertAsset(local, CXString("/a.tif"), CXString("/b.tif"), CXString(), _GUID{}, CXString(),
                                      &converted, 0, 0))
        << takeError();
    EXPECT_EQ(std::to_string(kConvertFile), utf8Of(converted));
    EXPECT_EQ(uses + 2, anna->getUsageCount());
    CInterfacePtr<IPack> trigger;
    ASSERT_EQ(1, CCatalogerChannel::buildPerformVJCTriggerActionPack(CXString("anna"), CXString("s3cret"), CXString(),
                                                                     nullptr, 0, nullptr, _GUID{}, nullptr, nullptr,
                                                                     &trigger));
    ASSERT_EQ(1, manager.performVJCTriggerAction(trigger));
    EXPECT_TRUE(anna->getLoginName().isEmpty());
    CInterfacePtr<CCatalogerServer> again = remote.take(manager, "anna");
    EXPECT_NE(anna, again);
    manager.releaseCataloger(again);

    // The end of a login's workers ends its free ones only.
    EXPECT_EQ(1, manager.closeCatalogers(CXString("catalogs.example:8080"), CXString("ben")));
    EXPECT_EQ(0, ben->isAlive());
    EXPECT_EQ(1, anna->isAlive());
    EXPECT_EQ(1, manager.close());
    EXPECT_EQ(0u, takeError());
    remote.session->clearAllAppEnvs();
    local->clearAllAppEnvs();
    EXPECT_TRUE(reapLostChildren());
    EXPECT_EQ(0, zombieChildren());
  });
}

TEST(CatalogerManager, EightThreadsShareAPoolOfFour) {
  PrefsRegistry registry;
  setProduct("CatalogerManagerTest");
  const tPoolSettings settings;
  setPoolPreference("VelmoraToolCheckInterval", 0);
  setPoolPreference("MaxVelmoraTools", 4);
  const tWorkerScript script("alive 0; ack command frame:11");
  CCatalogerManager manager;
  ASSERT_EQ(1, manager.initialize(kTestWorkerTool, nullptr));
  constexpr int kThreads = 8;
  constexpr int kRequests = 5;
  std::atomic<int> served{0}, refused{0}, failed{0};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&] {
      for (int request = 0; request < kRequests; ++request) {
        CInterfacePtr<CCatalogerServer> proxy;
        if (!manager.getCataloger(&proxy)) {
          ++(takeError() == 258 ? refused : failed);
          continue;
        }
        CXString result;
        const int done = proxy->getAssetPixmap(nullptr, CXString("/a.tif"), CXString("/tmp"), _GUID{}, &result, 0, 0);
        ++(done && utf8Of(result) == std::to_string(kGetAssetPixmap) ? served : failed);
        manager.releaseCataloger(proxy);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, failed.load());
  EXPECT_EQ(kThreads * kRequests, served + refused);
  EXPECT_GE(served.load(), 4);
  EXPECT_EQ(1, manager.close());
  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(0, zombieChildren());
}

TEST(CatalogerManager, RequestsOfAServedCatalogRunInOneWorkerThatKeepsTheCatalogOpenForTheNext) {
  withServedClient(5, [](ServedLogins& logins, CatalogClientDouble& served) {
    logins.root.options.tree = defaultSetTree();
    logins.root.context.sets.insert("Gamma");
    ServedAssetStoreMgr managers;
    managers.manager.remoteStores = newList();
    setProduct("CatalogerManagerTest");
    const tPoolSettings settings;
    setPoolPreference("VelmoraToolCheckInterval", 0);
    setPoolPreference("MaxVelmoraTools", 2);
    CInterfacePtr<CServer> server = logins.open();
    ASSERT_TRUE(server);
    CInterfacePtr<CCatalog> catalog;
    ASSERT_EQ(1, server->openCatalog(5, &catalog)) << takeError();
    takeError();
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, catalog->getVelmoraSession(&session));
    // A progress frame that holds no progress pack fires nothing.
    const tWorkerScript script("alive 0; ack command frame:11");
    CCatalogerManager manager;
    ASSERT_EQ(1, manager.initialize(kTestWorkerTool, nullptr));

    // Each request of the catalog goes to the one worker.
    CCatalogingListener listener;
    CStdSet<int> categories;
    ASSERT_EQ(1, manager.catalogAssets(_GUID{}, catalog, CXString("AssetRecords"), CXString("/a.tif"), CXString(),
                                       CXString(), 0, categories, &listener, 0, nullptr))
        << takeError();
    const std::vector<int> ids = addNamedRecords(catalog, served.real, 1);
    CInterfacePtr<CItemCollection> collection;
    ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &collection));
    CInterfacePtr<CItem> item;
    ASSERT_EQ(1, collection->getItemByID(ids.at(0), &item)) << takeError();
    // Not the pool's: what the served catalog leaves pending while the
    // collection is made.
    uerResetError();
    CStdSet<int> records;
    records.add(ids.at(0));
    ASSERT_EQ(1, manager.updateItems(_GUID{}, collection, records, 0, 0, CXString(), CXString(), 0, nullptr, &listener,
                                     nullptr))
        << takeError();
    ASSERT_EQ(1, manager.update(_GUID{}, item, nullptr, 0, 0, CXString(), CXString(), 0, nullptr, nullptr, nullptr))
        << takeError();
    CXString converted;
    ASSERT_EQ(1, manager.convertAsset(item, CXString("/b.tif"), CXString(), _GUID{}, CXString(), &converted, 0))
        << takeError();
    EXPECT_EQ(std::to_string(kConvert), utf8Of(converted));

    // The worker has the login, the table and catalog 5 open.
    CStdSet<int> five, seven;
    five.add(5);
    seven.add(7);
    CInterfacePtr<CCatalogerServer> worker, other, full;
    ASSERT_EQ(1, manager.getCataloger(session, CXString("AssetRecords"), five, &worker));
    EXPECT_EQ(kLogin, utf8Of(worker->getLoginName()));
    EXPECT_EQ(kServerAddress, utf8Of(worker->getServerAddress()));
    EXPECT_EQ(5u, worker->getUsageCount());
    manager.releaseCataloger(worker);
    // While the pool may grow, catalog 7 needs a worker of its own; once it
    // is full, the worker of the same login is taken.
    ASSERT_EQ(1, manager.getCataloger(session, CXString("AssetRecords"), seven, &other));
    EXPECT_NE(worker, other);
    manager.releaseCataloger(other);
    ASSERT_EQ(1, manager.getCataloger(session, CXString("AssetRecords"), seven, &full));
    EXPECT_EQ(worker, full);
    manager.releaseCataloger(full);
    EXPECT_EQ(1, manager.close());
    EXPECT_EQ(0u, takeError());
    session->clearAllAppEnvs();
    server->reset();
    EXPECT_TRUE(reapLostChildren());
  });
}
