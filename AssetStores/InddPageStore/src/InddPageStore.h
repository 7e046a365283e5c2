// CInddPageStore: the plug-in store that makes every page of an InDesign
// document an asset of its own. It does not read InDesign's page
// database: the pages, previews and texts come from the information pack
// that the InDesign document reader (CInDesignUtils.h) finds in the
// document's XMP packet or its side-car metadata. It lists a document's
// pages through its parser (InDesignAssetParser.h), makes references to
// pages (InDesignAssetRef.h), and files a document and its pages under
// one category named after the document.
//
// One store may serve several cataloging threads: the find-or-add of a
// category runs under the store's lock; nothing else is shared.

#ifndef INDD_PAGE_STORE_INDD_PAGE_STORE_H
#define INDD_PAGE_STORE_INDD_PAGE_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"

class IAssetInformation;

// {76A5F1A0-1D53-4DEE-8FDC-2C1E5BF0CA69}
inline constexpr _GUID CLSID_InddPageStore = {
    0x76A5F1A0, 0x1D53, 0x4DEE, {0x8F, 0xDC, 0x2C, 0x1E, 0x5B, 0xF0, 0xCA, 0x69}};

class CInddPageStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CInddPageStore)

 public:
  CInddPageStore();

  // ---- IPlugInModule (initialize: the base's)
  // String 100 in `language`, else in language 0; 0x80000008 when empty.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;

  // ---- IAssetStore
  // A page: the base's page fields and the document's category; an
  // InDesign document: page number 0 and its category; any other asset
  // nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // A page reference loaded from the stream.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // ---- IAssetStoreInAsset
  // A reference to a page, and the page's document as the level above.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The pages of an InDesign document that has an information pack;
  // 0x80000008 otherwise.
  tResultCode openAssetParser(IAssetAccess* document, IAssetParser** out) override;

  // Files the record under resource string 103 ":" the document's name,
  // the category found or added under the store's lock, errors silenced:
  // 1, or 0 when the record takes no category or none can be had.
  int addAssetToCategory(IAssetAccess* access, IAssetInformation* information);

 private:
  CCthSimpleLock m_categoryLock;
};

#endif  // INDD_PAGE_STORE_INDD_PAGE_STORE_H
