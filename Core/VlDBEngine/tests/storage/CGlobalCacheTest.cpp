// The global cache: which unused page gives its buffer to a page that needs
// one, the bounded search when every page is in use, background flushing
// and its quiet time, and buffers shared by several threads.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "storage/CCacheResourceMgr.h"
#include "storage/CGlobalCache.h"
#include "storage/PageCacheTestSupport.h"
#include "TestErrors.h"

namespace {

// Pages of 32 KB that fit a limit of 1 MB.
constexpr unsigned kTinyLimitPages = 32;

class GlobalCache : public PageCacheTest {
 protected:
  void SetUp() override {
    PageCacheTest::SetUp();
    cacheSizeMB = 1;
    applyEnvironment();
  }

  void makeMultiThreaded(unsigned retries) {
    multiThreaded = 1;
    searchRetries = retries;
    applyEnvironment();
  }

  // References as many pages of `file` as the limit has buffers.
  static std::vector<PageRef> holdEveryBuffer(FakePhysicalFile& file) {
    std::vector<PageRef> held;
    for (unsigned page = 0; page < kTinyLimitPages; ++page) held.push_back(getPage(file, 1, page, kPageAccessRead));
    return held;
  }

  // Makes page `page` of `file` dirty and releases it.
  static void dirty(FakePhysicalFile& file, unsigned page) {
    const unsigned char byte = 0x77;
    PageRef ref = getPage(file, 1, page, kPageAccessWrite);
    ASSERT_TRUE(ref.get());
    ASSERT_EQ(1, ref->writeBytes(&byte, 16, 1));
  }
};

TEST_F(GlobalCache, ABufferComesFromTheOldestCleanPageBeforeAnyDirtyOne) {
  FakePhysicalFile first;
  FakePhysicalFile second;
  // Released first, so oldest: two dirty pages; then 30 clean ones.
  dirty(first, 0);
  dirty(first, 1);
  for (unsigned page = 2; page < kTinyLimitPages; ++page) getPage(first, 1, page, kPageAccessRead);
  unsigned kb = 0, pages = 0;
  first.cache().getMemoryUsage(&kb, &pages);
  ASSERT_EQ(kTinyLimitPages, pages);
  ASSERT_EQ(1024u, kb);

  std::vector<PageRef> held;
  held.push_back(getPage(second, 1, 0, kPageAccessRead));
  ASSERT_TRUE(held.back().get());
  first.cache().getMemoryUsage(&kb, &pages);
  EXPECT_EQ(kTinyLimitPages - 1, pages);
  EXPECT_EQ(1024u, kb);
  for (unsigned page = 1; page < kTinyLimitPages - 2; ++page) held.push_back(getPage(second, 1, page, kPageAccessRead));
  first.cache().getMemoryUsage(&kb, &pages);
  EXPECT_EQ(2u, pages);
  EXPECT_EQ(0, first.writes.load());

  held.push_back(getPage(second, 1, kTinyLimitPages, kPageAccessRead));
  ASSERT_TRUE(held.back().get());
  EXPECT_EQ(1, first.writes.load());
  EXPECT_EQ(char(0x77), first.diskPage(1, 0)[16]);
  first.cache().getMemoryUsage(&kb, &pages);
  EXPECT_EQ(1u, pages);

  // The page that lost its buffer reads its content again.
  held.clear();
  PageRef reloaded = getPage(first, 1, 0, kPageAccessRead);
  EXPECT_EQ(char(0x77), pageBytes(reloaded.get())[16]);
}

TEST_F(GlobalCache, TheOldestCleanPageIsTakenFirstAndLowPriorityBeforeIt) {
  FakePhysicalFile file;
  FakePhysicalFile other;
  for (unsigned page = 0; page < kTinyLimitPages - 1; ++page) getPage(file, 1, page, kPageAccessRead);
  // Released last, but low priority: at the tail.
  getPage(file, 1, 100, kPageAccessRead, 1);
  const int reads = file.reads.load();

  PageRef taker = getPage(other, 1, 0, kPageAccessRead);
  PageRef lowAgain = getPage(file, 1, 100, kPageAccessRead);
  EXPECT_EQ(reads + 1, file.reads.load());
  taker.reset();
  lowAgain.reset();
  // Page 0 lost its buffer to the reload of page 100; page 1 still has its.
  const int beforeOld = file.reads.load();
  PageRef one = getPage(file, 1, 1, kPageAccessRead);
  EXPECT_EQ(beforeOld, file.reads.load());
  one.reset();
  PageRef zero = getPage(file, 1, 0, kPageAccessRead);
  EXPECT_EQ(beforeOld + 1, file.reads.load());
}

// A page taken again stays in its list while referenced: the search for a
// buffer passes over it, and its last release makes it the newest, so that
// the next searches take the pages released before it. The oldest page is
// taken again `references` times, and released before the search when
// `releaseBeforeSearch` is set.
struct tTakenAgain {
  unsigned references;
  tPageAccess access;
  int releaseBeforeSearch;
};

class TakenAgain : public GlobalCache, public testing::WithParamInterface<tTakenAgain> {};

TEST_P(TakenAgain, APageInUseKeepsItsBufferAndIsTheNewestOnceReleased) {
  const tTakenAgain& param = GetParam();
  FakePhysicalFile file;
  FakePhysicalFile other;
  for (unsigned page = 0; page < kTinyLimitPages; ++page) getPage(file, 1, page, kPageAccessRead);
  std::vector<PageRef> oldest;
  for (unsigned i = 0; i < param.references; ++i) oldest.push_back(getPage(file, 1, 0, param.access));
  if (param.releaseBeforeSearch) oldest.clear();
  const int reads = file.reads.load();

  // Two buffers are taken: from pages 1 and 2, whatever page 0 did.
  PageRef first = getPage(other, 1, 0, kPageAccessRead);
  PageRef second = getPage(other, 1, 1, kPageAccessRead);
  ASSERT_TRUE(first.get() && second.get());
  for (const PageRef& held : oldest) EXPECT_EQ(1, held->hasPageBuffer());
  oldest.clear();
  PageRef zero = getPage(file, 1, 0, kPageAccessRead);
  EXPECT_EQ(reads, file.reads.load()) << "page 0 kept its buffer";
  zero.reset();
  PageRef one = getPage(file, 1, 1, kPageAccessRead);
  EXPECT_EQ(reads + 1, file.reads.load()) << "page 1 gave its buffer";
  EXPECT_EQ(initialPage(1, 1), pageBytes(one.get()));
}

INSTANTIATE_TEST_SUITE_P(Pages, TakenAgain,
                         testing::Values(tTakenAgain{1, kPageAccessRead, 0}, tTakenAgain{2, kPageAccessRead, 0},
                                         tTakenAgain{1, kPageAccessWrite, 0}, tTakenAgain{1, kPageAccessRead, 1},
                                         tTakenAgain{2, kPageAccessWrite, 1}));

// A dirty page that someone holds may be changing: background flushing
// writes the file's other pages and leaves it to its release, after which
// it is written with every change made meanwhile.
TEST_F(GlobalCache, BackgroundFlushingLeavesAReferencedPageUntilItsRelease) {
  FakePhysicalFile file;
  dirty(file, 0);
  dirty(file, 1);
  PageRef held = getPage(file, 1, 0, kPageAccessWrite);
  ASSERT_TRUE(held.get());
  const unsigned char later = 0x55;
  ASSERT_EQ(1, held->writeBytes(&later, 20, 1));
  now = now + 1;
  int allFlushed = 0;
  EXPECT_EQ(1, CGlobalCache::getInstance()->flushSomePages(&file, 8, &allFlushed));
  EXPECT_EQ(1, file.writes.load());
  EXPECT_EQ(char(0x77), file.diskPage(1, 1)[16]);
  EXPECT_EQ(1, held->isDirty());
  const int setDirty = file.setDirtyCalls.load();

  held.reset();
  EXPECT_EQ(setDirty + 1, file.setDirtyCalls.load()) << "the file learns of the page again";
  now = now + 1;
  EXPECT_EQ(1, CGlobalCache::getInstance()->flushSomePages(&file, 8, &allFlushed));
  EXPECT_EQ(1, allFlushed);
  EXPECT_EQ(2, file.writes.load());
  EXPECT_EQ(char(0x77), file.diskPage(1, 0)[16]);
  EXPECT_EQ(char(0x55), file.diskPage(1, 0)[20]);
}

TEST_F(GlobalCache, WithEveryPageReferencedASingleThreadedAccessFailsAtOnceWith1000) {
  FakePhysicalFile file;
  std::vector<PageRef> held = holdEveryBuffer(file);
  EXPECT_FALSE(getPage(file, 1, kTinyLimitPages, kPageAccessRead).get());
  EXPECT_EQ(1000u, takeError());
  for (const PageRef& page : held) EXPECT_EQ(1, page->hasPageBuffer());
  held.pop_back();
  EXPECT_TRUE(getPage(file, 1, kTinyLimitPages, kPageAccessRead).get());
}

TEST_F(GlobalCache, WithEveryPageReferencedAMultiThreadedAccessGivesUpAfterItsSearches) {
  makeMultiThreaded(5);
  FakePhysicalFile file;
  std::vector<PageRef> held = holdEveryBuffer(file);
  EXPECT_FALSE(getPage(file, 1, kTinyLimitPages, kPageAccessRead).get());
  EXPECT_EQ(1000u, takeError());
}

TEST_F(GlobalCache, AMultiThreadedSearchWaitsForAPageThatAnotherThreadReleases) {
  makeMultiThreaded(1000000);
  FakePhysicalFile file;
  std::vector<PageRef> held = holdEveryBuffer(file);
  std::atomic<bool> searching{false};
  std::thread releaser([&] {
    while (!searching) std::this_thread::yield();
    held.back().reset();
  });
  searching = true;
  PageRef page = getPage(file, 1, kTinyLimitPages, kPageAccessRead);
  releaser.join();
  EXPECT_TRUE(page.get());
}

TEST_F(GlobalCache, ReferencedPagesKeepTheirBuffersWhileThreadsShareATinyCache) {
  makeMultiThreaded(1000000);
  constexpr int kThreads = 4;
  constexpr unsigned kPages = 48;
  constexpr int kRounds = 400;
  FakePhysicalFile files[2];
  std::atomic<int> failures{0};

  auto worker = [&](int id) {
    std::vector<unsigned> written(kPages, 0);
    unsigned seed = unsigned(id) * 7919u + 1;
    for (int round = 0; round < kRounds; ++round) {
      seed = seed * 1103515245u + 12345u;
      FakePhysicalFile& file = files[(seed >> 8) & 1];
      // Each thread writes only its own pages, and reads any.
      const unsigned page = ((seed >> 12) % (kPages / kThreads)) * kThreads + unsigned(id);
      const unsigned otherPage = (seed >> 20) % kPages;
      PageRef mine = getPage(file, 1, page, kPageAccessWrite);
      PageRef theirs = getPage(file, 1, otherPage, kPageAccessRead);
      if (!mine.get() || !theirs.get()) {
        ++failures;
        continue;
      }
      unsigned char* data = nullptr;
      mine->getBasePointer(&data);
      unsigned stamp[2] = {};
      unsigned value = 0;
      memcpy(stamp, data, sizeof stamp);
      memcpy(&value, data + 8, sizeof value);
      const unsigned expected = &file == &files[0] ? written[page] & 0xFFFF : written[page] >> 16;
      if (stamp[0] != 1 || stamp[1] != page || (value & 0xFFFF) != expected) ++failures;
      const unsigned next = expected + 1;
      written[page] =
          &file == &files[0] ? (written[page] & 0xFFFF0000u) | next : (written[page] & 0xFFFF) | (next << 16);
      value = next;
      memcpy(data + 8, &value, sizeof value);
      std::this_thread::yield();
      // Still the same buffer with the same content.
      unsigned char* again = nullptr;
      mine->getBasePointer(&again);
      if (again != data || memcmp(data + 8, &value, sizeof value) != 0) ++failures;
      mine->releaseBasePointer();
      mine->releaseBasePointer();
      unsigned char theirStamp[8];
      theirs->readBytes(theirStamp, 0, 8);
      unsigned other[2];
      memcpy(other, theirStamp, sizeof other);
      if (other[0] != 1 || other[1] != otherPage) ++failures;
    }
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) threads.emplace_back(worker, id);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load());
  unsigned kb = 0, pages = 0;
  files[0].cache().getMemoryUsage(&kb, &pages);
  // Threads that pass the budget's check together may each allocate once.
  EXPECT_LE(kb, 1024u + 32u * kThreads);
  EXPECT_GT(files[0].writes.load() + files[1].writes.load(), 0);
}

