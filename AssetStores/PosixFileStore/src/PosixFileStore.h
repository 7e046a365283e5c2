// CPosixFileStore: the asset store of the local POSIX file system, the
// plug-in through which the asset-store manager turns every native file
// path into an asset (CUnixFileAssetAccess). It relies on the module glue
// for its registration, on the asset-store base classes for its plug-in,
// store and field-support interfaces and its live-object count, and on the
// base library's file-sharing information.

#ifndef POSIX_FILE_STORE_H
#define POSIX_FILE_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "CFileSharingInfo.h"
#include "COrvanObjectFactory.h"
#include "IRemoteHandler.h"

class CPosixFileStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPosixFileStore)

 public:
  CPosixFileStore();

  // IPlugInModule: the store keeps the options, not the host; version 1,
  // no setup (showSetupDialog answers 1), an about dialog that does
  // nothing.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;
  tResultCode showSetupDialog(int* changed) override;

  // IAssetStore: folders contain files; no browsing nor conversion
  // (0x80000001 for the can- queries too).
  tResultCode countSupportedRelations(unsigned* count) override;
  tResultCode getIndSupportedRelation(unsigned index, _GUID* relation) override;
  // Fills the file-system fields of the asset's record; always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  tResultCode createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** out) override;
  // Mode 1 of IAssetStore3's.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out) override;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;
  tResultCode canBrowseForAsset(unsigned flags) override;
  tResultCode canBrowseForMultipleAssets(unsigned flags) override;
  using CBaseAssetStore::canBrowseForAsset;
  using CBaseAssetStore::canBrowseForMultipleAssets;
  // A new empty file or folder named after `source` in the shared
  // temporary folder, readable by its owner only.
  tResultCode createTempAssetAccess(IAssetAccess* source, const _GUID& kind, IAssetAccess** out) override;
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;
  // IAssetStore3
  tResultCode createAssetRef(IAssetAccess* access, int mode, IAssetRef** out);
  using CBaseAssetStore::createAssetRef;

  // IFieldSupport3: "$Sources".
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;

  // IRemoteHandler: a share path of a client to a reference of the file.
  tResultCode handleMessage(_GUID messageID, unsigned short* name, IDataStream* in, IDataStream* out);

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore3, IAssetStore3)
  tResultCode createAssetRef(IAssetAccess* access, int mode, IAssetRef** ref) override;
  ORVAN_END_INTERFACE_PART(IAssetStore3)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler, IRemoteHandler)
  tResultCode handleMessage(_GUID moduleClassID, unsigned short* address, IDataStream* request,
                            IDataStream* answer) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler)

 private:
  void setLocation(const char* path, IAssetInformation* information);
  void setCategories(const char* path, IAssetInformation* information);

  // Held while a folder's category chain is looked up and made, so that
  // threads cataloging one new folder make its categories once.
  CCthSimpleLock m_categoryLock;
  // Every access the store makes keeps a plain pointer to it: they must be
  // released before the store.
  CFileSharingInfo m_sharing;
};

#endif  // POSIX_FILE_STORE_H
