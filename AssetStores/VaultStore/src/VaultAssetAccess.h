// CVault_StoreAssetAccess: the client-side access to one item of a vault:
// the vault root, an exclusive sub-folder, a folder, an asset, or a folder
// or an asset inside a container asset (an asset made from a folder, which
// holds sub-assets instead of a data stream). It holds no content of its
// own: its state is the names and the version of its vault client, and
// every operation becomes requests of that client to the named server.
// The version side (check-in, check-out, rollback, thumbnails and copying
// content into the vault) lives in VaultAssetAccessVersions.cpp.
//
// Operations answer 0 or a failure code (0x80000008 with the client's or
// the transport's error). Module errors of its own: 5 (the server does not
// confirm the asset of a new access), 14 (the user may not create assets),
// 20 (members asked of an asset that has a data stream). One thread at a
// time.

#ifndef VAULT_STORE_VAULT_ASSET_ACCESS_H
#define VAULT_STORE_VAULT_ASSET_ACCESS_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IDataStream.h"
#include "IVaultStoreAssetAccess.h"
#include "VaultClient.h"

class IProgress;

// The names of one vault item.
struct tVaultItemNames {
  CXString server;
  CXString alternateServer;
  CXString user;
  CXString exclusiveSubDir;
  CXString subDir;
  CXString assetName;
  CXString subAssetDir;
  CXString subAssetName;
};

