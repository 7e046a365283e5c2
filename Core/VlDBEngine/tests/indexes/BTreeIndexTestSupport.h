// What the tests of the B-tree indexes of fixed-size keys share: the three
// kinds of index described alike, a fixture that makes indexes and stored
// ID lists in a real catalog held under its write lock, the entries of an
// index read through its interface, and a stand-in for the sorted-array
// indexes (an index that only enumerates) to copy from.

#ifndef VLDBENGINE_TESTS_BTREE_INDEX_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_BTREE_INDEX_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "indexes/BTreeIntegerIndex.h"
#include "indexes/BTreeLongIntegerIndex.h"
#include "indexes/BTreeRealIndex.h"
#include "indexes/FileIDList.h"
#include "storage/IDListFileTestSupport.h"

// One kind of index: its class, interface and records, and `key(n)`, keys
// that ascend with n (n from 0 to 100000) in the index's default mode.
struct tIntegerKind {
  typedef CBTreeIntegerIndex tIndex;
  typedef IIntegerIndex tInterface;
  typedef u32 tKey;
  typedef tIntegerIndexEntry tEntry;
  typedef tIntegerIndexEnumProc tEnumProc;
  static constexpr int kBatch = 256;
  static constexpr u32 kAnyType = kAnyIndexKeyUnsigned32;
  static const _GUID& iid() { return IID_IIntegerIndex; }
  static tKey key(int n) { return u32(n) * 40000u; }
  static tKey anyKey(const tAnyIndexKey& any) { return any.integerKey; }
};
struct tLongIntegerKind {
  typedef CBTreeLongIntegerIndex tIndex;
  typedef ILongIntegerIndex tInterface;
  typedef u64 tKey;
  typedef tLongIntegerIndexEntry tEntry;
  typedef tLongIntegerIndexEnumProc tEnumProc;
  static constexpr int kBatch = 128;
  static constexpr u32 kAnyType = kAnyIndexKeyUnsigned64;
  static const _GUID& iid() { return IID_ILongIntegerIndex; }
  static tKey key(int n) { return (u64(n) << 44) | u64(n); }
  static tKey anyKey(const tAnyIndexKey& any) { return any.longKey; }
};
struct tRealKind {
  typedef CBTreeRealIndex tIndex;
  typedef IRealIndex tInterface;
  typedef double tKey;
  typedef tRealIndexEntry tEntry;
  typedef tRealIndexEnumProc tEnumProc;
  static constexpr int kBatch = 128;
  static constexpr u32 kAnyType = kAnyIndexKeyReal;
  static const _GUID& iid() { return IID_IRealIndex; }
  static tKey key(int n) { return n * 0.25; }
  static tKey anyKey(const tAnyIndexKey& any) { return any.realKey; }
};

// An entry as the tests compare them.
template <class Kind>
using tPair = std::pair<typename Kind::tKey, int>;

class BTreeIndexTest : public IDListFileTest {
 protected:
  // A new index of `Kind` in a new logical file (*lf its number).
  template <class Kind>
  CInterfacePtr<typename Kind::tInterface> newIndex(int* lf = nullptr) {
    CInterfacePtr<typename Kind::tInterface> index;
    typename Kind::tIndex* object = new typename Kind::tIndex;
    EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(Kind::iid(), reinterpret_cast<void**>(&index)));
    object->ExternalRelease();
    int made = 0;
    EXPECT_EQ(kcomSuccess, index->create(manager, &made));
    if (lf) *lf = made;
    return index;
  }

  // A stored ID list holding `ids`.
  CInterfacePtr<IIDList> storedList(const std::vector<int>& ids) {
    tBoundList<IIDList> bound = bind<CFileIDList, IIDList>(IID_IIDList, 0);
    for (int id : ids) EXPECT_EQ(kcomSuccess, bound->addID(id, nullptr, nullptr));
    return bound.list;
  }
};

// Every entry of `index` in order, through its enumerate.
template <class Kind>
std::vector<tPair<Kind>> entriesOf(typename Kind::tInterface* index) {
  std::vector<tPair<Kind>> all;
  auto collect = [](void* context, typename Kind::tKey key, int recordID) {
    static_cast<std::vector<tPair<Kind>>*>(context)->push_back({key, recordID});
    return 1;
  };
  EXPECT_EQ(kcomSuccess, index->enumerate(collect, &all));
  return all;
}

// Adds every pair and expects success.
template <class Kind>
void addAll(typename Kind::tInterface* index, const std::vector<tPair<Kind>>& pairs) {
  for (const auto& [key, id] : pairs) ASSERT_EQ(kcomSuccess, index->addEntry(key, id, nullptr)) << takeError();
}

#define BTREE_INDEX_TEST_FAILS(name, parameters, arguments) \
  tResultCode name parameters override { return kcomFailure; }

// An index of each interface that fails everything; a stack object.
template <class Interface>
class FailingIndex;
#define BTREE_INDEX_TEST_FAILING(Interface, OPERATIONS)                                   \
  template <>                                                                             \
  class FailingIndex<Interface> : public Interface {                                      \
   public:                                                                                \
    tResultCode QueryInterface(const _GUID&, void**) override { return kcomNoInterface; } \
    u32 AddRef() override { return 1; }                                                   \
    u32 Release() override { return 1; }                                                  \
    OPERATIONS(BTREE_INDEX_TEST_FAILS)                                                    \
  };
BTREE_INDEX_TEST_FAILING(IIntegerIndex, IINTEGERINDEX_OPERATIONS)
BTREE_INDEX_TEST_FAILING(ILongIntegerIndex, ILONGINTEGERINDEX_OPERATIONS)
BTREE_INDEX_TEST_FAILING(IRealIndex, IREALINDEX_OPERATIONS)
#undef BTREE_INDEX_TEST_FAILING
#undef BTREE_INDEX_TEST_FAILS

// Stands in for a sorted-array index: it lies in a logical file of the
// catalog (`logical`) and enumerates `pairs`, but is no B-tree.
template <class Kind>
class EnumeratingIndex : public FailingIndex<typename Kind::tInterface> {
 public:
  EnumeratingIndex(ILogicalFile* logical, std::vector<tPair<Kind>> pairs) : m_logical(logical), m_pairs(pairs) {}
  tResultCode getILogicalFile(ILogicalFile** out) override {
    m_logical->AddRef();
    *out = m_logical;
    return kcomSuccess;
  }
  tResultCode enumerate(typename Kind::tEnumProc proc, void* context) override {
    for (const auto& [key, id] : m_pairs) {
      if (!proc(context, key, id)) return kcomFailure;
    }
    return kcomSuccess;
  }

 private:
  ILogicalFile* m_logical;
  std::vector<tPair<Kind>> m_pairs;
};

#endif  // VLDBENGINE_TESTS_BTREE_INDEX_TEST_SUPPORT_H
