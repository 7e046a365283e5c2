// vuGetVaultAssetInfo (VaultAccessNames.h) over the vault interfaces.

#include "VaultAccessNames.h"

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IVaultStoreAssetAccess.h"
#include "uStringUtils.h"

namespace {

// The text of one getter, into `out`; false when the getter fails.
template <class Interface>
bool readName(Interface* part, tResultCode (Interface::*getter)(unsigned short**), CXString* out) {
  unsigned short* units = nullptr;
  if ((part->*getter)(&units) != kcomSuccess) return false;
  *out = units ? CXString(units) : CXString();
  uStringDispose(units);
  return true;
}

// True when the access lacks the extension, else the getter's answer.
template <class Interface>
bool readOptionalName(IAssetAccess* access, const _GUID& iid, tResultCode (Interface::*getter)(unsigned short**),
                      CXString* out) {
  CInterfacePtr<Interface> part;
  if (access->QueryInterface(iid, reinterpret_cast<void**>(&part)) != kcomSuccess) return true;
  return readName<Interface>(part, getter, out);
}

}  // namespace

int vuGetVaultAssetInfo(IAssetAccess* access, int* isVault, CXString* server, CXString* alternateServer,
                        CXString* exclusiveSubDir, CXString* subDir, CXString* assetName) {
  CInterfacePtr<IVault_StoreAssetAccess> vault;
  *isVault = access && access->QueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(&vault)) ==
                           kcomSuccess;
  if (!*isVault) return 1;
  *exclusiveSubDir = CXString();
  *subDir = CXString();
  if (!readName<IVault_StoreAssetAccess>(vault, &IVault_StoreAssetAccess::getServerName, server) ||
      !readName<IVault_StoreAssetAccess>(vault, &IVault_StoreAssetAccess::getAssetName, assetName))
    return 0;
  *alternateServer = *server;
  return readOptionalName(access, IID_IVault_StoreAssetAcces2, &IVault_StoreAssetAcces2::getAlternateServerName,
                          alternateServer) &&
         readOptionalName(access, IID_IVault_StoreAssetAcces3, &IVault_StoreAssetAcces3::getSubDirName, subDir) &&
         readOptionalName(access, IID_IVault_StoreAssetAcces4, &IVault_StoreAssetAcces4::getExclusiveSubDirName,
                          exclusiveSubDir);
}
