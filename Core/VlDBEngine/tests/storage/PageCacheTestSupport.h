// What the page-cache tests share: a physical file held in memory that
// counts what the cache asks of it and can be made to fail, and a fixture
// that puts a controlled environment (clock, cache size, memory figures,
// threading) in force for the cache and restores the process's own after.

#ifndef VLDBENGINE_TESTS_PAGE_CACHE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_PAGE_CACHE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "storage/CCachedPhysicalFile.h"
#include "storage/CFileCache.h"
#include "storage/CacheEnvironment.h"

// The content of a page that was never written: different for every
// logical file and page, stamped with both in its first 8 bytes, followed
// by 8 zero bytes.
std::string initialPage(int logicalFile, unsigned page);

class FakePhysicalFile : public CCachedPhysicalFile {
 public:
  explicit FakePhysicalFile(int temporary = 0);
  // Drops the cache while the file can still answer it.
  ~FakePhysicalFile() override;

  CFileCache& cache() { return *m_cache; }
  // The page as the file holds it.
  std::string diskPage(int logicalFile, unsigned page);

  int readLogicalFilePage(unsigned char* buffer, int logicalFile, unsigned page) override;
  int writeLogicalFilePage(const unsigned char* buffer, int logicalFile, unsigned page) override;
  void notePageBeforeChange(const unsigned char* buffer, int logicalFile, unsigned page) override;
  int getLogicalFileSize(int logicalFile, unsigned* pages) override;
  int setDirty() override;
  int clearDirty() override;
  int getWritePerm() override { return writable; }
  int isTempFile() override { return m_temporary ? 0 : 1; }
  int isSwapped() override { return swapped; }
  int isFullBackupInProgress() override { return 0; }
  CFileCache* peekFileCache() override { return m_cache.get(); }

  // Switches: reads or writes fail with error 2016 while set.
  std::atomic<int> writable{1};
  std::atomic<int> swapped{0};
  std::atomic<int> failReads{0};
  std::atomic<int> failWrites{0};
  // Counters.
  std::atomic<int> reads{0};
  std::atomic<int> writes{0};
  std::atomic<int> setDirtyCalls{0};
  std::atomic<int> clearDirtyCalls{0};
  // "logical file/page" and the content handed over by each
  // notePageBeforeChange, in order.
  std::vector<std::pair<std::string, std::string>> notedBeforeChange();

 private:
  int m_temporary;
  std::mutex m_mutex;
  std::map<std::pair<int, unsigned>, std::string> m_pages;
  std::vector<std::pair<std::string, std::string>> m_noted;
  std::unique_ptr<CFileCache> m_cache;
};

// Runs each test under a controlled environment: the clock stands at
// `now` until a test moves it; no cache size limit; a machine of 16 GiB
// with 8 GiB free; single-threaded, with short searches when a test makes
// it multi-threaded. Checks that every page buffer went back at the end.
class PageCacheTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Puts the fields below in force anew, forgetting what was read before.
  void applyEnvironment();

  std::atomic<double> now{1000.0};
  std::atomic<unsigned> cacheSizeMB{0};
  std::atomic<int> figuresReadable{1};
  tSystemMemoryFigures figures;
  std::atomic<int> multiThreaded{0};
  unsigned searchRetries = 20;
};

// Holds a page obtained from a cache and releases it at the end.
class PageRef {
 public:
  PageRef() = default;
  explicit PageRef(CCachePage* page) : m_page(page) {}
  ~PageRef() { reset(); }
  PageRef(PageRef&& other) noexcept : m_page(other.m_page) { other.m_page = nullptr; }
  PageRef& operator=(PageRef&& other) noexcept;
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;

  CCachePage* operator->() const { return m_page; }
  CCachePage* get() const { return m_page; }
  void reset();

 private:
  CCachePage* m_page = nullptr;
};

// The page, or an empty reference when getPage fails.
PageRef getPage(FakePhysicalFile& file, int logicalFile, unsigned page, tPageAccess access, int lowPriority = 0);
// The page's bytes through readBytes.
std::string pageBytes(CCachePage* page);

#endif  // VLDBENGINE_TESTS_PAGE_CACHE_TEST_SUPPORT_H
