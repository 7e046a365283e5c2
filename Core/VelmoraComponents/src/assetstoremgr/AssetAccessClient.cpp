// The proxy of a remote asset access (AssetAccessClient.h), not available
// yet.

#include "assetstoremgr/AssetAccessClient.h"

#include "IUnknown.h"
#include "uerErrors.h"

int CAssetAccessClient::newObject(IOptions*, IPack*, ITarget*, IAssetAccess** access) {
  if (access) *access = nullptr;
  return uerNoError(int(kcomNotImplemented));
}
