// CAppleIWorkStoreBase: what the two iWork stores share (the media store,
// AppleIWorkAssetStore.h, and the page store, AppleIWorkPagesAssetStore.h):
// the plug-in answers over the host's asset-store manager, the ZIP store's
// archive interface (fetched once under the store's lock, held until the
// final release), the store operations neither offers, the bundle parser
// part (the same parser as the in-asset one), and the fields both fill:
// dates, modification ID, document name and category.
//
// Categories are found or added under one lock of the module, shared by
// both stores and all threads, so that two assets of one document
// cataloged at once make their category once.

#ifndef IWORK_STORE_APPLE_IWORK_STORE_BASE_H
#define IWORK_STORE_APPLE_IWORK_STORE_BASE_H

#include "CHostedAssetStore.h"
#include "CInterfacePtr.h"
#include "CCthSimpleLock.h"
#include "CXString.h"
#include "IArchiveAssetStore.h"
#include "IAssetStore.h"

class IAssetInformation;

class CAppleIWorkStoreBase : public CHostedAssetStore {
 public:
  CAppleIWorkStoreBase(unsigned nameString, unsigned fieldCount, const tFieldEntry3* fields)
      : CHostedAssetStore(nameString, fieldCount, fields) {}
  // Drops the archive interface, then the base's.
  void OnFinalRelease() override;

  // 0x80000008 for a null host or options or a host without a manager.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode showSetupDialog(int* changed) override;

  // What neither store offers: 0x80000008.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override;
  tResultCode createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** access) override;
  tResultCode browseForAsset(unsigned flags, unsigned short* prompt, IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccessCollection** assets) override;
  tResultCode createTempAssetAccess(IAssetAccess* source, const _GUID& kind, IAssetAccess** temporary) override;
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;
  tResultCode browseForAsset(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                             IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                                      IAssetAccessCollection** assets) override;
  // 0x80000008 for a null flag, else flag 0 and 0.
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;
  // 0: there is nothing to write.
  tResultCode writeAssetInformation(IAssetInformation* information, IAssetAccess* access) override;
  using CHostedAssetStore::createAssetRef;

  // The archive interface with one reference: 1, or 0 without the manager
  // or the ZIP store (a later call tries again).
  int getArchiveAssetStore(IArchiveAssetStore** out);

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreBundle, IAssetStoreBundle)
  tResultCode openAssetParser(IAssetAccess* bundle, IAssetParser** parser) override;
  ORVAN_END_INTERFACE_PART(IAssetStoreBundle)

 protected:
  CInterfacePtr<IArchiveAssetStore> archive();
  // The date fields and modification ID of an asset dated like `access`.
  static void setDates(IAssetAccess* access, IAssetInformation* info);
  // The document name of `document` (its original name, else its name in
  // container) when the field may be set.
  static void setDocumentName(IAssetAccess* document, IAssetInformation* info);
  static void setText(IAssetInformation* info, const _GUID& field, const CXString& text);
  static bool canSet(IAssetInformation* info, const _GUID& field);
  static bool nameInContainer(IAssetAccess* access, CXString* name);
  // Files the record under the module's root category (string 104), ":" and
  // `name`; errors are silenced, a failure leaves the field unset.
  static void createCategories(const CXString& name, IAssetInformation* info);

 private:
  CCthSimpleLock m_archiveLock;  // guards m_archive
  CInterfacePtr<IArchiveAssetStore> m_archive;
};

#endif  // IWORK_STORE_APPLE_IWORK_STORE_BASE_H
