// The cached preference on a registry file of the test's own: what this
// process stores is read at once, another process's value within a second,
// and a name outside the predefined table gives the caller's value.

#include "common/CachedPreference.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CPrefs.h"
#include "PrefsTestSupport.h"

namespace {

class CachedPreferenceTest : public testing::Test {
 protected:
  void SetUp() override {
    setProduct("CachedPreferenceTest");
    ASSERT_EQ(1, CPrefs::getConfigInfo("MaxSortTime", &key, nullptr, &byDefault));
  }

  PrefsRegistry registry;
  const char* key = nullptr;
  u32 byDefault = 0;
  double now = 100.0;
  CCachedPreference preference{"MaxSortTime", 77, [this] { return now; }};
};

TEST_F(CachedPreferenceTest, AValueThisProcessStoresOrDeletesIsReadAtOnce) {
  EXPECT_EQ(byDefault, preference.value());
  ASSERT_EQ(1, CPrefs().setPrefInteger(key, 5));
  EXPECT_EQ(5u, preference.value());
  ASSERT_EQ(1, CPrefs().prefDeleteValue(key));
  EXPECT_EQ(byDefault, preference.value());
}

TEST_F(CachedPreferenceTest, AnotherProcessesValueIsReadOnceASecondHasPassed) {
  ASSERT_EQ(1, CPrefs().setPrefInteger(key, 5));
  EXPECT_EQ(5u, preference.value());
  const pid_t child = fork();
  if (child == 0) _exit(CPrefs().setPrefInteger(key, 6) == 1 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  now += 0.5;
  EXPECT_EQ(5u, preference.value()) << "the value read serves for a second";
  now += 0.5;
  EXPECT_EQ(6u, preference.value());
}

TEST_F(CachedPreferenceTest, ANameOutsideThePredefinedTableGivesTheValueForAbsent) {
  CCachedPreference unknown("NoSuchPreference", 77);
  EXPECT_EQ(77u, unknown.value());
}

}  // namespace
