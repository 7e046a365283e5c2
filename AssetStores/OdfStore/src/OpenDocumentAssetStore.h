// COpenDocumentAssetStore: the plug-in store that makes the pictures
// inside an OpenDocument package assets of their own. It neither browses
// nor creates assets: the asset-store manager offers it the files other
// stores delivered, it opens packages with a parser of their pictures
// (OpenDocumentAssetParser.h), makes references to pictures
// (OpenDocumentAssetRef.h) and fills their records' fields while they are
// cataloged. A document and its pictures get the same category, named
// after the document. Packages are read only through the ZIP store's
// package interface, asked of the manager on first use.
//
// One store object may serve several cataloging threads at once: the
// first fetch of the ZIP store's interface and the find-or-add of a
// category are locked.

#ifndef ODF_STORE_OPEN_DOCUMENT_ASSET_STORE_H
#define ODF_STORE_OPEN_DOCUMENT_ASSET_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IODFAssetStore.h"

// {07543674-B509-4634-9C5B-462225219A1F}
inline constexpr _GUID CLSID_OpenDocumentAssetStore = {
    0x07543674, 0xB509, 0x4634, {0x9C, 0x5B, 0x46, 0x22, 0x25, 0x21, 0x9A, 0x1F}};

class IAssetInformation;
class IOpenDocumentAssetAccess;

class COpenDocumentAssetStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COpenDocumentAssetStore)

 public:
  COpenDocumentAssetStore();
  void OnFinalRelease() override;

  // IPlugInModule
  // 0x80000008 for a null host or options, or a host that is no
  // asset-store manager.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // String 101; 0x80000008 when no text can be made.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;

  // IAssetStore
  // A picture gets its name, name hash, modification date and ID, its
  // document's name and its document's category; a document only that
  // category; any other asset nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // 0x80000008 without the ZIP store or without a reference in the stream.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // IAssetStoreInAsset
  // A reference to a picture and the picture's package; a picture made
  // from a stored reference is brought up to date first. 0x80000008 for
  // any other access and for every failure.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The store browses nothing: 0x80000008.
  tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                                      IAssetAccessCollection** assets) override;
  using CBaseAssetStore::browseForMultipleAssets;
  // 0x80000008 for a movie, a host whose data is no ZIP or without the
  // ZIP store; 0x80000001 for a ZIP that is no OpenDocument package.
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** out) override;

  // IFieldSupport3: "$Categories".
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;

  // The ZIP store's package interface, fetched once; null while the
  // manager does not have it.
  CInterfacePtr<IODFAssetStore> getODFAssetStore();

 private:
  // The fields of a picture from its access and its package.
  void setPictureFields(IAssetAccess* access, IOpenDocumentAssetAccess* picture, IAssetInformation* information);
  // Assigns the record to the category root + ":" + name, made when it is
  // missing. Errors are silenced; a failure leaves the field unset.
  void createCategories(const CXString& name, const CXString& root, IAssetInformation* information);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IODFAssetStore> m_zip;
  // Held while the ZIP store's interface is fetched.
  CCthSimpleLock m_zipLock;
  // Held while a category is looked up and made, so that threads
  // cataloging pictures of one document make it once.
  CCthSimpleLock m_categoryLock;
};

#endif  // ODF_STORE_OPEN_DOCUMENT_ASSET_STORE_H