TEST_F(GlobalCache, BackgroundFlushingWaitsForAQuietMomentThenClearsTheFile) {
  FakePhysicalFile file;
  for (unsigned page = 0; page < 3; ++page) dirty(file, page);
  int allFlushed = 1;
  now = now + 0.19;
  EXPECT_EQ(1, CGlobalCache::getInstance()->flushSomePages(&file, 8, &allFlushed));
  EXPECT_EQ(0, allFlushed);
  EXPECT_EQ(0, file.writes.load());

  now = now + 0.02;
  EXPECT_EQ(1, CGlobalCache::getInstance()->flushSomePages(&file, 2, &allFlushed));
  EXPECT_EQ(0, allFlushed);
  EXPECT_EQ(2, file.writes.load());
  EXPECT_EQ(0, file.clearDirtyCalls.load());
  EXPECT_EQ(1, CGlobalCache::getInstance()->flushSomePages(&file, 2, &allFlushed));
  EXPECT_EQ(1, allFlushed);
  EXPECT_EQ(3, file.writes.load());
  EXPECT_EQ(1, file.clearDirtyCalls.load());
  for (unsigned page = 0; page < 3; ++page) EXPECT_EQ(char(0x77), file.diskPage(1, page)[16]);
}

TEST_F(GlobalCache, PagesOfTemporaryFilesNeitherDelayNorJoinBackgroundFlushing) {
  FakePhysicalFile file;
  FakePhysicalFile temporary(1);
  dirty(file, 0);
  now = now + 0.15;
  dirty(temporary, 0);
  now = now + 0.1;
  int allFlushed = 0;
  EXPECT_EQ(1, CGlobalCache::getInstance()->flushSomePages(&file, 8, &allFlushed));
  EXPECT_EQ(1, allFlushed);
  EXPECT_EQ(1, file.writes.load());
  EXPECT_EQ(1, CGlobalCache::getInstance()->flushSomePages(&temporary, 8, &allFlushed));
  EXPECT_EQ(1, allFlushed);
  EXPECT_EQ(0, temporary.writes.load());
  EXPECT_EQ(1, temporary.clearDirtyCalls.load());
}

