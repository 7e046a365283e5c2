// IOPCAssetStore: the fixed members of an Open Packaging Convention package
// (Office Open XML, XPS), as the ZIP store serves them. The host is the
// package, an asset whose data stream holds the ZIP file; member names are
// matched exactly as stored. Every call reads the central directory anew.
//
// Every operation answers 0 with one reference for the caller, or
// 0x80000008 when the host is not a readable ZIP archive or the member is
// not there.

#ifndef I_OPC_ASSET_STORE_H
#define I_OPC_ASSET_STORE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// {FF14D313-110F-42B4-9B84-02A456F12A77}
inline constexpr _GUID IID_IOPCAssetStore = {
    0xFF14D313, 0x110F, 0x42B4, {0x9B, 0x84, 0x02, 0xA4, 0x56, 0xF1, 0x2A, 0x77}};

class IOPCAssetStore : public IUnknown {
 public:
  // "[Content_Types].xml"
  virtual tResultCode getContentTypesAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // "_rels/.rels"
  virtual tResultCode getRelationsAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // The member whose stored path, read as UTF-8, equals `name`.
  virtual tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member) = 0;

 protected:
  ~IOPCAssetStore() = default;
};

#endif  // I_OPC_ASSET_STORE_H
