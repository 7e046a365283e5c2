// The vault's requests: their numbers, the keys both halves put into their
// packs, and what the server demands of each request (its lock and the
// permission mask). The message layout itself is described in
// doc/vault_protocol.md.

#ifndef VAULT_STORE_VAULT_PROTOCOL_H
#define VAULT_STORE_VAULT_PROTOCOL_H

#include "FourCharCode.h"
#include "OrvanTypes.h"

// The protocol version this server speaks and the client sends as 'SVer'.
constexpr int32 kVaultProtocolVersion = 4;

enum tVaultRequest : int32 {
  kVaultVerifyUser = 0,
  kVaultCreateNewAsset = 1,
  kVaultCreateNewAssetVersion = 2,
  kVaultGetMaxVersion = 3,
  kVaultCountVersions = 4,
  kVaultGetAssetInfo = 5,
  kVaultSetAssetInfo = 6,
  kVaultGetAssetHistory = 7,
  kVaultDeleteAsset = 8,
  kVaultSetAssetStreamSize = 9,
  kVaultGetAssetStreamSize = 10,
  kVaultReadAssetStream = 11,
  kVaultWriteAssetStream = 12,
  kVaultGetServerSettings = 13,
  kVaultSetServerSettings = 14,
  kVaultGetServerVersion = 15,
  kVaultOpenAssetStream = 16,
  kVaultOpenAssetParser = 17,
  kVaultVerifyAsset = 18,
  kVaultGetAssetList = 19,
  kVaultSetExclusiveCatalogInfo = 20,
  kVaultRemoveCatalogInfo = 21,
  kVaultGetExclusiveCatalogInfo = 22,
  kVaultIsValidForExclusiveCatalog = 23,
  kVaultGetFolderList = 24,
  kVaultGetFolderInfo = 25,
  kVaultSetFolderInfo = 26,
  kVaultRollback = 27,
  kVaultRenameAsset = 28,
  kVaultCopyAssetVersion = 29,
};
constexpr int32 kVaultRequestCount = 30;

// Permission bits of a user's mask.
constexpr u32 kVaultPermRead = 1;
constexpr u32 kVaultPermWrite = 2;
constexpr u32 kVaultPermAdmin = 4;

// Whether the server takes its lock for writing for the request. Numbers
// outside the table are served under the lock for reading.
bool vaultRequestWritesLock(int32 request);
// The permission mask the request needs (0: none). Numbers outside the
// table need none.
u32 vaultRequestPermission(int32 request);

// ---- Keys of requests and answers

// Header of every client request.
constexpr u32 kvkRequestID = "MsID"_4cc;
constexpr u32 kvkServerVersion = "SVer"_4cc;
constexpr u32 kvkUser = "User"_4cc;
constexpr u32 kvkExclusiveFolder = "EFld"_4cc;
// Asset address.
constexpr u32 kvkName = "Name"_4cc;
constexpr u32 kvkSubFolder = "cFol"_4cc;
constexpr u32 kvkSubAssetFolder = "SAFo"_4cc;
constexpr u32 kvkSubAssetName = "SANa"_4cc;
constexpr u32 kvkVersion = "Vers"_4cc;
// Answers and request details.
constexpr u32 kvkPermissions = "Perm"_4cc;
constexpr u32 kvkUseVaultFolder = "UVFl"_4cc;
constexpr u32 kvkCatalogName = "CatN"_4cc;
constexpr u32 kvkCatalogAddress = "CatA"_4cc;
constexpr u32 kvkCatalogAlternateAddress = "CaAA"_4cc;
constexpr u32 kvkExclusiveCatalog = "ExCF"_4cc;
constexpr u32 kvkHistory = "Hist"_4cc;
constexpr u32 kvkResourceFork = "Rsrc"_4cc;
constexpr u32 kvkPosition = "Pos "_4cc;
constexpr u32 kvkSize = "Size"_4cc;
constexpr u32 kvkData = "Data"_4cc;
constexpr u32 kvkParserFlags = "PaFl"_4cc;
constexpr u32 kvkServer = "Srvr"_4cc;
constexpr u32 kvkAsset = "Asst"_4cc;
constexpr u32 kvkFolder = "Fold"_4cc;
constexpr u32 kvkAssetList = "ALst"_4cc;
constexpr u32 kvkOnlyListedFolders = "V3FO"_4cc;
constexpr u32 kvkFolderInfo = "FldI"_4cc;
constexpr u32 kvkNewName = "NANa"_4cc;
constexpr u32 kvkSourceName = "SFNa"_4cc;
constexpr u32 kvkSourceSubFolder = "SSFN"_4cc;
constexpr u32 kvkSourceExclusiveFolder = "SESF"_4cc;
constexpr u32 kvkSourceVersion = "SrcV"_4cc;
constexpr u32 kvkMoveVersions = "MvAV"_4cc;
// A version's information (the keys of its ".info" file).
constexpr u32 kvkExtension = "Extn"_4cc;
constexpr u32 kvkFileType = "FTyp"_4cc;
constexpr u32 kvkFileCreator = "FCre"_4cc;
constexpr u32 kvkCreationDate = "CrDt"_4cc;
constexpr u32 kvkModificationDate = "MdDt"_4cc;
constexpr u32 kvkCheckInUser = "CUsr"_4cc;
constexpr u32 kvkCheckInDate = "CDat"_4cc;
constexpr u32 kvkComment = "Cmmt"_4cc;
constexpr u32 kvkDisplayName = "ONam"_4cc;
constexpr u32 kvkThumbnail = "Thmb"_4cc;
constexpr u32 kvkHasDataStream = "HsDS"_4cc;
// Settings.
constexpr u32 kvkFolderValid = "FolV"_4cc;
constexpr u32 kvkActive = "Actv"_4cc;
constexpr u32 kvkSubFolderMode = "FolM"_4cc;
constexpr u32 kvkAutoFolderDays = "Days"_4cc;
constexpr u32 kvkAutoFolderAssets = "nAst"_4cc;
constexpr u32 kvkLimitVersions = "LimV"_4cc;
constexpr u32 kvkNumVersions = "nVer"_4cc;
constexpr u32 kvkKeepOldest = "KpOl"_4cc;

#endif  // VAULT_STORE_VAULT_PROTOCOL_H
