// The cache of user contexts and login records: lookups, copies, expiry
// by the cache's own clock and the timeout preference of a private
// registry.

#include <gtest/gtest.h>

#include <string>

#include "FourCharCode.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "authentication/UserContextCache.h"
#include "options/RoleTestSupport.h"

namespace {

double g_now = 1000;
double testClock() { return g_now; }

class UserContextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setProduct("UserContextCacheTest", true);
    g_now = 1000;
  }

  CInterfacePtr<IPack> context(const char* login) {
    CInterfacePtr<IPack> pack = recordPack();
    EXPECT_EQ(kcomSuccess, pack->putString("LNam"_4cc, CXString(login)));
    return pack;
  }
  // The login name of the context cached for `key`, "-" when none.
  std::string cachedLogin(const char* key) {
    CInterfacePtr<IPack> copy;
    if (!cache.findUserContextDataInCache(CXString(key), &copy)) return "-";
    CXString login;
    EXPECT_EQ(kcomSuccess, copy->getString("LNam"_4cc, &login));
    return login.getUTF8String();
  }
  bool hasRecord(const char* key) {
    tUserContextCacheRec* record = nullptr;
    return cache.findUserContextDataCacheEntry(CXString(key), &record) == 1;
  }

  PrefsRegistry registry;
  CUserContextCache cache{testClock};
};

TEST_F(UserContextCacheTest, LookupsPreferTheExactLoginThenMatchLoginOrUniqueIDIgnoringCase) {
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("Ann"), CXString("U:{x}:ann-key"), context("Ann"), 1));
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("ann"), CXString(), context("ann"), 1));
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("bob"), CXString("U:{x}:BOB-KEY"), context("bob"), 1));
  // A login record without context only answers the record lookup.
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("cy"), CXString(), nullptr, 0));

  struct tCase {
    const char* key;
    const char* context;
  } cases[] = {
      {"ann", "ann"},  {"Ann", "Ann"},           {"ANN", "Ann"}, {"u:{X}:Bob-Key", "bob"},
      {"U:{x}:ann-key", "Ann"}, {"cy", "-"},     {"", "-"},      {"nobody", "-"},
  };
  for (const tCase& c : cases) EXPECT_EQ(c.context, cachedLogin(c.key)) << c.key;

  tUserContextCacheRec* record = nullptr;
  CXString login;
  ASSERT_EQ(1, cache.findUserContextDataCacheEntry(CXString("BOB"), &record, &login));
  EXPECT_EQ("bob", login.getUTF8String());
  EXPECT_EQ("U:{x}:BOB-KEY", record->uniqueUserID.getUTF8String());
  EXPECT_EQ(1, cache.findUserContextDataCacheEntry(CXString("CY"), &record, &login));
  EXPECT_EQ("cy", login.getUTF8String());
  EXPECT_EQ(0u, takeError());
}

TEST_F(UserContextCacheTest, CallersGetCopiesNeverTheCachedPack) {
  CInterfacePtr<IPack> original = context("ann");
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("ann"), CXString(), original, 1));
  ASSERT_EQ(kcomSuccess, original->putString("LNam"_4cc, CXString("changed before")));
  CInterfacePtr<IPack> copy;
  ASSERT_EQ(1, cache.findUserContextDataInCache(CXString("ann"), &copy));
  ASSERT_EQ(kcomSuccess, copy->putString("LNam"_4cc, CXString("changed after")));
  EXPECT_EQ("ann", cachedLogin("ann"));
}

TEST_F(UserContextCacheTest, AnUpdateKeepsTheRecordAndItsCreationTime) {
  tUserContextCacheRec* first = nullptr;
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("ann"), CXString(), nullptr, 0, &first));
  first->passwordHash = CXString("5ebe2294ecd0e0f08eab7690d2a6ee69");
  g_now += 200;
  tUserContextCacheRec* second = nullptr;
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("ann"), CXString("U:{x}:ann"), context("ann"), 1, &second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(1000, second->creationTime);
  EXPECT_EQ(1, second->expiring);
  EXPECT_EQ("5ebe2294ecd0e0f08eab7690d2a6ee69", second->passwordHash.getUTF8String());
  EXPECT_EQ("U:{x}:ann", second->uniqueUserID.getUTF8String());

  // Storing no pack leaves the record without context.
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("ann"), CXString(), nullptr, 1));
  EXPECT_EQ("-", cachedLogin("ann"));
  EXPECT_TRUE(hasRecord("ann"));
}

TEST_F(UserContextCacheTest, ExpiringContextsGoAtTheTimeoutAfterTheirCreation) {
  ASSERT_EQ(1, CPrefs().setPrefInteger(kprefClientInfoCacheTimeoutKey, 300));
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("login"), CXString(), nullptr, 0));  // a login's record
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("built"), CXString(), nullptr, 0));
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("kept"), CXString(), context("kept"), 0));
  g_now = 1200;
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("built"), CXString(), context("built"), 1));
  g_now = 1299.5;
  EXPECT_EQ("built", cachedLogin("built"));
  g_now = 1300;
  // The record lookup, which the login's password check makes, purges too.
  EXPECT_FALSE(hasRecord("built"));
  EXPECT_EQ("-", cachedLogin("built"));
  g_now = 100000;
  EXPECT_EQ(1, cache.purgeExpiredUserContextDataInCache());
  EXPECT_TRUE(hasRecord("login"));
  EXPECT_EQ("kept", cachedLogin("kept"));
}

TEST_F(UserContextCacheTest, TimeoutZeroKeepsEverythingAndClearingDropsEverything) {
  ASSERT_EQ(1, CPrefs().setPrefInteger(kprefClientInfoCacheTimeoutKey, 0));
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("ann"), CXString(), context("ann"), 1));
  ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("bob"), CXString(), nullptr, 0));
  g_now += 1e9;
  EXPECT_EQ("ann", cachedLogin("ann"));
  EXPECT_EQ(1, cache.clearUserContextDataCache());
  EXPECT_FALSE(hasRecord("ann"));
  EXPECT_FALSE(hasRecord("bob"));
}

}  // namespace
