// IOPIAssetProcessor: what the OPI processor (CLSID_OpiConverter,
// IAssetStore.h) offers the class library beyond IAssetConvert: the
// companion files of an OPI image, found from the image's file-system
// reference even while the image itself is offline.
//
// The slot order is the contract with the plug-in built apart. Result codes
// as in IAssetAccess.h; the access handed out carries one reference.

#ifndef I_OPI_ASSET_PROCESSOR_H
#define I_OPI_ASSET_PROCESSOR_H

#include "IAssetStore.h"
#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetRef;

// {8D23186D-9281-4B6D-8C12-FB203AB1F169}
inline constexpr _GUID IID_IOPIAssetProcessor = {
    0x8D23186D, 0x9281, 0x4B6D, {0x8C, 0x12, 0xFB, 0x20, 0x3A, 0xB1, 0xF1, 0x69}};

class IOPIAssetProcessor : public IUnknown {
 public:
  // The file that `command` asks for ("GetLowRes": the low-resolution
  // counterpart) of the image that `fileReference` names; `flags` is 0.
  // Fails when there is none.
  virtual tResultCode convertAsset(IAssetRef* fileReference, unsigned short* command, int flags,
                                   IAssetAccess** access) = 0;

 protected:
  ~IOPIAssetProcessor() = default;
};

#endif  // I_OPI_ASSET_PROCESSOR_H
