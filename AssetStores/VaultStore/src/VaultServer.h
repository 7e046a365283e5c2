// CVaultServer: the server half of the vault. It answers every request a
// vault client sends (doc/vault_protocol.md) against the vault folder of
// the server's disk (doc/vault_storage_layout.md): it reads the request
// pack, takes its read-write lock, checks the calling user's permissions,
// resolves the asset address to a folder and carries the request out. Its
// settings live in the option store it was initialised with.
//
// Operations return 1 on success and 0 on failure, the failing step having
// recorded its error on the serving thread.

#ifndef VAULT_STORE_VAULT_SERVER_H
#define VAULT_STORE_VAULT_SERVER_H

#include "CCthReadWriteLock.h"
#include "CInterfacePtr.h"
#include "OrvanGUID.h"
#include "VaultFunctionsU.h"
#include "VaultSettings.h"
#include "intf_IOptions.h"

class IDataStream;
class IRemoteModule;

// The file of a folder's catalog list.
constexpr char kVaultCatalogListName[] = "VaultFolderInfo.xml";

class CVaultServer {
 public:
  CVaultServer();
  virtual ~CVaultServer();
  CVaultServer(const CVaultServer&) = delete;
  CVaultServer& operator=(const CVaultServer&) = delete;

  // Keeps the option store of the server's settings. Returns 1.
  int initialize(IOptions* options);
  // Answers one request pack from `request` with an answer pack written to
  // `answer`; a failed request writes no answer.
  int handleMessage(IDataStream* request, IDataStream* answer);
  // Opens a stream for request 16 (a version's data or resource file) or
  // 17 (a folder listing); `mode` non-zero opens for writing.
  int handleOpenDataStream(const _GUID& module, unsigned short* name, IDataStream* request, int mode,
                           IDataStream** out);

  // ---- Permissions

  // The calling thread's user's mask: 7 with the server permission
  // "$VaultAdmin", else 3. Returns 1.
  int getUserPermissions(unsigned int* mask);
  // Module error 18, 14 or 16 (naming the user) unless every bit of
  // `needed` is held.
  int checkUserPermissions(unsigned char** request, unsigned int needed);

  // ---- Addresses and version files

  // The request's asset folder, the folder of its container asset (the same
  // for an asset that is no member) and whether it lies in a sub-folder;
  // each out-parameter may be null. Fails without an error when the folder
  // does not exist.
  int checkAssetFolder(unsigned char** request, osFileSpec* assetFolder, osFileSpec* containerFolder,
                       int* hasSubFolder);
  int getMaxVersion(unsigned char** request, unsigned int* max);
  int countVersions(unsigned char** request, unsigned int* count);
  // A stream on the version's file of `kind` ('Vers', 0 the newest; version
  // 1 when writing to an asset without versions). A missing information
  // file reads as an empty stream.
  int getAssetStream(unsigned char** request, tAssetFileType kind, int write, IDataStream** out, osFileSpec* file);
  // Removes the oldest versions beyond the kept number after a check-in
  // (the oldest of all spared when it is kept). The newest version is never
  // removed: a stored number below 1 keeps 1.
  int applyVersionLimit(unsigned char** request);

  // ---- Settings

  int getSettings(tServerSettings* settings);
  int setSettings(tServerSettings& settings);
  int setVaultFolderPath(tServerSettings& settings);
  // The stored vault folder, failing with module error 15 when it is no
  // folder and 17 when the server is inactive.
  int checkVaultFolder(osFileSpec* folder);
  int checkVaultStructure(tServerSettings& settings);
  int checkMigratingFromOldVault(tServerSettings& settings);
  int moveVaultToSubFolder(const osFileSpec& folder, const CXString& name);
  int folderContainsAssets(const osFileSpec& folder, int* contains);
  int folderContainsFoldersOfAssets(const osFileSpec& folder, int* contains);
  CXString generateNewSubDirName();
  int getLatestGeneratedSubDirName(const osFileSpec& root, const CXString& exclusiveFolder, CXString* name,
                                   unsigned int* time);

  // ---- Catalog lists

  // The folder's catalog list "VaultFolderInfo.xml"; with `forWrite` a
  // missing file is created holding an empty list. `stream` may be null.
  int openCatalogListFile(const osFileSpec& folder, int forWrite, int reserved, unsigned char*** list,
                          IDataStream** stream);
  bool isVault3Folder(const osFileSpec& folder);
  // Replaces (or with `remove` drops) the catalog's record in the folder's
  // list.
  int setFolderInfo(const osFileSpec& folder, int remove, const CXString& catalogName,
                    const CXString& catalogAddress, const CXString& alternateAddress, int exclusive);
  int parseFolder(const osFileSpec& folder, const osFileSpec& root, const CXString& exclusiveFolder, int exclusive,
                  const CXString& server, const CXString& user, int recurse, unsigned char** list);
  int parseForFolders(const osFileSpec& folder, const osFileSpec& root, int onlyWithList, unsigned char** list);

