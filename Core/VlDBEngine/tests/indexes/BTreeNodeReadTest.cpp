// A tree's searches through a journaled catalog whose page cache is far
// smaller than the tree, so that most descents find their pages uncached and
// read the one node they need alone: against an ordered model while the
// journal's finalizer is held back (the nodes come from the base file with
// the pending transactions' records applied) and after it has drained; a
// page changed after its node was read alone; the cache's own changes seen
// before they reach the file; and what such searches read.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "indexes/BTreeTestSupport.h"
#include "storage/CCacheResourceMgr.h"
#include "storage/CacheEnvironment.h"
#include "TestErrors.h"
#include "ThreadTestSupport.h"

namespace {

typedef std::set<tTreeRow> tModel;

const unsigned char* bytesOf(const std::string& key) { return reinterpret_cast<const unsigned char*>(key.data()); }

// Keys of 80 to 95 letters, which front compression shortens little, so that
// leaves hold few entries and the tree spans many pages.
std::string randomKey(std::mt19937* rng) {
  std::string key(80 + (*rng)() % 16, 'a');
  for (char& c : key) c = char('a' + (*rng)() % 26);
  return key;
}

// The bytes the calling thread has asked of read calls so far.
unsigned long long threadBytesRead() {
  std::ifstream io("/proc/thread-self/io");
  std::string field;
  unsigned long long value = 0;
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  return 0;
}

class BTreeNodeReadTest : public BTreeTest {
 protected:
  static constexpr unsigned kCacheMB = 1;
  static constexpr unsigned kCachePages = kCacheMB * 1024 * 1024 / CCachePage::kPageSize;
  // Entries enough for a tree of several times the cache's pages.
  static constexpr unsigned kEntries = 40000;
  static constexpr size_t kKeysChecked = 1500;

  void TearDown() override {
    BTreeTest::TearDown();
    owner.reset();
    manager = nullptr;
    if (file) {
      EXPECT_EQ(1, file->close(0));
    }
    file.reset();
    CCacheResourceMgr::getInstance()->setEnvironment(defaultCacheEnvironment());
  }