TEST_F(GlobalCache, AFailedBackgroundWriteFailsThePassAndKeepsThePageDirty) {
  FakePhysicalFile file;
  dirty(file, 0);
  now = now + 1;
  file.failWrites = 1;
  int allFlushed = 1;
  EXPECT_EQ(0, CGlobalCache::getInstance()->flushSomePages(&file, 8, &allFlushed));
  EXPECT_EQ(0, allFlushed);
  takeError();
  file.failWrites = 0;
  // Its failed return to the dirty list is no new dirtiness.
  EXPECT_EQ(1, CGlobalCache::getInstance()->flushSomePages(&file, 8, &allFlushed));
  EXPECT_EQ(1, allFlushed);
  EXPECT_EQ(1, file.writes.load());
}

TEST_F(GlobalCache, TheFirstPageRegistersTheFileAndTheCacheUnregistersIt) {
  CCachedPhysicalFile* address = nullptr;
  {
    FakePhysicalFile file;
    address = &file;
    EXPECT_EQ(0, CGlobalCache::getInstance()->isPhysicalFileRegistered(&file));
    getPage(file, 1, 0, kPageAccessRead);
    EXPECT_EQ(1, CGlobalCache::getInstance()->isPhysicalFileRegistered(&file));
  }
  EXPECT_EQ(0, CGlobalCache::getInstance()->isPhysicalFileRegistered(address));
}

}  // namespace
