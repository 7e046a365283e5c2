// The worker-pool manager's bound of the pool and the login it takes from
// a session for its workers.

#include "CCatalogerManager.h"

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TestErrors.h"
#include "TestStrings.h"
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