  // A tree in a journaled catalog that commits at every outermost write
  // unlock, under the write lock.
  void makeJournaledTree() {
    journalTimings.retry = quickTimings().retry;
    file = createCatalog();
    granularity->store(0);
    ASSERT_EQ(1, file->useJournaling(1));
    ASSERT_EQ(kcomSuccess, file->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
    ASSERT_EQ(1, file->writeLock());
    locked = true;
    owner = std::make_unique<TreeFile>(1);
    ASSERT_EQ(1, owner->create(manager, &lf));
  }

  // A tree of kEntries committed entries, which the catalog, closed and
  // opened again, holds in none of its pages, now that the page cache has
  // room for a few of them only (the tree is built with the whole cache, as
  // building it through the small one would take the most of the test's
  // time).
  void makeTreeBeyondTheCache() {
    makeJournaledTree();
    addCommitted(kEntries);
    ASSERT_GT(pages(), 4 * kCachePages);
    owner.reset();
    manager = nullptr;
    ASSERT_EQ(1, file->close(0));
    tCacheEnvironment environment = defaultCacheEnvironment();
    environment.maxCacheSizeMB = [] { return kCacheMB; };
    CCacheResourceMgr::getInstance()->setEnvironment(environment);
    file = openCatalog();
    int journaled = 0;
    ASSERT_EQ(1, file->usesJournaling(&journaled));
    ASSERT_EQ(1, journaled);
    ASSERT_EQ(kcomSuccess, file->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
    owner = std::make_unique<TreeFile>(1);
    ASSERT_EQ(1, owner->open(manager, lf));
  }

  // `count` entries of random keys, a few keys with runs of several record
  // IDs, added in one write session and committed.
  void addCommitted(unsigned count) {
    ASSERT_TRUE(locked);
    for (unsigned i = 0; i < count; ++i) {
      const std::string key = i % 97 == 0 && !model.empty() ? model.rbegin()->first : randomKey(&rng);
      const unsigned id = ++lastID;
      add(key, id);
      model.insert({key, id});
    }
    ranked.assign(model.begin(), model.end());
    commit();
  }
  void commit() {
    ASSERT_EQ(1, file->writeUnlock(1, __FILE__, __LINE__));
    locked = false;
  }
  // Whether the journal drains once the finalizer is let write: its next
  // pass comes after the pause that follows a failed one, which these
  // catalogs keep short (makeJournaledTree).
  bool drained() {
    return eventually([&] { return redoFilesAreEmpty(); });
  }
  void writeAgain() {
    ASSERT_EQ(1, file->writeLock());
    locked = true;
  }

  // The model's rank of the first row not below `row`. The ranks come from
  // a sorted copy of the model: counted through the set, the thousands of
  // ranks a check of the keys asks for took most of these cases' time.
  int rankOf(const tTreeRow& row) const {
    return int(std::lower_bound(ranked.begin(), ranked.end(), row) - ranked.begin());
  }
  // Adds the row to the model, or takes it out.
  void remember(const tTreeRow& row) {
    if (model.insert(row).second) ranked.insert(std::lower_bound(ranked.begin(), ranked.end(), row), row);
  }
  void forget(const tTreeRow& row) {
    if (model.erase(row)) ranked.erase(std::lower_bound(ranked.begin(), ranked.end(), row));
  }

  // Checks an equal run, a find of each row and the last row not above the
  // key against the model, for `key`.
  void expectAsModel(const std::string& key) {
    const int first = rankOf({key, 0});
    const int end = rankOf({key, 0xFFFFFFFFu});
    int foundFirst = -2, foundLast = -2;
    tBTreeEntry last = {};
    ASSERT_EQ(1, dbtFindEqualRun(tree(), bytesOf(key), unsigned(key.size()), &foundFirst, &foundLast, &last)) << key;
    EXPECT_EQ(first, foundFirst) << key;
    EXPECT_EQ(end - 1, foundLast) << key;
    if (end > first) {
      EXPECT_EQ(std::prev(model.lower_bound({key, 0xFFFFFFFFu}))->second, unsigned(last.value)) << key;
    }
    int exact = -1, position = -2;
    ASSERT_EQ(1, dbtFindLessEqual(tree(), bytesOf(key), unsigned(key.size()), &exact, &position, nullptr)) << key;
    EXPECT_EQ(end - 1, position) << key;
    EXPECT_EQ(end > first ? 1 : 0, exact) << key;
    for (auto row = model.lower_bound({key, 0}); row != model.end() && row->first == key; ++row) {
      int at = -2;
      EXPECT_EQ(1, dbtFindBTreeEntry(tree(), bytesOf(key), unsigned(key.size()), int(row->second), &at)) << key;
      EXPECT_EQ(rankOf(*row), at) << key;
    }
  }

  // Keys of the model in random order, as many that lie between them, the
  // key with the longest run, and keys before the first and after the last,
  // under the read lock.
  void expectKeysAsModel() {
    ASSERT_EQ(1, file->readLock());
    std::vector<std::string> keys;
    for (const tTreeRow& row : model) {
      if (keys.empty() || keys.back() != row.first) keys.push_back(row.first);
    }
    std::shuffle(keys.begin(), keys.end(), rng);
    keys.resize(std::min<size_t>(keys.size(), kKeysChecked));
    keys.push_back(model.rbegin()->first);
    for (const std::string& key : keys) {
      expectAsModel(key);
      expectAsModel(key + "a");
      expectAsModel(key.substr(0, key.size() - 1));
    }
    expectAsModel("");
    expectAsModel(std::string(95, 'z'));
    EXPECT_EQ(1, file->readUnlock());
  }

  std::mt19937 rng{8191};
  // Changed through addCommitted, remember and forget only, which keep
  // `ranked`, the model's rows in order, alike.
  tModel model;
  std::vector<tTreeRow> ranked;
  unsigned lastID = 0;
};

TEST_F(BTreeNodeReadTest, SearchesFindWhatTheModelHoldsWithTransactionsPendingAndAfterTheJournalDrained) {
  makeTreeBeyondTheCache();
  // The finalizer cannot write the base file: the next commits stay
  // pending, and the nodes read alone come from the base file with their
  // records applied.
  faults->failWrites = true;
  for (int commits = 0; commits < 3; ++commits) {
    writeAgain();
    addCommitted(3000);
  }
  EXPECT_FALSE(redoFilesAreEmpty());
  expectKeysAsModel();
  EXPECT_EQ(walkTree(*tree()).rows, std::vector<tTreeRow>(model.begin(), model.end()));

  faults->failWrites = false;
  ASSERT_TRUE(drained());
  expectKeysAsModel();
  EXPECT_EQ(0u, takeError());
}

// A node read alone is the call's own: the next search after a commit
// changed its page, pending or applied, reads what the commit left.
TEST_F(BTreeNodeReadTest, APageChangedByACommitAfterItsNodeWasReadAloneIsSeenChanged) {
  makeTreeBeyondTheCache();
  for (const bool pending : {false, true}) {
    faults->failWrites = pending;
    SCOPED_TRACE(pending ? "pending" : "applied");
    const std::string added = randomKey(&rng);
    const tTreeRow removed = *std::next(model.begin(), std::ptrdiff_t(rng() % model.size()));
    ASSERT_EQ(1, file->readLock());
    expectAsModel(added);
    expectAsModel(removed.first);
    ASSERT_EQ(1, file->readUnlock());

    writeAgain();
    add(added, ++lastID);
    remember({added, lastID});
    int found = 0, position = -1;
    ASSERT_EQ(1, dbtDeleteBTreeEntry(tree(), bytesOf(removed.first), unsigned(removed.first.size()),
                                     int(removed.second), &found, &position));
    ASSERT_EQ(1, found);
    forget(removed);
    commit();
    if (!pending) {
      ASSERT_TRUE(drained());
    }

    ASSERT_EQ(1, file->readLock());
    expectAsModel(added);
    expectAsModel(removed.first);
    ASSERT_EQ(1, file->readUnlock());
  }
  faults->failWrites = false;
  EXPECT_EQ(0u, takeError());
}

// The cache wins over the file: inside a write session the pages the
// writer changed are found as the cache holds them, before any reaches the
// journal.
TEST_F(BTreeNodeReadTest, TheWritersOwnChangesAreFoundBeforeTheyReachTheFile) {
  makeTreeBeyondTheCache();
  writeAgain();
  for (int i = 0; i < 200; ++i) {
    const std::string key = randomKey(&rng);
    add(key, ++lastID);
    remember({key, lastID});
    expectAsModel(key);
    expectAsModel(key + "a");
  }
  commit();
  expectKeysAsModel();
}

// A search whose pages are not cached reads the 2048-byte nodes it needs,
// not their 32 KiB pages; a page asked for again soon after is cached whole.
TEST_F(BTreeNodeReadTest, ASearchThroughUncachedPagesReadsItsNodesNotTheirPages) {
  makeTreeBeyondTheCache();
  std::vector<std::string> keys;
  for (const tTreeRow& row : model) keys.push_back(row.first);
  std::shuffle(keys.begin(), keys.end(), rng);
  keys.resize(400);
  ASSERT_EQ(1, file->readLock());
  const unsigned long long before = threadBytesRead();
  for (const std::string& key : keys) {
    int first = -2, last = -2;
    ASSERT_EQ(1, dbtFindEqualRun(tree(), bytesOf(key), unsigned(key.size()), &first, &last, nullptr));
    EXPECT_EQ(rankOf({key, 0}), first);
  }
  const unsigned long long perSearch = (threadBytesRead() - before) / keys.size();
  EXPECT_EQ(1, file->readUnlock());
  // A whole page a miss would be most of 32 KiB a search here.
  EXPECT_LT(perSearch, CCachePage::kPageSize / 3) << perSearch;
  EXPECT_GT(perSearch, 0u);
}

}  // namespace
