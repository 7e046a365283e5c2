// The password check: the administrator against the digest in the
// preferences, every other user through the system's user database and
// PAM, here under test-only PAM services read from tests/pam.d.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "MD5.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "secPassword.h"

namespace {

const std::string kTestPamFolder = std::string(VELMORA_SOURCE_DIR) + "/Core/OrvanLib/tests/pam.d";
constexpr char kUnknownUser[] = "velmora-no-such-user-4711";

std::string md5Of(const char* text) {
  char digest[33];
  MD5String(digest, text, int(std::strlen(text)));
  return digest;
}

struct tOutcome {
  int result;
  unsigned error;
  std::string param;
  int administrator;
};

tOutcome check(const char* user, const char* password) {
  char administrator = 7;
  tOutcome outcome{secCheckPassword(CXString(user), CXString(password), &administrator), 0, "", administrator};
  if (!outcome.result) outcome.param = pendingErrorParam();
  outcome.error = takeError();
  return outcome;
}

class PasswordCheck : public ::testing::Test {
 protected:
  PasswordCheck() {
    setProduct("Velmora Test", true);
    prefs.setPrefString(kprefPamConfigFolderKey, kTestPamFolder.c_str());
  }

  void usePamService(const char* service) { ASSERT_EQ(1, prefs.setPrefString(kprefPamServiceKey, service)); }

  PrefsRegistry registry;
  CPrefs prefs;
};

TEST_F(PasswordCheck, TheAdministratorMatchesHisDigest) {
  ASSERT_EQ(1, prefs.setPrefString(kprefAdministratorPasswordKey, md5Of("Sesam öffne").c_str()));
  usePamService("velmora-test-permit");  // never asked for the administrator
  const struct {
    const char* user;
    const char* password;
    int result;
  } cases[] = {
      {"velmora", "Sesam öffne", 1}, {"VELMORA", "Sesam öffne", 1}, {"VelMora", "sesam öffne", 0},
      {"velmora", "", 0},            {"velmora", "Sesam öffne ", 0},
  };
  for (const auto& c : cases) {
    const tOutcome outcome = check(c.user, c.password);
    EXPECT_EQ(c.result, outcome.result) << c.user << " / " << c.password;
    EXPECT_EQ(1, outcome.administrator) << c.user;
    EXPECT_EQ(c.result ? 0u : 3002u, outcome.error) << c.user;
    if (!c.result) {
      EXPECT_EQ(c.user, outcome.param) << "the error names the user, never the password";
    }
  }
}

TEST_F(PasswordCheck, TheDigestIsComparedExactlyAndAnEmptyOneMatchesNothing) {
  usePamService("velmora-test-permit");
  std::string upper = md5Of("pw");
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_EQ(1, prefs.setPrefString(kprefAdministratorPasswordKey, upper.c_str()));
  EXPECT_EQ(0, check("velmora", "pw").result);

  ASSERT_EQ(1, prefs.setPrefString(kprefAdministratorPasswordKey, ""));
  for (const char* password : {"", "pw", "d41d8cd98f00b204e9800998ecf8427e"}) {
    const tOutcome outcome = check("velmora", password);
    EXPECT_EQ(0, outcome.result) << password;
    EXPECT_EQ(3002u, outcome.error);
  }
}

std::string storedHash(CPrefs& prefs) {
  const CXString stored = prefs.getPrefString(kprefAdministratorPasswordKey, "");
  return stored.getUTF8String();
}

// A new password is kept as the system keeps its accounts' passwords: a
// salted crypt hash, a new salt each time, never the password or its bare
// digest.
TEST_F(PasswordCheck, ANewAdministratorPasswordIsStoredAsASaltedCryptHash) {
  usePamService("velmora-test-deny");
  ASSERT_EQ(1, secSetAdministratorPassword(CXString("Sesam öffne")));
  const std::string first = storedHash(prefs);
  ASSERT_EQ(1, secSetAdministratorPassword(CXString("Sesam öffne")));
  const std::string second = storedHash(prefs);
  for (const std::string& hash : {first, second}) {
    EXPECT_TRUE(hash.rfind("$y$", 0) == 0 || hash.rfind("$6$", 0) == 0) << hash;
    EXPECT_EQ(std::string::npos, hash.find(md5Of("Sesam öffne"))) << hash;
    EXPECT_EQ(std::string::npos, hash.find("Sesam")) << hash;
  }
  EXPECT_NE(first, second);
  EXPECT_EQ(1, check("velmora", "Sesam öffne").result);
  const tOutcome wrong = check("velmora", "sesam öffne");
  EXPECT_EQ(0, wrong.result);
  EXPECT_EQ(3002u, wrong.error);
  EXPECT_EQ(second, storedHash(prefs));  // a check of the new form rewrites nothing
}

// An installation that kept the old unsalted digest still lets its
// administrator in; his first right password replaces the digest.
TEST_F(PasswordCheck, AnOldDigestIsReplacedByTheSaltedHashAtTheNextRightPassword) {
  usePamService("velmora-test-deny");
  ASSERT_EQ(1, prefs.setPrefString(kprefAdministratorPasswordKey, md5Of("pw").c_str()));
  EXPECT_EQ(0, check("velmora", "wrong").result);
  EXPECT_EQ(md5Of("pw"), storedHash(prefs));

  EXPECT_EQ(1, check("velmora", "pw").result);
  const std::string upgraded = storedHash(prefs);
  EXPECT_TRUE(upgraded.rfind("$y$", 0) == 0 || upgraded.rfind("$6$", 0) == 0) << upgraded;
  EXPECT_EQ(1, check("velmora", "pw").result);
  EXPECT_EQ(0, check("velmora", "wrong").result);
  EXPECT_EQ(upgraded, storedHash(prefs));
}

TEST_F(PasswordCheck, AnotherAdministratorNameIsReadFromThePreferences) {
  ASSERT_EQ(1, prefs.setPrefString(kprefAdministratorKey, "Chef"));
  ASSERT_EQ(1, prefs.setPrefString(kprefAdministratorPasswordKey, md5Of("pw").c_str()));
  usePamService("velmora-test-deny");
  EXPECT_EQ(1, check("chef", "pw").result);
  const tOutcome outcome = check("velmora", "pw");
  EXPECT_EQ(0, outcome.result);
  EXPECT_EQ(0, outcome.administrator);
}

TEST_F(PasswordCheck, OtherUsersAreAskedOfPam) {
  usePamService("velmora-test-permit");
  tOutcome outcome = check(kUnknownUser, "anything");
  EXPECT_EQ(1, outcome.result);
  EXPECT_EQ(0, outcome.administrator);
  EXPECT_EQ(0u, outcome.error);

  usePamService("velmora-test-deny");
  outcome = check(kUnknownUser, "anything");
  EXPECT_EQ(0, outcome.result);
  EXPECT_EQ(0, outcome.administrator);
  EXPECT_EQ(3002u, outcome.error);
  EXPECT_EQ(kUnknownUser, outcome.param);

  // A system account whose password the user database does not hold (it is
  // shadowed or locked) is not accepted by crypt either.
  outcome = check("root", "");
  EXPECT_EQ(0, outcome.result);
  EXPECT_EQ("root", outcome.param);
}

TEST(DirectoryService, IsNotThereAndRefuses) {
  EXPECT_EQ(0, ni_authenticateUser("/NetInfo/root", "dsAuthMethodStandard:dsAuthNodeNativeCanUseClearText", "root",
                                    "secret"));
}

}  // namespace
