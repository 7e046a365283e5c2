// The lock and permission each vault request needs (VaultProtocol.h): the
// server reads them before it runs a request's handler.

#include "VaultProtocol.h"

namespace {

struct tRequestRule {
  bool writesLock;
  u32 permission;
};

// Indexed by request number. ReadAssetStream writes the lock because the
// server serialises it with the writes to the same files.
constexpr tRequestRule kRules[kVaultRequestCount] = {
    {false, 0},                                // VerifyUser
    {true, kVaultPermWrite},                   // CreateNewAsset
    {true, kVaultPermWrite},                   // CreateNewAssetVersion
    {false, kVaultPermRead},                   // GetMaxVersion
    {false, kVaultPermRead},                   // CountVersions
    {false, kVaultPermRead},                   // GetAssetInfo
    {true, kVaultPermWrite},                   // SetAssetInfo
    {false, kVaultPermRead},                   // GetAssetHistory
    {true, kVaultPermWrite},                   // DeleteAsset
    {true, kVaultPermWrite},                   // SetAssetStreamSize
    {false, kVaultPermRead},                   // GetAssetStreamSize
    {true, kVaultPermRead},                    // ReadAssetStream
    {true, kVaultPermWrite},                   // WriteAssetStream
    {false, kVaultPermRead},                   // GetServerSettings
    {true, kVaultPermWrite | kVaultPermAdmin},  // SetServerSettings
    {false, kVaultPermRead},                   // GetServerVersion
    {false, kVaultPermWrite},                  // OpenAssetStream (writing: see the server)
    {false, kVaultPermRead},                   // OpenAssetParser
    {false, kVaultPermRead},                   // VerifyAsset
    {false, kVaultPermRead},                   // GetAssetList
    {true, kVaultPermWrite},                   // SetExclusiveCatalogInfo
    {true, kVaultPermWrite},                   // RemoveCatalogInfo
    {false, kVaultPermRead},                   // GetExclusiveCatalogInfo
    {false, kVaultPermRead},                   // IsValidForExclusiveCatalog
    {false, kVaultPermRead},                   // GetFolderList
    {false, kVaultPermRead},                   // GetFolderInfo
    {true, kVaultPermWrite | kVaultPermAdmin},  // SetFolderInfo
    {true, kVaultPermWrite},                   // Rollback
    {true, kVaultPermWrite},                   // RenameAsset
    {true, kVaultPermWrite},                   // CopyAssetVersion
};

bool known(int32 request) { return request >= 0 && request < kVaultRequestCount; }

}  // namespace

bool vaultRequestWritesLock(int32 request) { return known(request) && kRules[request].writesLock; }

u32 vaultRequestPermission(int32 request) { return known(request) ? kRules[request].permission : 0; }
