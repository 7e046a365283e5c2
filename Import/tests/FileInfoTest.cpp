// Remote file information: what a new one holds, the login it takes from
// its URL, identifiers and extensions derived from texts, deep copies of
// folder listings, and the cache that finds entries by URL.

#include "CFileInfo.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CFileInfoCache.h"
#include "TestErrors.h"
#include "URLTestSupport.h"
#include "oiuTime.h"

namespace {

// Each call makes a new record, held by the returned reference. A temporary used as
// fileInfo(url)->... stays alive until the end of the full expression.
PtrReference<CFileInfo> fileInfo(const char* url) { return PtrReference<CFileInfo>(new CFileInfo(heldURL(url))); }

TEST(FileInfoTest, ANewOneHoldsTheDefaults) {
  // The clock is read on both sides of the construction, so the modification date must lie in
  // [before, after] even when the clock ticks in between.
  const u32 before = oiuCurrentTime();
  const PtrReference<CFileInfo> info = fileInfo("http://h/a/f.txt");
  const u32 after = oiuCurrentTime();
  EXPECT_EQ("0", utf8(info->getModificationID()));
  EXPECT_EQ(0u, info->getDataSize());
  EXPECT_EQ(0u, info->getExpirationDate());
  EXPECT_GE(info->getModificationDate(), before);
  EXPECT_LE(info->getModificationDate(), after);
  EXPECT_EQ(info->getModificationDate(), info->getCreationDate());
  EXPECT_TRUE(info->isDataComplete());
  EXPECT_FALSE(info->hasVersioning());
  EXPECT_EQ(nullptr, static_cast<CLockInfo*>(info->getLockInfo()));
  // The 7 is a marker: the 0 expected below can only come from a call that wrote its output.
  u32 count = 7;
  info->getNbRelatedAssets(&count);
  EXPECT_EQ(0u, count);
}

TEST(FileInfoTest, ALoginInTheURLGivesALoginRecord) {
  // An FTP URL without a login counts as an anonymous one and gets a record, while an HTTP URL
  // without a login gets none.
  const PtrReference<CFileInfo> ftp = fileInfo("ftp://h/a/f");
  ASSERT_TRUE(ftp->getAuthInfo());
  EXPECT_EQ(kAuthFromURL, ftp->getAuthInfo()->getAuthType());
  EXPECT_EQ("anonymous", utf8(ftp->getAuthInfo()->getUsername()));
  EXPECT_EQ(nullptr, static_cast<CAuthInfo*>(fileInfo("http://h/a/f")->getAuthInfo()));

  // The record follows later changes of the URL's login.
  const PtrReference<CFileInfo> http = fileInfo("http://u:p@h/a/f");
  // The change is made on the URL alone. Both texts must then show up in the record, so the record
  // may not keep the values it had when it was made.
  http->getURL()->setLogin(CXString("v"), CXString("q"));
  EXPECT_EQ("v", utf8(http->getAuthInfo()->getUsername()));
  EXPECT_EQ("q", utf8(http->getAuthInfo()->getPassword()));

  // A new URL without login drops the record; one with a login makes one.
  EXPECT_EQ(1, http->setURL(heldURL("http://h/b")));
  EXPECT_EQ(nullptr, static_cast<CAuthInfo*>(http->getAuthInfo()));
  EXPECT_EQ(1, http->setURL(heldURL("http://w:x@h/b")));
  EXPECT_EQ("w", utf8(http->getAuthInfo()->getUsername()));
}

TEST(FileInfoTest, ASetLoginRecordPutsItsLoginIntoTheURL) {
  const PtrReference<CFileInfo> info = fileInfo("http://h/a/f");
  PtrReference<CAuthInfo> login(new CAuthInfo(kAuthDigest, info->getURL()));
  login->setUsername(CXString("joe"));
  login->setPassword(CXString("secret"));
  EXPECT_EQ(1, info->setAuthInfo(login));
  // The address names the login and also spells out port 80, which the URL was made without.
  EXPECT_EQ("http://joe:secret@h:80/a/f", utf8(info->getURL()->getURL(0, 0, 0)));
  EXPECT_EQ(kAuthDigest, info->getAuthInfo()->getAuthType());
  // A null record answers 0 instead of 1, yet it still takes effect: the record held before is
  // gone afterwards.
  EXPECT_EQ(0, info->setAuthInfo(PtrReference<CAuthInfo>()));
  EXPECT_EQ(nullptr, static_cast<CAuthInfo*>(info->getAuthInfo()));
}

TEST(FileInfoTest, ModificationIdentifiersAreSignedDecimals) {
  const PtrReference<CFileInfo> info = fileInfo("http://h/f");
  const struct {
    u32 id;
    const char* text;
  } cases[] = {{0, "0"}, {12345, "12345"}, {0x7FFFFFFFu, "2147483647"}, {0x80000000u, "-2147483648"},
               {0xFFFFFFFFu, "-1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(1, info->setModificationID(c.id));
    EXPECT_EQ(c.text, utf8(info->getModificationID()));
  }
}

// The text after the last dot counts, so a.tar.gz gives gz. It ends at the first other character,
// so x.jpg;1 gives jpg. A leading dot is a dot like others, and a dot in a folder's name before
// the closing slash gives nothing.
TEST(FileInfoTest, ExtensionsAreLowerCaseLettersAndDigits) {
  const struct {
    const char* url;
    const char* extension;
  } cases[] = {
      {"http://h/photo.JPG", "jpg"}, {"http://h/a.tar.gz", "gz"}, {"http://h/x.jpg;1", "jpg"},
      {"http://h/Read.Me", "me"},    {"http://h/README", ""},     {"http://h/trailing.", ""},
      {"http://h/d.ir/", ""},        {"http://h/.profile", "profile"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.extension, utf8(fileInfo(c.url)->getFileNameExtension())) << c.url;

  // Only the first 1023 bytes of a name are examined.
  const std::string longName = "http://h/" + std::string(1030, 'n') + ".txt";
  EXPECT_EQ("", utf8(fileInfo(longName.c_str())->getFileNameExtension()));
}

TEST(FileInfoTest, LinkNamesTellWhetherTheyAreRelative) {
  // One record serves all rows, so each new link name must replace the one before it, the empty
  // text included.
  const PtrReference<CFileInfo> info = fileInfo("ftp://h/link");
  const struct {
    const char* name;
    int relative;
  } cases[] = {{"/abs/target", 0}, {"rel/target", 1}, {"", 1}};
  for (const auto& c : cases) {
    info->setLinkName(CXString(c.name));
    CXString name;
    // The 7 is neither answer, so a call that leaves the flag alone fails the check.
    int relative = 7;
    EXPECT_EQ(1, info->getLinkName(name, &relative));
    EXPECT_EQ(c.name, utf8(name));
    EXPECT_EQ(c.relative, relative) << c.name;
  }
}

TEST(FileInfoTest, ListingEntriesKeepTheirOrder) {
  const PtrReference<CFileInfo> folder = fileInfo("http://h/d/");
  for (const char* name : {"http://h/d/a", "http://h/d/b", "http://h/d/c"}) {
    EXPECT_EQ(1, folder->addRelatedAsset(fileInfo(name)));
  }
  // Removing index 1 of a, b, c closes the gap: c moves from index 2 to 1, and index 2 is then out
  // of range for reading and for removing, both of which answer 0.
  EXPECT_EQ(1, folder->removeIndFileInfo(1));
  u32 count = 0;
  folder->getNbRelatedAssets(&count);
  ASSERT_EQ(2u, count);
  PtrReference<CFileInfo> entry;
  ASSERT_EQ(1, folder->getIndFileInfo(1, entry));
  EXPECT_EQ("c", utf8(entry->getFileName()));
  EXPECT_EQ(0, folder->getIndFileInfo(2, entry));
  EXPECT_EQ(0, folder->removeIndFileInfo(2));
}

TEST(FileInfoTest, ACopyOwnsItsURLLoginAndEntriesButNoLock) {
  const PtrReference<CFileInfo> folder = fileInfo("http://u:p@h/d/");
  folder->setSize(42);
  folder->setContentType(CXString("text/html"));
  folder->setModificationID(7);
  folder->setVersioning(1);
  const PtrReference<CFileInfo> child = fileInfo("http://u:p@h/d/a");
  child->setSize(5);
  folder->addRelatedAsset(child);
  PtrReference<CLockInfo> lock(new CLockInfo);
  lock->setExclusive(1);
  lock->setLockToken(CXString("opaquelocktoken:1"));
  folder->setLockInfo(lock);

  const PtrReference<CFileInfo> copy(new CFileInfo(*folder));
  EXPECT_EQ(42u, copy->getDataSize());
  EXPECT_EQ("text/html", utf8(copy->getContentType()));
  EXPECT_EQ("7", utf8(copy->getModificationID()));
  EXPECT_TRUE(copy->hasVersioning());
  EXPECT_EQ(nullptr, static_cast<CLockInfo*>(copy->getLockInfo()));
  // The two URLs must be distinct objects with equal contents. A shared one would let a change to
  // the copy reach the original.
  EXPECT_NE(static_cast<CURL*>(folder->getURL()), static_cast<CURL*>(copy->getURL()));
  EXPECT_TRUE(*folder->getURL() == *copy->getURL());
  ASSERT_TRUE(copy->getAuthInfo());
  EXPECT_NE(static_cast<CAuthInfo*>(folder->getAuthInfo()), static_cast<CAuthInfo*>(copy->getAuthInfo()));

  PtrReference<CFileInfo> copiedChild;
  ASSERT_EQ(1, copy->getIndFileInfo(0, copiedChild));
  // The copy is deep: entries are copied as well, not just referenced a second time.
  EXPECT_NE(static_cast<CFileInfo*>(child), static_cast<CFileInfo*>(copiedChild));
  EXPECT_EQ(5u, copiedChild->getDataSize());
  // Changing the copied child's URL is the actual proof of separate ownership, since the original
  // child must still answer /d/a afterwards.
  copiedChild->getURL()->append(CXString("x"), kFileTypeFile);
  EXPECT_EQ("/d/a", utf8(child->getURL()->getPath()));
}

TEST(FileInfoCacheTest, FindsByPathHostPortAndUser) {
  CFileInfoCache cache;
  const PtrReference<CFileInfo> entry = fileInfo("ftp://u:p@h/a/f");
  entry->setSize(99);
  ASSERT_EQ(1, cache.addEntry(entry));
  // Path, host, port and user decide a match. The password and the query do not: u:other and ?q
  // still find the entry, while user v, port 22, host g or path /a/g miss it.
  const struct {
    const char* url;
    bool found;
  } cases[] = {
      {"ftp://u:other@h/a/f", true}, {"ftp://u:p@h/a/f?q", true}, {"ftp://u@h/a/f", true},
      {"ftp://v:p@h/a/f", false},    {"ftp://u:p@h:22/a/f", false}, {"ftp://u:p@g/a/f", false},
      {"ftp://u:p@h/a/g", false},
  };
  for (const auto& c : cases) {
    PtrReference<CFileInfo> out;
    EXPECT_EQ(c.found ? 1 : 0, cache.getEntry(heldURL(c.url), out)) << c.url;
    if (c.found) {
      ASSERT_TRUE(out);
      EXPECT_EQ(99u, out->getDataSize());
    } else {
      // A miss has to leave the output reference null as well as answer 0.
      EXPECT_EQ(nullptr, static_cast<CFileInfo*>(out));
    }
  }
}

TEST(FileInfoCacheTest, KeepsAndHandsOutCopiesAndRemovesTheFirstMatch) {
  CFileInfoCache cache;
  const PtrReference<CFileInfo> first = fileInfo("ftp://h/f");
  first->setSize(1);
  // Two entries under one URL are both kept; adding does not replace. The sizes 1 and 2 tell them
  // apart below.
  const PtrReference<CFileInfo> second = fileInfo("ftp://h/f");
  second->setSize(2);
  ASSERT_EQ(1, cache.addEntry(first));
  ASSERT_EQ(1, cache.addEntry(second));
  first->setSize(100);  // the cache holds its own copy

  PtrReference<CFileInfo> out;
  ASSERT_EQ(1, cache.getEntry(heldURL("ftp://h/f"), out));
  EXPECT_EQ(1u, out->getDataSize());
  // The entry handed out is changed to show that it is a copy too: the next lookup must still give
  // 1, not 50.
  out->setSize(50);
  PtrReference<CFileInfo> again;
  ASSERT_EQ(1, cache.getEntry(heldURL("ftp://h/f"), again));
  EXPECT_EQ(1u, again->getDataSize());

  // Removal takes one entry at a time, oldest first: after the first call the size 2 entry shows.
  // The third call finds nothing to remove and still answers 1, so its answer does not tell
  // whether an entry was there.
  EXPECT_EQ(1, cache.removeEntry(heldURL("ftp://h/f")));
  ASSERT_EQ(1, cache.getEntry(heldURL("ftp://h/f"), out));
  EXPECT_EQ(2u, out->getDataSize());
  EXPECT_EQ(1, cache.removeEntry(heldURL("ftp://h/f")));
  EXPECT_EQ(1, cache.removeEntry(heldURL("ftp://h/f")));
  EXPECT_EQ(0, cache.getEntry(heldURL("ftp://h/f"), out));
}

TEST(FileInfoCacheTest, ThreadsAddFindAndRemoveAtOnce) {
  CFileInfoCache cache;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop goes on changing it; the cache is
    // captured by reference and must outlive the threads.
    threads.emplace_back([&cache, t] {
      // Each thread works on a URL of its own, so its lookup cannot miss because of another
      // thread's removal. What the threads share is the cache's list itself.
      const std::string url = "ftp://h/t" + std::to_string(t);
      for (int i = 0; i < 50; ++i) {
        const PtrReference<CFileInfo> entry = fileInfo(url.c_str());
        entry->setSize(u64(i));
        EXPECT_EQ(1, cache.addEntry(entry));
        PtrReference<CFileInfo> out;
        EXPECT_EQ(1, cache.getEntry(entry->getURL(), out));
        EXPECT_EQ(1, cache.removeEntry(entry->getURL()));
      }
    });
  }
  // Joining comes before the final lookups and before the cache and the vector are destroyed;
  // destroying a std::thread that is still joinable ends the program.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    PtrReference<CFileInfo> out;
    // Every add was paired with a remove, so no thread's URL may be left.
    EXPECT_EQ(0, cache.getEntry(heldURL(("ftp://h/t" + std::to_string(t)).c_str()), out));
  }
}

}  // namespace
