// IVideoAssetStore: what a store of video shots answers besides
// IAssetStore (IAssetStore.h): the address under which a streaming server
// plays the shot of a catalog item.
//
// The slot order is the contract with plug-ins built apart. Results as in
// IAssetStore.h.

#ifndef I_VIDEO_ASSET_STORE_H
#define I_VIDEO_ASSET_STORE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CItem;
class CXString;

// The video store's class ID, also the store of the shot parts of asset
// references. {393EB20F-1BCD-40BD-9813-FB7A28090B12}
inline constexpr _GUID CLSID_VideoAssetStore = {
    0x393EB20F, 0x1BCD, 0x40BD, {0x98, 0x13, 0xFB, 0x7A, 0x28, 0x09, 0x0B, 0x12}};

// {7F4979C7-E593-4657-A734-5E487A398615}
inline constexpr _GUID IID_IVideoAssetStore = {
    0x7F4979C7, 0xE593, 0x4657, {0xA7, 0x34, 0x5E, 0x48, 0x7A, 0x39, 0x86, 0x15}};

class IVideoAssetStore : public IUnknown {
 public:
  virtual tResultCode getStreamingServerURL(CItem* item, const CXString& server, unsigned int port,
                                            const CXString& path, unsigned int flags, CXString* url) = 0;

 protected:
  ~IVideoAssetStore() = default;
};

#endif  // I_VIDEO_ASSET_STORE_H
