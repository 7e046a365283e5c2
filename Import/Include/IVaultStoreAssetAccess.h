// IVault_StoreAssetAccess: what an access of the versioned vault store
// tells of the asset it stands for. The cataloger only asks whether an
// access has it: a vault asset lies one folder deeper than its container.

#ifndef I_VAULT_STORE_ASSET_ACCESS_H
#define I_VAULT_STORE_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {6E3B2F80-41C7-4D55-9A0E-7C25D81B3F46}
inline constexpr _GUID IID_IVault_StoreAssetAccess = {
    0x6E3B2F80, 0x41C7, 0x4D55, {0x9A, 0x0E, 0x7C, 0x25, 0xD8, 0x1B, 0x3F, 0x46}};

class IVault_StoreAssetAccess : public IUnknown {
 public:
  // Texts are new UTF-16 strings that the caller frees.
  virtual tResultCode getServerName(unsigned short** name) = 0;
  virtual tResultCode getUserName(unsigned short** name) = 0;
  virtual tResultCode getAssetName(unsigned short** name) = 0;
  virtual tResultCode getVersion(u32* version) = 0;
  virtual tResultCode setServerName(unsigned short* name) = 0;
  virtual tResultCode setUserName(unsigned short* name) = 0;
  virtual tResultCode setAssetName(unsigned short* name) = 0;
  virtual tResultCode setVersion(u32 version) = 0;
  virtual tResultCode getMaxVersion(u32* version) = 0;

 protected:
  ~IVault_StoreAssetAccess() = default;
};

#endif  // I_VAULT_STORE_ASSET_ACCESS_H
