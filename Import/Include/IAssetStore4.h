// IAssetStore4: what a store that hands out exclusive asset references
// answers besides IAssetStore (IAssetStore.h): a chooser that starts at a
// given name, and the test whether a stored reference may be used, and used
// by one catalog only.
//
// The slot order is the contract with plug-ins built apart. Results as in
// IAssetStore.h; texts are UTF-16.

#ifndef I_ASSET_STORE4_H
#define I_ASSET_STORE4_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IDataStream;

// {EF8F0EFC-F531-4D87-BEF6-7D0CD9C8EF37}
inline constexpr _GUID IID_IAssetStore4 = {
    0xEF8F0EFC, 0xF531, 0x4D87, {0xBE, 0xF6, 0x7D, 0x0C, 0xD9, 0xC8, 0xEF, 0x37}};

class IAssetStore4 : public IUnknown {
 public:
  virtual tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, unsigned short* startName,
                                     IAssetAccess** access) = 0;
  // Whether the reference bytes of `reference` are valid, and whether they
  // are exclusive to `catalog`; either output may be null.
  virtual tResultCode validateExclusiveAssetReference(unsigned short* catalog, IDataStream* reference, int* valid,
                                                      int* exclusive) = 0;

 protected:
  ~IAssetStore4() = default;
};

#endif  // I_ASSET_STORE4_H
