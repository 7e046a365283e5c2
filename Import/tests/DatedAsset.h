// An asset access with dates that records the dates set on it through
// IAssetAccess4, for the tests of the write-back filters that put a file's
// former modification date back. Not counted: tests keep it on the stack.
// A test derives from it and answers the streams.

#ifndef IMPORT_TESTS_DATED_ASSET_H
#define IMPORT_TESTS_DATED_ASSET_H

#include <utility>
#include <vector>

#include "AssetAccessStub.h"

class CDatedAsset : public CAssetAccessStub, public IAssetAccess4 {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IAssetAccess4) *out = static_cast<IAssetAccess4*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getAssetDates(unsigned* createdOut, unsigned* modifiedOut) override {
    *createdOut = created;
    *modifiedOut = modified;
    return kcomSuccess;
  }
  tResultCode rename(unsigned short*, int) override { return kcomNotImplemented; }
  tResultCode copyFrom(IAssetAccess*, const u64&) override { return kcomNotImplemented; }
  using CAssetAccessStub::copyFrom;
  tResultCode setAssetDates(const u32& createdIn, const u32& modifiedIn) override {
    datesSet.push_back({createdIn, modifiedIn});
    return kcomSuccess;
  }
  tResultCode getExternalMetadataContainer(IAssetAccess**) override { return kcomNotImplemented; }

  u32 created = 100, modified = 200;
  std::vector<std::pair<u32, u32>> datesSet;
};

#endif  // IMPORT_TESTS_DATED_ASSET_H
