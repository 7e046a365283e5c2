// A collection listener of the tests and benchmarks of collection proxies:
// it counts the additions and removals it hears, from any thread, and
// takes every other change as heard.

#ifndef VELMORACOMPONENTS_TESTS_COLLECTION_CHANGE_COUNTER_H
#define VELMORACOMPONENTS_TESTS_COLLECTION_CHANGE_COUNTER_H

#include <atomic>

#include "COrvanCOM.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "intf_ICollectionListener.h"

// Answers each collection event with success and turns additions and removals into two atomic
// totals, which a test can poll while events arrive on other threads. Its reference counting is
// inert, so the object lives exactly as long as the scope or vector that declares it, and whoever
// registers it must unregister it before that ends.
class CollectionChangeCounter final : public ICollectionListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // A refused interface leaves *out as it was.
    if (iid != IID_IUnknown && iid != IID_ICollectionListener) return kcomNoInterface;
    *out = static_cast<ICollectionListener*>(this);
    return kcomSuccess;
  }
  // A constant that tells callers nothing about real holders; no call here or in Release can end
  // the object.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode collectionItemAdded(long long, int32, int32, int32) override {
    ++added;
    return kcomSuccess;
  }
  tResultCode collectionItemDeleted(long long, int32, int32, int32) override {
    ++deleted;
    return kcomSuccess;
  }
  tResultCode collectionItemUpdated(long long, int32, int32, int32, int32, int32, const CStdSet<_GUID>&) override {
    return kcomSuccess;
  }
  tResultCode collectionContentChanged(long long, int32, int32) override { return kcomSuccess; }
  tResultCode collectionSortingChanged(long long, int32, int32, int32,
                                       const CStdVector<tSortFieldDescriptor>&) override {
    return kcomSuccess;
  }
  tResultCode collectionCatalogAdded(long long, int32) override { return kcomSuccess; }
  tResultCode collectionCatalogRemoved(long long, int32) override { return kcomSuccess; }

  std::atomic<int> added{0};
  std::atomic<int> deleted{0};
};

#endif  // VELMORACOMPONENTS_TESTS_COLLECTION_CHANGE_COUNTER_H
