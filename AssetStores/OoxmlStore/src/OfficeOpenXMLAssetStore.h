// The page and media stores of Office Open XML and XPS documents: plug-in
// stores that make the insides of a document assets of their own. Neither
// browses nor creates assets: the asset-store manager offers them the
// files other stores delivered, they open parsers of the pages or media
// inside (OfficeOpenXMLAssetParser.h), make references to them
// (OfficeOpenXMLAssetRef.h) and fill their records' fields while they are
// cataloged, filing each asset into the category of its document (and,
// for media of a page, of that page). Documents are read only through the
// ZIP store's archive interface, asked of the manager on first use.
//
// - COfficeOpenXMLPageAssetStore: every sheet, slide and XPS page.
// - COfficeOpenXMLMediaAssetStore: the pictures, videos and sounds of a
//   word-processing document or of one page.
//
// One store object may serve several cataloging threads at once: the first
// fetch of the ZIP store's interface is locked per store, the find-or-add
// of a category per store class for the whole process.

#ifndef OOXML_STORE_OFFICE_OPEN_XML_ASSET_STORE_H
#define OOXML_STORE_OFFICE_OPEN_XML_ASSET_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "IArchiveAssetStore.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"

// {81DB1562-7ECB-4F94-B7EE-FA7F0643CAB1}
inline constexpr _GUID CLSID_OfficeOpenXMLPageAssetStore = {
    0x81DB1562, 0x7ECB, 0x4F94, {0xB7, 0xEE, 0xFA, 0x7F, 0x06, 0x43, 0xCA, 0xB1}};
// {838F0BBC-9D76-4E89-ADC1-E9AC0B2913E0}
inline constexpr _GUID CLSID_OfficeOpenXMLMediaAssetStore = {
    0x838F0BBC, 0x9D76, 0x4E89, {0xAD, 0xC1, 0xE9, 0xAC, 0x0B, 0x29, 0x13, 0xE0}};

class IAssetInformation;

// What both stores share.
class COfficeOpenXMLAssetStore : public CBaseAssetStore {
 public:
  COfficeOpenXMLAssetStore(unsigned nameString, unsigned fieldCount, const tFieldEntry3* fields);
  void OnFinalRelease() override;

  // IPlugInModule
  // 0x80000008 for a null host or options, or a host that is no
  // asset-store manager.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // The store's name string; 0x80000008 when no text can be made.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;

  // IAssetStoreInAsset: the stores browse nothing, 0x80000008.
  tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                                      IAssetAccessCollection** assets) override;
  using CBaseAssetStore::browseForMultipleAssets;

  // IFieldSupport3: "$Categories".
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;

  // The ZIP store's archive interface, fetched once; null while the
  // manager does not have it.
  CInterfacePtr<IArchiveAssetStore> getArchiveStore();

 protected:
  // Files the asset into the category of its document kind `kind` (a
  // document, page or host kind, -1 unknown) and names: the document's,
  // then for media the host's. Errors are silenced; a failure leaves the
  // asset without category. `lock` serialises the find-or-add.
  static void createCategories(IAssetAccess* access, int kind, IAssetInformation* information,
                               CCthSimpleLock* lock);

  CInterfacePtr<IAssetStoreMgr> m_manager;

 private:
  const unsigned m_nameString;
  CInterfacePtr<IArchiveAssetStore> m_zip;
  // Held while the ZIP store's interface is fetched.
  CCthSimpleLock m_zipLock;
};

class COfficeOpenXMLPageAssetStore final : public COfficeOpenXMLAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COfficeOpenXMLPageAssetStore)

 public:
  COfficeOpenXMLPageAssetStore();

  // A page gets its name, both almost-unique IDs, modification date and
  // ID, page number, document name and category; a document with pages
  // page number 0 and its category. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // 0x80000008 without the ZIP store or without a page reference in the
  // stream.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;
  // A reference to a page and the page's document; 0x80000001 for any
  // other access and for every failure.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The pages of a document with pages; 0x80000001 for a page, a
  // word-processing document and anything else.
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** out) override;

 private:
  void setPageFields(IAssetAccess* access, IAssetInformation* information);
};

class COfficeOpenXMLMediaAssetStore final : public COfficeOpenXMLAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COfficeOpenXMLMediaAssetStore)

 public:
  COfficeOpenXMLMediaAssetStore();

  // A media file gets its name, sizes, almost-unique ID, modification date
  // and ID, document name and category; a word-processing document its
  // category. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // 0x80000008 without the ZIP store or without a media reference in the
  // stream.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;
  // A reference to a media file and its host; 0x80000001 for any other
  // access and for every failure.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The media of a word-processing document or of a page; 0x80000001 for
  // anything else.
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** out) override;

 private:
  void setMediaFields(IAssetAccess* access, IAssetInformation* information);
};

#endif  // OOXML_STORE_OFFICE_OPEN_XML_ASSET_STORE_H
