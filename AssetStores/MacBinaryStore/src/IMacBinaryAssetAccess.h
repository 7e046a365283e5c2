// IMacBinaryAssetAccess: the store's own interface of the file inside a
// MacBinary container (MacBinaryAssetAccess.h), by which the store tells a
// contained asset from any other and reaches its container file and the
// fork lengths of its header. Answered only by accesses of this module.
// Both operations answer 0.

#ifndef I_MAC_BINARY_ASSET_ACCESS_H
#define I_MAC_BINARY_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// {FB6192AF-2615-4DEF-93A9-11449647AF9B}
inline constexpr _GUID IID_IMacBinaryAssetAccess = {
    0xFB6192AF, 0x2615, 0x4DEF, {0x93, 0xA9, 0x11, 0x44, 0x96, 0x47, 0xAF, 0x9B}};

class IMacBinaryAssetAccess : public IUnknown {
 public:
  // The container file's access, with one reference for the caller.
  virtual tResultCode getHostAsset(IAssetAccess** host) = 0;
  // The data and resource fork lengths of the header.
  virtual tResultCode getAssetSizes(unsigned int* dataSize, unsigned int* rsrcSize) = 0;

 protected:
  ~IMacBinaryAssetAccess() = default;
};

#endif  // I_MAC_BINARY_ASSET_ACCESS_H