  // ---- Addresses of catalog servers

  // Whether the text starts with a dotted IPv4 address other than 0.0.0.0
  // and 127.0.0.1; *isDotted (may be null) whether it is dotted at all.
  static bool isRemoteIPAddress(const CXString& text, int* isDotted);
  // The host's numeric address where the remote module knows one.
  static int getRemoteAddress(IRemoteModule* module, const CXString& host, CXString* address);

 private:
  int dispatch(int32 id, unsigned char** request, unsigned char** answer);

  int handleVerifyUser(unsigned char** request, unsigned char** answer);
  int handleCreateNewAsset(unsigned char** request, unsigned char** answer);
  int handleCreateNewAssetVersion(unsigned char** request, unsigned char** answer);
  int handleGetMaxVersion(unsigned char** request, unsigned char** answer);
  int handleCountVersions(unsigned char** request, unsigned char** answer);
  int handleGetAssetInfo(unsigned char** request, unsigned char** answer);
  int handleSetAssetInfo(unsigned char** request, unsigned char** answer);
  int handleGetAssetHistory(unsigned char** request, unsigned char** answer);
  int handleDeleteAsset(unsigned char** request, unsigned char** answer);
  int handleSetAssetStreamSize(unsigned char** request, unsigned char** answer);
  int handleGetAssetStreamSize(unsigned char** request, unsigned char** answer);
  int handleReadAssetStream(unsigned char** request, unsigned char** answer);
  int handleWriteAssetStream(unsigned char** request, unsigned char** answer);
  int handleGetServerSettings(unsigned char** request, unsigned char** answer);
  int handleSetServerSettings(unsigned char** request);
  int handleGetServerVersion(unsigned char** request, unsigned char** answer);
  int handleOpenAssetStream(unsigned char** request, int mode, IDataStream** out);
  int handleOpenAssetParser(unsigned char** request, IDataStream** out);
  int handleVerifyAsset(unsigned char** request, unsigned char** answer);
  int handleGetAssetList(unsigned char** request, unsigned char** answer);
  int handleSetExclusiveCatalogInfo(unsigned char** request, unsigned char** answer);
  int handleRemoveCatalogInfo(unsigned char** request);
  int handleGetExclusiveCatalogInfo(unsigned char** request, unsigned char** answer);
  int handleIsValidForExclusiveCatalog(unsigned char** request, unsigned char** answer);
  int handleGetFolderList(unsigned char** request, unsigned char** answer);
  int handleGetFolderInfo(unsigned char** request, unsigned char** answer);
  int handleSetFolderInfo(unsigned char** request, unsigned char** answer);
  int handleRollback(unsigned char** request, unsigned char** answer);
  int handleRenameAsset(unsigned char** request, unsigned char** answer);
  int handleCopyAssetVersion(unsigned char** request);

  // The sub-folder a new asset goes into by the sub-folder mode.
  CXString chooseSubFolder(const tServerSettings& settings, const osFileSpec& root, const CXString& exclusive);
  // The folder named by 'EFld' (or, when asked and 'EFld' is empty, by
  // 'cFol') alone below the vault folder.
  int namedFolder(unsigned char** request, int orSubFolder, osFileSpec* folder);
  // vault folder / 'EFld' / 'cFol', each part when present.
  int joinedFolder(unsigned char** request, osFileSpec* folder);

  CInterfacePtr<IOptions> m_options;
  CCthReadWriteLock m_lock;
};

// The version as eight decimal digits.
int buildVersionString(unsigned int version, CXString* out);
// 'Vers' (0 when absent), 'SAFo' and 'SANa' (empty when absent); fails only
// when a present key cannot be read. Each out-parameter may be null.
int getSubAssetInfoFromPack(unsigned char** request, unsigned int* version, CXString* subAssetFolder,
                            CXString* subAssetName);
// The first record of the list whose 'ExCF' is true: its 'CatN' and, when
// `address` is given, 'CatA'. Fails when there is none.
int getExclusiveCatalogName(unsigned char** list, CXString* name, CXString* address);
// The version information record in the stream, read with error recording
// silenced; an empty or unreadable file gives a new empty record. Fails only
// when no record can be made.
int readInfoRecord(IDataStream* stream, unsigned char*** record);
// Copies a version's information, data and resource file (those that
// exist) to another version, moving them when `move` is 1.
int copyAssetVersion(const osFileSpec& source, unsigned int sourceVersion, unsigned char move,
                     const osFileSpec& target, unsigned int targetVersion);

#endif  // VAULT_STORE_VAULT_SERVER_H
