/*
 * Serves a page cache from an in-memory file and drives it through an environment built from the
 * fixture's fields. The cache is given the fake file when it is made and calls back into it to
 * read, write and note pages; a page requested through getPage ends up in a PageRef, which
 * releases it. Pages and caches should be gone before TearDown, which expects the resource manager
 * to hold no allocated bytes. The page map and the notes share one mutex, while switches and
 * counters are atomics.
 */
#include "storage/PageCacheTestSupport.h"

#include <cstring>

#include "storage/CCacheResourceMgr.h"
#include "TestErrors.h"
#include "uerErrors.h"

namespace {

constexpr int kFileError = 2016;
constexpr long long kGiB = 0x40000000LL;

}  // namespace

std::string initialPage(int logicalFile, unsigned page) {
  std::string content(CCachePage::kPageSize, '\0');
  // The pattern starts after the stamp and its zero bytes. Byte 16 of page 2 in logical file 1 is
  // 112 + 26 + 29 = 167. Pages 0 and 256 get the same pattern, so there only the stamp tells them
  // apart.
  for (size_t i = 16; i < content.size(); ++i)
    content[i] = char((i * 7 + page * 13 + unsigned(logicalFile) * 29) & 0xFF);
  const unsigned stamp[2] = {unsigned(logicalFile), page};
  memcpy(&content[0], stamp, sizeof stamp);
  return content;
}

// m_cache is declared last, so the mutex and the maps already exist when the cache receives
// `this`.
FakePhysicalFile::FakePhysicalFile(int temporary) : m_temporary(temporary), m_cache(new CFileCache(this)) {}

FakePhysicalFile::~FakePhysicalFile() { m_cache.reset(); }

std::string FakePhysicalFile::diskPage(int logicalFile, unsigned page) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_pages.find({logicalFile, page});
  return found != m_pages.end() ? found->second : initialPage(logicalFile, page);
}

int FakePhysicalFile::readLogicalFilePage(unsigned char* buffer, int logicalFile, unsigned page) {
  if (failReads) return uerNoError(kFileError);
  ++reads;
  // diskPage locks m_mutex itself and returns a copy, so the lock must not be held here:
  // std::mutex is not recursive.
  const std::string content = diskPage(logicalFile, page);
  memcpy(buffer, content.data(), content.size());
  return 1;
}

int FakePhysicalFile::writeLogicalFilePage(const unsigned char* buffer, int logicalFile, unsigned page) {
  if (failWrites) return uerNoError(kFileError);
  ++writes;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_pages[{logicalFile, page}].assign(reinterpret_cast<const char*>(buffer), CCachePage::kPageSize);
  return 1;
}

void FakePhysicalFile::notePageBeforeChange(const unsigned char* buffer, int logicalFile, unsigned page) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_noted.emplace_back(std::to_string(logicalFile) + "/" + std::to_string(page),
                       std::string(reinterpret_cast<const char*>(buffer), CCachePage::kPageSize));
}

std::vector<std::pair<std::string, std::string>> FakePhysicalFile::notedBeforeChange() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_noted;
}

int FakePhysicalFile::getLogicalFileSize(int, unsigned* pages) {
  *pages = 4;
  return 1;
}

int FakePhysicalFile::setDirty() {
  ++setDirtyCalls;
  return 1;
}

int FakePhysicalFile::clearDirty() {
  ++clearDirtyCalls;
  return 1;
}

void PageCacheTest::SetUp() {
  uerResetError();
  figures.physicalKnown = figures.virtualKnown = 1;
  figures.physicalBytes = figures.totalBytes = 16 * kGiB;
  figures.freeBytes = 8 * kGiB;
  applyEnvironment();
  ASSERT_EQ(0, CCacheResourceMgr::getInstance()->allocatedBytes());
}

void PageCacheTest::TearDown() {
  // The environment's functions capture the fixture, so they must be replaced before it is
  // destroyed.
  CCacheResourceMgr::getInstance()->setEnvironment(defaultCacheEnvironment());
  EXPECT_EQ(0, CCacheResourceMgr::getInstance()->allocatedBytes());
  uerResetError();
}

void PageCacheTest::applyEnvironment() {
  tCacheEnvironment environment = defaultCacheEnvironment();
  environment.now = [this] { return now.load(); };
  environment.maxCacheSizeMB = [this] { return cacheSizeMB.load(); };
  environment.readSystemMemory = [this](tSystemMemoryFigures* out) {
    if (!figuresReadable) return 0;
    *out = figures;
    return 1;
  };
  environment.isMultiThreaded = [this] { return multiThreaded.load(); };
  // Copied, unlike the fields read through the functions above: a later change needs another
  // applyEnvironment.
  environment.searchRetries = searchRetries;
  CCacheResourceMgr::getInstance()->setEnvironment(environment);
}

PageRef& PageRef::operator=(PageRef&& other) noexcept {
  // Without this test, a self-move would release the page and lose it.
  if (this != &other) {
    reset();
    m_page = other.m_page;
    other.m_page = nullptr;
  }
  return *this;
}

void PageRef::reset() {
  if (m_page) m_page->Release();
  m_page = nullptr;
}

PageRef getPage(FakePhysicalFile& file, int logicalFile, unsigned page, tPageAccess access, int lowPriority) {
  CCachePage* result = nullptr;
  if (!file.cache().getPage(logicalFile, page, access, lowPriority, &result)) return PageRef();
  return PageRef(result);
}

std::string pageBytes(CCachePage* page) {
  std::string content(CCachePage::kPageSize, '\0');
  if (!page->readBytes(reinterpret_cast<unsigned char*>(&content[0]), 0, int(content.size()))) return "";
  return content;
}
