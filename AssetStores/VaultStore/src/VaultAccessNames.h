// The vault names of any asset access: whether it is a vault access at
// all, and its server, folders and asset name as its vault interfaces tell
// them.

#ifndef VAULT_STORE_VAULT_ACCESS_NAMES_H
#define VAULT_STORE_VAULT_ACCESS_NAMES_H

#include "CXString.h"

class IAssetAccess;

// *isVault tells whether the access offers IVault_StoreAssetAccess; without
// it the rest is left alone and the call succeeds. Otherwise the server
// names (the alternate one starting as the server name), the asset name and
// the folders (empty where the access lacks the extension) are read; a
// failing getter fails the call. Success flag.
int vuGetVaultAssetInfo(IAssetAccess* access, int* isVault, CXString* server, CXString* alternateServer,
                        CXString* exclusiveSubDir, CXString* subDir, CXString* assetName);

#endif  // VAULT_STORE_VAULT_ACCESS_NAMES_H
