// The worker-pool manager's bound of the pool, the login it takes from a
// session for its workers, and its purge rules over a worker program.

#include "CCatalogerManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "CPrefs.h"
#include "ChildProcess.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "cataloging/IPCTestSupport.h"
#include "session/SessionTestSupport.h"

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
std::string loggedReason() {
  const std::string log = poolLog();
  const size_t colon = log.rfind(": ");
  return colon == std::string::npos ? "" : log.substr(colon + 2, log.size() - colon - 3);
}

}  // namespace

TEST(CatalogerManager, PurgeRulesApplyInTheirOrderAndLogTheirReason) {
  PrefsRegistry registry;
  setProduct("CatalogerManagerTest");
  setPoolPreference("LogVelmoraToolTermination", 1);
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
    startPoolLog();
    EXPECT_EQ(c.reason[0] != '\0', manager.canPurge(worker.proxy));
    EXPECT_EQ(c.reason, loggedReason());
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
  startPoolLog();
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