class CVault_StoreAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CVault_StoreAssetAccess();
  ~CVault_StoreAssetAccess() override;
  CVault_StoreAssetAccess(const CVault_StoreAssetAccess&) = delete;
  CVault_StoreAssetAccess& operator=(const CVault_StoreAssetAccess&) = delete;
  void OnFinalRelease() override;

  // A new access to the named item, with one reference; unless
  // `skipVerification`, an asset must be confirmed by the server (module
  // error 5). `reserved` is not used. Result code.
  static tResultCode createAssetAccess(IRemoteModule* remoteModule, IOptions* options, const tVaultItemNames& names,
                                       u32 version, int reserved, IAssetAccess** out, int skipVerification);
  int initialize(IRemoteModule* remoteModule, IOptions* options, const tVaultItemNames& names, u32 version,
                 int reserved, int skipVerification);
  // An empty access that its creator names through the vault interfaces.
  int initialize(IRemoteModule* remoteModule, IOptions* options);

  // ---- IAssetAccess and its extensions
  tResultCode getNameInContainer(unsigned short** name);
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  tResultCode getFileNameExtension(unsigned short** extension);
  tResultCode deleteAsset();
  // 1 and no access for the vault root.
  tResultCode getContainer(IAssetAccess** out);
  // 0 for an asset whose information says it has a data stream, else 1.
  int hasDataStream();
  // Mode 0 reads the version in use; readers of the newest version share
  // one server stream through sub-streams of their own. Any other mode
  // writes and drops the shared stream of the fork.
  tResultCode getDataStream(int mode, IDataStream** out) { return forkStream(false, mode, out); }
  tResultCode getRsrcStream(int mode, IDataStream** out) { return forkStream(true, mode, out); }
  tResultCode openAssetParser(int flags, IAssetParser** out);
  // The current system user's login name as the creator.
  tResultCode createRelatedAsset(const _GUID& relation, IAssetAccess* source, IAssetAccess** out);
  tResultCode createRelatedAsset(const _GUID& relation, IAssetAccess* source, unsigned short* userName,
                                 IAssetAccess** out);
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified);
  tResultCode findRelatedAssetByName(const _GUID& relation, unsigned short* name, IAssetAccess** out);
  tResultCode getAssetOriginalName(unsigned short** name);
  tResultCode rename(unsigned short* newName);
  tResultCode getExternalMetadataContainer(IAssetAccess** out);

  // ---- IAssetAccess3: exclusive catalogs
  tResultCode hasExclusiveCatalog();
  tResultCode getExclusiveCatalogInfo(CXString* name, CXString* address);
  tResultCode setExclusiveCatalogInfo(const CXString& name, const CXString& address, int exclusive);
  // 0 when the server accepts the catalog (an empty name: any), else 1.
  tResultCode isValidForExclusiveCatalog(const CXString& name);
  tResultCode removeCatalogInfo(const CXString& name, const CXString& address);

  // ---- Versions, check-in and content copy (VaultAssetAccessVersions.cpp)
  tResultCode countVersions(u32* count);
  tResultCode getIndVersion(u32 index, u32* version);
  tResultCode useVersion(u32 version);
  tResultCode getVersion(u32* version);
  tResultCode getVersionInfo(u32* date, unsigned short** user, unsigned short** comment);
  tResultCode setVersionInfo(u32 date, unsigned short* user, unsigned short* comment);
  tResultCode checkOut(IAssetAccess* target);
  // A new version with the source's content. When the copy fails or is
  // cancelled the new version is removed again (unless it is the asset's
  // only one) and the version in use goes back; the copy's failure
  // (0x80000008, or 0x80000007 on cancel) is the result.
  tResultCode checkIn(IAssetAccess* source, u32 date, unsigned short* user, unsigned short* comment);
  tResultCode getThumbnailData(u32 version, void* buffer, u32 bufferSize, u32* size);
  tResultCode setThumbnailData(u32 version, void* data, u32 size);
  tResultCode rollback(u32 version);
  // The source's content as the version in use (with its versions, for a
  // versioned source); `name` (may be null) is stored as the asset's name.
  tResultCode copyFrom(IAssetAccess* source, unsigned short* name);
  // Only the server's own move of an asset of the same server; else
  // 0x80000001, for the caller to copy and delete.
  tResultCode moveFrom(IAssetAccess* source);

  // ---- The vault interfaces: names as new UTF-16 texts
  tResultCode getName(const CXString& value, unsigned short** out);
  tResultCode getMaxVersion(u32* version);
  CVaultClient& client() { return m_client; }

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                 IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess3, IAssetAccess3)
  tResultCode hasExclusiveCatalog() override;
  tResultCode getExclusiveCatalogInfo(CXString* name, CXString* address) override;
  tResultCode setExclusiveCatalogInfo(const CXString& name, const CXString& address, int exclusive) override;
  tResultCode isValidForExclusiveCatalog() override;
  tResultCode isValidForExclusiveCatalog(const CXString& name) override;
  tResultCode removeCatalogInfo(const CXString& name, const CXString& address) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess4, IAssetAccess4)
  tResultCode rename(unsigned short* name, int makeUnique) override;
  tResultCode copyFrom(IAssetAccess* source, const u64& options) override;
  tResultCode setAssetDates(const u32& created, const u32& modified) override;
  tResultCode getExternalMetadataContainer(IAssetAccess** container) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess4)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessVersions, IAssetAccessVersions)
  tResultCode countVersions(u32* count) override;
  tResultCode getIndVersion(u32 index, u32* version) override;
  tResultCode useVersion(u32 version) override;
  tResultCode getVersion(u32* version) override;
  tResultCode getVersionInfo(u32* date, unsigned short** user, unsigned short** comment) override;
  tResultCode setVersionInfo(u32 date, unsigned short* user, unsigned short* comment) override;
  tResultCode checkOut(IAssetAccess* workingCopy) override;
  tResultCode undoCheckOut() override;
  tResultCode checkIn(IAssetAccess* workingCopy, u32 version, unsigned short* user, unsigned short* comment) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessVersions)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessVersions2, IAssetAccessVersions2)
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, unsigned short* user,
                                 IAssetAccess** created) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessVersions2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessVersions3, IAssetAccessVersions3)
  tResultCode getThumbnailDataSize(u32 version, u32* size) override;
  tResultCode getThumbnailData(u32 version, void* buffer, u32 bufferSize, u32* size) override;
  tResultCode setThumbnailData(u32 version, void* data, u32 size) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessVersions3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessVersions4, IAssetAccessVersions4)
  tResultCode rollback(unsigned short* userName, u32 version) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessVersions4)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetAccess, IVault_StoreAssetAccess)
  tResultCode getServerName(unsigned short** name) override;
  tResultCode getUserName(unsigned short** name) override;
  tResultCode getAssetName(unsigned short** name) override;
  tResultCode getVersion(u32* version) override;
  tResultCode setServerName(unsigned short* name) override;
  tResultCode setUserName(unsigned short* name) override;
  tResultCode setAssetName(unsigned short* name) override;
  tResultCode setVersion(u32 version) override;
  tResultCode getMaxVersion(u32* version) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetAcces2, IVault_StoreAssetAcces2)
  tResultCode getAlternateServerName(unsigned short** name) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetAcces2)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetAcces3, IVault_StoreAssetAcces3)
  tResultCode getSubDirName(unsigned short** name) override;
  tResultCode setSubDirName(unsigned short* name) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetAcces3)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetAcces4, IVault_StoreAssetAcces4)
  tResultCode getExclusiveSubDirName(unsigned short** name) override;
  tResultCode setExclusiveSubDirName(unsigned short* name) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetAcces4)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetAcces5, IVault_StoreAssetAcces5)
  tResultCode openAssetParser(int flags, IAssetParser** parser) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetAcces5)

 private:
  tResultCode forkStream(bool rsrc, int mode, IDataStream** out);
  // The names of this item, with the client's normalised folders.
  tVaultItemNames names();
  // An access to other names on this server, with verification.
  tResultCode accessTo(const tVaultItemNames& names, IAssetAccess** out);
  // Members are made and found only in folders and container assets.
  tResultCode checkMembers(const _GUID& relation);
  // The content of one version of `source` into the version in use.
  tResultCode copyAssetVersion(IAssetAccess* source, unsigned short* name, u32 index, u32 count);
  // A versioned source's versions (all, or its version in use), by the
  // server when it can, else one by one: the first over the version in use
  // here, each later one as a new version. A failed step removes the new
  // versions again and goes back to the version in use.
  tResultCode copyVersions(IAssetAccessVersions* versions, IAssetAccess* source, unsigned short* name);
  // The one-by-one copy; `made` receives the versions it created, oldest
  // first.
  tResultCode copyVersionByVersion(IAssetAccessVersions* versions, IAssetAccess* source, unsigned short* name,
                                   u32 sourceInUse, std::vector<u32>* made);
  // Removes the versions in `made` (newest first) of a failed check-in or
  // copy, keeping an asset's only version, and sets the version in use to
  // `inUse`. Failures go to the system log; the thread's pending error
  // stays.
  void takeBackVersions(const std::vector<u32>& made, u32 inUse);
  void reportVersionLeft(u32 version);
  tResultCode copyForks(IAssetAccess* source, const CXString& name, u32 index, u32 count);
  tResultCode newProgress(const CXString& name, u32 index, u32 count, u64 total, IProgress** out);

  CVaultClient m_client;
  CInterfacePtr<IRemoteModule> m_remoteModule;
  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IDataStream> m_dataStream;
  CInterfacePtr<IDataStream> m_rsrcStream;
};

#endif  // VAULT_STORE_VAULT_ASSET_ACCESS_H
