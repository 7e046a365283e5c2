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

// The pool settings of the purge rules, given back when the test ends.
struct tPurgeSettings {
  tPurgeSettings()
      : saved{CCatalogerManager::g_ulVelmoraToolMaxUsageCount, CCatalogerManager::g_ulVelmoraToolMaxTimeToLive,
              CCatalogerManager::g_ulVelmoraToolMaxInactiveTimeToLive,
              CCatalogerManager::g_ulVelmoraToolMaxMemorySizeToLive} {}
  ~tPurgeSettings() { set(saved[0], saved[1], saved[2], saved[3]); }
  static void set(u32 usages, u32 lived, u32 inactive, u32 memory) {
    CCatalogerManager::g_ulVelmoraToolMaxUsageCount = usages;
    CCatalogerManager::g_ulVelmoraToolMaxTimeToLive = lived;
    CCatalogerManager::g_ulVelmoraToolMaxInactiveTimeToLive = inactive;
    CCatalogerManager::g_ulVelmoraToolMaxMemorySizeToLive = memory;
  }
  u32 saved[4];
};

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
  const char* logSwitch = nullptr;
  ASSERT_TRUE(CPrefs::getConfigInfo("LogVelmoraToolTermination", &logSwitch, nullptr, nullptr));
  ASSERT_EQ(1, CPrefs().setPrefInteger(logSwitch, 1));
  const tPurgeSettings settings;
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
    tPurgeSettings::set(c.usages, c.lived, c.inactive, c.memory);
    startPoolLog();
    EXPECT_EQ(c.reason[0] != '\0', manager.canPurge(worker.proxy));
    EXPECT_EQ(c.reason, loggedReason());
  };
  // The probe of each question reports 1536000 bytes.
  for (const tCase& c : {tCase{0, 0, 0, 0, ""}, tCase{3, 0, 0, 2000000, ""}, tCase{0, 0, 0, 1048576, "Memory consumption"},
                         tCase{2, 0, 0, 1048576, "Usage count"}, tCase{0, 3600, 3600, 1536001, ""}})
    check(c);

  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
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
