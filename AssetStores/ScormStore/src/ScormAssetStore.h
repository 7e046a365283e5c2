// CSCORMAssetStore: the plug-in store that makes the items of a SCORM
// package (a folder bundle or a ZIP file with a manifest at its root)
// assets of their own. It neither browses nor creates assets: the
// asset-store manager hands it packages to open with a parser of their
// items (ScormAssetParser.h), through IAssetStoreInAsset for a ZIP file and
// IAssetStoreBundle for a folder; it makes references to items
// (ScormAssetRef.h) and fills their records while they are cataloged. A
// package and all of its items share one category, named after the
// package. ZIP packages are read only through the ZIP store's archive
// interface, asked of the manager on first use and kept.
//
// One store object may serve several cataloging threads at once: the
// first fetch of the archive interface is locked, and the find-or-add of a
// category is locked for all store objects of the process.

#ifndef SCORM_STORE_SCORM_ASSET_STORE_H
#define SCORM_STORE_SCORM_ASSET_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IArchiveAssetStore.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "ScormAssetRef.h"

class IAssetInformation;

class CSCORMAssetStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CSCORMAssetStore)

 public:
  CSCORMAssetStore();
  void OnFinalRelease() override;

  // IPlugInModule
  // 0x80000008 for a null host or options, or a host that is no
  // asset-store manager.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // String 102 in `language`, else in the default language; 0x80000008
  // when no copy can be made.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;

  // IAssetStore
  // An item gets its name, sizes, name hash, modification date and ID and
  // its package's category; a package only that category; any other asset
  // nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // 0x80000001 without the ZIP store or without a reference in the stream.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;
  // References are made only with their package (IAssetStoreInAsset).
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out) override;

  // IAssetStoreInAsset
  // A reference to an item and the item's package; 0x80000001 for any
  // other access and for every failure, nothing handed out.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  // The store browses nothing: 0x80000008.
  tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                                      IAssetAccessCollection** assets) override;
  using CBaseAssetStore::browseForMultipleAssets;
  // The items of the package; 0x80000001 without the ZIP store or when the
  // package's manifest cannot be read. IAssetStoreBundle answers the same.
  tResultCode openAssetParser(IAssetAccess* package, IAssetParser** out) override;

  // The ZIP store's archive interface, fetched once; 0 while the manager
  // does not have it.
  int getZIPArchiveAssetStore(IArchiveAssetStore** out);

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreBundle, IAssetStoreBundle)
  tResultCode openAssetParser(IAssetAccess* bundle, IAssetParser** parser) override;
  ORVAN_END_INTERFACE_PART(IAssetStoreBundle)

 private:
  // The fields of an item from its access and its package.
  void setItemFields(IAssetAccess* item, IAssetInformation* information);
  // Whether `asset` is a package: a SCORM folder bundle, or a file whose
  // ZIP holds a manifest at its root.
  bool isPackage(IAssetAccess* asset);
  // Files the record under the category string 200 + ":" + the package's
  // name, made when missing. Errors are silenced; a failure leaves the
  // field unset.
  void createCategories(IAssetAccess* asset, IAssetInformation* information);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IArchiveAssetStore> m_archive;
  // Held while the archive interface is fetched.
  CCthSimpleLock m_archiveLock;
};

#endif  // SCORM_STORE_SCORM_ASSET_STORE_H
