// What the tests of the sorted-array indexes share: a catalog (or the
// engine's temporary file) held under its write lock, indexes of each kind
// made or opened in it, a recorder of the damage reports that reach the
// database link, stored index images in either byte order, and an ordered
// model of (key, record ID) pairs in the indexes' order.

#ifndef VLDBENGINE_TESTS_SORTED_ARRAY_INDEX_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_SORTED_ARRAY_INDEX_TEST_SUPPORT_H

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "storage/HeaderTestSupport.h"
#include "indexes/IntegerIndex.h"
#include "indexes/LongIntegerIndex.h"
#include "storage/PhysicalFileTestSupport.h"
#include "indexes/RealIndex.h"
#include "TestErrors.h"

template <class Interface>
const _GUID& iidOf();
template <>
inline const _GUID& iidOf<IIntegerIndex>() {
  return IID_IIntegerIndex;
}
template <>
inline const _GUID& iidOf<ILongIntegerIndex>() {
  return IID_ILongIntegerIndex;
}
template <>
inline const _GUID& iidOf<IRealIndex>() {
  return IID_IRealIndex;
}

// The pairs of an index in its order, with the keys as they were first
// added (a pair whose key equals a held one is not added again).
template <class Index>
struct TIndexModel {
  typedef typename Index::Entry Entry;
  struct tLess {
    bool operator()(const Entry& a, const Entry& b) const { return Index::tStored::compare(a, b) < 0; }
  };
  std::set<Entry, tLess> pairs;

  // The position of the first pair not below `entry`, and of the last not
  // above it.
  int notBelow(const Entry& entry) const { return int(std::distance(pairs.begin(), pairs.lower_bound(entry))); }
  int notAbove(const Entry& entry) const { return int(std::distance(pairs.begin(), pairs.upper_bound(entry))) - 1; }
  std::vector<Entry> rows() const { return std::vector<Entry>(pairs.begin(), pairs.end()); }
};

// Entries compare bit for bit, so that the sign of zero and NaN payloads
// count.
template <class Entry>
bool sameEntry(const Entry& a, const Entry& b) {
  return memcmp(&a.key, &b.key, sizeof a.key) == 0 && a.value == b.value;
}

// The stored bytes of an index of `Index`'s kind holding `entries`, with
// every field in big-endian order when `bigEndian`, else little-endian, and
// padded to whole pages.
template <class Index>
std::string storedIndex(const std::vector<typename Index::Entry>& entries, bool bigEndian, u32 magic = 0) {
  typedef typename Index::Key Key;
  std::string bytes =
      numberBytes(entries.size(), 4, bigEndian) + numberBytes(magic ? magic : Index::kMagic, 4, bigEndian);
  for (const auto& entry : entries) {
    unsigned long long key = 0;
    memcpy(&key, &entry.key, sizeof(Key));
    bytes += numberBytes(key, int(sizeof(Key)), bigEndian) + numberBytes(u32(entry.value), 4, bigEndian);
    if (Index::tStored::kEntryBytes == 16) bytes += std::string(4, '\0');
  }
  bytes.resize((bytes.size() + 32767) / 32768 * 32768, '\0');
  return bytes;
}

class SortedArrayIndexTest : public PhysicalFileTest {
 protected:
  void TearDown() override { finish(); }

  // A new catalog, or the engine's temporary file, under the write lock
  // until the test ends; damage reports go to `damage`.
  void start(bool inTempFile = false) {
    if (inTempFile) {
      file = newFile(kEngineFileTemporary);
      ASSERT_EQ(1, file->createTemp());
    } else {
      file = createCatalog();
    }
    useFile();
  }
  // A catalog made on a machine of the other byte order, whose logical
  // file 1 holds `stored` (whole pages), under the write lock.
  void openOtherOrderCatalog(const std::string& stored) {
    const unsigned lfPages = unsigned(stored.size() / 32768);
    tHeaderImage image;
    image.pageCount = 1 + lfPages;
    image.logicalFileCount = 2;
    image.directory = {0, lfPages};
    for (unsigned page = 1; page <= lfPages; ++page) image.entries.push_back(page);
    const std::string path = folder.path("OtherOrder.vkf");
    std::ofstream(path, std::ios::binary) << headerBytes(image, true) << stored;
    file = newFile();
    ASSERT_EQ(1, file->open(faultyFileRef(path, faults), nullptr));
    useFile();
  }
  // Takes over `file`, made or opened by the test.
  void useFile() {
    ASSERT_EQ(kcomSuccess, file->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
    ASSERT_EQ(1, file->setIDBMisc(&damage));
    ASSERT_EQ(1, file->writeLock());
    locked = true;
  }
  void finish() {
    if (!file) return;
    if (locked) file->writeUnlock(1, __FILE__, __LINE__);
    locked = false;
    manager = nullptr;
    file->setIDBMisc(nullptr);
    file.reset();
  }

  // A new index of class `Index` in a new logical file (*lf its number),
  // or, with `lf` given and not 0, opened on that logical file (`opened`
  // says whether that worked).
  template <class Index>
  CInterfacePtr<typename Index::Interface> makeIndex(int* lf = nullptr, bool* opened = nullptr) {
    typedef typename Index::Interface Interface;
    CInterfacePtr<Interface> index;
    Index* object = new Index;
    EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(iidOf<Interface>(), reinterpret_cast<void**>(&index)));
    object->ExternalRelease();
    int number = 0;
    const tResultCode made = lf && *lf ? index->open(manager, *lf) : index->create(manager, &number);
    if (opened) {
      *opened = !comFailed(made);
    } else {
      EXPECT_EQ(kcomSuccess, made) << takeError();
    }
    if (lf && !*lf) *lf = number;
    return index;
  }

  unsigned pages(int lf) {
    unsigned size = 0;
    EXPECT_EQ(1, file->getSize(lf, &size));
    return size;
  }

  CDamageRecorder damage;
  tPhysicalFile file;
  CInterfacePtr<ILogicalFileMgr> manager;
  bool locked = false;
};

// Every entry of an index, read by getKeys and getValues.
template <class Index>
std::vector<typename Index::Entry> entriesOf(typename Index::Interface* index) {
  int count = -1;
  EXPECT_EQ(kcomSuccess, index->getCount(&count));
  std::vector<typename Index::Key> keys(size_t(count > 0 ? count : 0));
  std::vector<int> values(keys.size());
  int gotKeys = count, gotValues = count;
  EXPECT_EQ(kcomSuccess, index->getKeys(0, &gotKeys, keys.data()));
  EXPECT_EQ(kcomSuccess, index->getValues(0, &gotValues, values.data()));
  EXPECT_EQ(count, gotKeys);
  EXPECT_EQ(count, gotValues);
  std::vector<typename Index::Entry> entries;
  for (size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i], values[i]});
  return entries;
}

template <class Entry>
bool sameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!sameEntry(a[i], b[i])) return false;
  }
  return true;
}

#endif  // VLDBENGINE_TESTS_SORTED_ARRAY_INDEX_TEST_SUPPORT_H
