// IReferencedAssets: how filters and stores report, while an asset is
// cataloged, the other assets and records it refers to. The information
// object of the run answers it; every operation answers 0 on success and
// 0x80000008 on failure.

#ifndef I_REFERENCED_ASSETS_H
#define I_REFERENCED_ASSETS_H

#include "IAssetAccess.h"
#include "IPack.h"
#include "IUnknown.h"
#include "OrvanGUID.h"

// {C8B6C6A2-D9A9-41DC-BECE-6DE0ED87EA2A}
inline constexpr _GUID IID_IReferencedAssets = {
    0xC8B6C6A2, 0xD9A9, 0x41DC, {0xBE, 0xCE, 0x6D, 0xE0, 0xED, 0x87, 0xEA, 0x2A}};

class IReferencedAssets : public IUnknown {
 public:
  // The assets a document refers to; the collection may also answer
  // IURICollection with item URIs of records.
  virtual tResultCode setReferencedAssets(IAssetAccessCollection* assets) = 0;
  // A list pack of entries, each a record pack with 'Name' (text) and
  // 'Refs', a list pack of record packs with 'CRef' (bytes) and 'RcID'
  // (32-bit record ID).
  virtual tResultCode setReferencedRecords(IPack* records) = 0;
  virtual tResultCode addReferencedAsset(IAssetAccess* asset) = 0;
  // `data` and `size` are accepted and not kept.
  virtual tResultCode addReferencedRecord(unsigned short* name, void* data, unsigned size, int recordID) = 0;

 protected:
  ~IReferencedAssets() = default;
};

#endif  // I_REFERENCED_ASSETS_H
