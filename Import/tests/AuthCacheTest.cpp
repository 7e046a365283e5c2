// The credential caches: which record an HTTP store keeps for folders
// above and below each other, the two lookups by challenge and by user,
// removal of what a lookup handed out, the FTP logins, and many threads
// storing and finding at once.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CFTPAuthCache.h"
#include "CHTTPAuthCache.h"
#include "URLTestSupport.h"

namespace {

// A record for `url` with the given realm (the URL's login is the user).
PtrReference<CAuthInfo> record(const char* url, const char* realm = "r", tAuthType type = kAuthBasic) {
  PtrReference<CAuthInfo> made(new CAuthInfo(type, heldURL(url)));
  made->setRealm(CXString(realm));
  return made;
}

std::string found(CHTTPAuthCache& cache, const PtrReference<CAuthInfo>& key, bool byUser) {
  PtrReference<CAuthInfo> out(new CAuthInfo);
  const int result = byUser ? cache.getUserPathEntry(key, out) : cache.getRealmPathEntry(key, out);
  if (!result) {
    EXPECT_EQ(nullptr, static_cast<CAuthInfo*>(out));
    return "none";
  }
  return utf8(out->getPath()) + " " + utf8(out->getPassword());
}

TEST(HTTPAuthCacheTest, AFolderAboveAnswersForTheFoldersBelow) {
  CHTTPAuthCache cache;
  ASSERT_EQ(1, cache.addEntry(record("http://u:one@h/a/")));
  // Credentials for /a/b/ are not stored: /a/ already answers.
  ASSERT_EQ(1, cache.addEntry(record("http://u:two@h/a/b/")));
  EXPECT_EQ("/a/ one", found(cache, record("http://u@h/a/b/c"), true));
  // The same folder again replaces the record.
  ASSERT_EQ(1, cache.addEntry(record("http://u:three@h/a/")));
  EXPECT_EQ("/a/ three", found(cache, record("http://u@h/a/"), true));
}

TEST(HTTPAuthCacheTest, AFolderAboveReplacesTheFoldersBelowOnce) {
  CHTTPAuthCache cache;
  ASSERT_EQ(1, cache.addEntry(record("http://u:b@h/a/b/")));
  ASSERT_EQ(1, cache.addEntry(record("http://u:c@h/a/c/")));
  ASSERT_EQ(1, cache.addEntry(record("http://u:top@h/a/")));
  EXPECT_EQ("/a/ top", found(cache, record("http://u@h/a/b/x"), true));
  EXPECT_EQ("/a/ top", found(cache, record("http://u@h/a/c/x"), true));
  // The record is stored once: a removal takes it for good.
  PtrReference<CAuthInfo> handedOut(new CAuthInfo);
  ASSERT_EQ(1, cache.getUserPathEntry(record("http://u@h/a/"), handedOut));
  ASSERT_EQ(1, cache.removeEntry(handedOut));
  EXPECT_EQ("none", found(cache, record("http://u@h/a/c/x"), true));
  EXPECT_EQ("none", found(cache, record("http://u@h/a/", "other"), false));
}

TEST(HTTPAuthCacheTest, ADeeperRecordOfAnotherRealmEndsTheScan) {
  CHTTPAuthCache cache;
  ASSERT_EQ(1, cache.addEntry(record("http://u:b@h/a/b/", "inner")));
  ASSERT_EQ(1, cache.addEntry(record("http://u:c@h/a/c/", "outer")));
  ASSERT_EQ(1, cache.addEntry(record("http://u:top@h/a/", "outer")));
  EXPECT_EQ("/a/ top", found(cache, record("http://u@h/a/b/x"), true));
  // /a/b/ was replaced; /a/c/, met after the scan ended, stays.
  PtrReference<CAuthInfo> top;
  ASSERT_EQ(1, cache.getUserPathEntry(record("http://u@h/a/"), top));
  ASSERT_EQ(1, cache.removeEntry(top));
  EXPECT_EQ("none", found(cache, record("http://u@h/a/b/x"), true));
  EXPECT_EQ("/a/c/ c", found(cache, record("http://u@h/a/c/x"), true));
}

TEST(HTTPAuthCacheTest, RecordsOfOtherUsersServersAndPortsStaySeparate) {
  CHTTPAuthCache cache;
  ASSERT_EQ(1, cache.addEntry(record("http://u:1@h/a/")));
  ASSERT_EQ(1, cache.addEntry(record("http://v:2@h/a/b/")));
  ASSERT_EQ(1, cache.addEntry(record("http://u:3@g/a/b/")));
  ASSERT_EQ(1, cache.addEntry(record("http://u:4@h:81/a/b/")));
  const struct {
    const char* key;
    bool byUser;
    const char* answer;
  } cases[] = {
      {"http://v@h/a/b/c", true, "/a/b/ 2"},
      {"http://v@h/a/", true, "none"},  // stored for a deeper folder
      {"http://u@H/a/b", true, "/a/ 1"},
      {"http://u@g/a/b/", true, "/a/b/ 3"},
      {"http://u@h:81/a/b/", true, "/a/b/ 4"},
      {"http://u@h:82/a/b/", true, "none"},
      {"http://w@h/a/b/", true, "none"},
      {"http://x@other/a/", false, "none"},
      {"http://x@h:81/", false, "/a/b/ 4"},  // the record lies below the key
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer, found(cache, record(c.key, "nomatch"), c.byUser)) << c.key;
}

TEST(HTTPAuthCacheTest, AChallengeFindsByRealmOrFolderIgnoringHostCase) {
  CHTTPAuthCache cache;
  ASSERT_EQ(1, cache.addEntry(record("http://u:1@Host/x/", "docs")));
  const struct {
    const char* key;
    const char* realm;
    const char* answer;
  } cases[] = {
      {"http://HOST/elsewhere/", "docs", "/x/ 1"}, {"http://host/x/y/", "other", "/x/ 1"},
      {"http://host/", "other", "/x/ 1"},          {"http://host/z/", "other", "none"},
      {"http://host:8080/x/", "docs", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer, found(cache, record(c.key, c.realm), false)) << c.key;
}

TEST(HTTPAuthCacheTest, LookupsHandOutCopiesAndRemovalTakesTheOriginal) {
  CHTTPAuthCache cache;
  PtrReference<CAuthInfo> stored = record("http://u:1@h/a/");
  ASSERT_EQ(1, cache.addEntry(stored));
  EXPECT_TRUE(stored->isCached());
  PtrReference<CAuthInfo> copy(new CAuthInfo);
  ASSERT_EQ(1, cache.getUserPathEntry(record("http://u@h/a/"), copy));
  EXPECT_NE(static_cast<CAuthInfo*>(stored), static_cast<CAuthInfo*>(copy));
  EXPECT_EQ(stored->getCachedID(), copy->getCachedID());
  // Changing what was handed out (or what was stored) changes no entry.
  copy->setPassword(CXString("changed"));
  stored->setPassword(CXString("changed too"));
  EXPECT_EQ("/a/ 1", found(cache, record("http://u@h/a/"), true));

  EXPECT_EQ(1, cache.removeEntry(record("http://u@h/a/")));  // never cached: nothing goes
  EXPECT_EQ("/a/ 1", found(cache, record("http://u@h/a/"), true));
  EXPECT_EQ(1, cache.removeEntry(copy));
  EXPECT_EQ("none", found(cache, record("http://u@h/a/"), true));
  EXPECT_EQ(1, cache.removeEntry(copy));
}

TEST(HTTPAuthCacheTest, ThreadsStoreAndFindAtOnce) {
  CHTTPAuthCache cache;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < 50; ++i) {
        const std::string url = "http://u" + std::to_string(t) + ":p@h/f" + std::to_string(i % 5) + "/";
        EXPECT_EQ(1, cache.addEntry(record(url.c_str())));
        PtrReference<CAuthInfo> out;
        EXPECT_EQ(1, cache.getUserPathEntry(record(url.c_str()), out));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (int f = 0; f < 5; ++f) {
      const std::string url = "http://u" + std::to_string(t) + "@h/f" + std::to_string(f) + "/";
      EXPECT_EQ("/f" + std::to_string(f) + "/ p", found(cache, record(url.c_str()), true));
    }
  }
}

TEST(FTPAuthCacheTest, FindsTheFirstLoginOfHostPortAndUser) {
  CFTPAuthCache cache;
  ASSERT_EQ(1, cache.addEntry(record("ftp://joe:first@h/a/", "", kAuthNone)));
  ASSERT_EQ(1, cache.addEntry(record("ftp://joe:second@h/b/", "", kAuthNone)));
  ASSERT_EQ(1, cache.addEntry(record("ftp://ann:x@h:2121/", "", kAuthNone)));
  const struct {
    const char* key;
    const char* password;  // null: none found
  } cases[] = {
      {"ftp://joe@H/elsewhere/", "first"}, {"ftp://ann@h:2121/", "x"}, {"ftp://ann@h/", nullptr},
      {"ftp://Joe@h/", nullptr},           {"ftp://joe@g/", nullptr},
  };
  for (const auto& c : cases) {
    PtrReference<CAuthInfo> out(new CAuthInfo);
    EXPECT_EQ(c.password ? 1 : 0, cache.getUserEntry(record(c.key), out)) << c.key;
    if (c.password) {
      EXPECT_EQ(c.password, out->getPassword().getUTF8String()) << c.key;
    } else {
      EXPECT_EQ(nullptr, static_cast<CAuthInfo*>(out)) << c.key;
    }
  }
}

}  // namespace
