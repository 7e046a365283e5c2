// CRecordingReferencedAssets: the IReferencedAssets a filter test's record
// offers (RecordingAssetInformation.h, offerReferencedAssets), keeping the
// accesses of every collection a filter hands over, collection by
// collection in the order given; the other calls answer 0x80000001. It
// lives on the test's stack: references are not counted.

#ifndef FILTER_TEST_SUPPORT_RECORDING_REFERENCED_ASSETS_H
#define FILTER_TEST_SUPPORT_RECORDING_REFERENCED_ASSETS_H

#include <vector>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IReferencedAssets.h"

class CRecordingReferencedAssets final : public IReferencedAssets {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IReferencedAssets ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode setReferencedAssets(IAssetAccessCollection* collection) override {
    std::vector<CInterfacePtr<IAssetAccess>> accesses;
    unsigned count = 0;
    if (collection) collection->getCount(&count);
    for (unsigned i = 0; i < count; ++i) {
      CInterfacePtr<IAssetAccess> access;
      if (collection->get(i, &access) == kcomSuccess) accesses.push_back(access);
    }
    collections.push_back(accesses);
    return kcomSuccess;
  }
  tResultCode setReferencedRecords(IPack*) override { return kcomNotImplemented; }
  tResultCode addReferencedAsset(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode addReferencedRecord(unsigned short*, void*, unsigned, int) override { return kcomNotImplemented; }

  std::vector<std::vector<CInterfacePtr<IAssetAccess>>> collections;
};

#endif  // FILTER_TEST_SUPPORT_RECORDING_REFERENCED_ASSETS_H
