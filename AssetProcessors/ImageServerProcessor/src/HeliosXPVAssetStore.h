// CHeliosXPVAssetStore: the plug-in store that makes every page of a
// QuarkXPress or InDesign document an asset of its own, as the OPI
// server's XPV preview file beside the document describes the pages
// (XPVReader.h). It lists a document's pages through its parser
// (HeliosXPVAssetParser.h), makes references to pages
// (HeliosXPVAssetRef.h), and files a document and its pages under one
// category named after the document, below the heading of its kind.
//
// One store may serve several cataloging threads: the find-or-add of a
// category runs under the store's lock; nothing else is shared.

#ifndef IMAGE_SERVER_HELIOS_XPV_ASSET_STORE_H
#define IMAGE_SERVER_HELIOS_XPV_ASSET_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"

class IAssetInformation;

class CHeliosXPVAssetStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CHeliosXPVAssetStore)

 public:
  CHeliosXPVAssetStore();

  // ---- IPlugInModule (initialize: the base's)
  // String 103 in `language`, else in language 0; 0x80000008 when empty.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;

  // ---- IAssetStore
  // A page: the base's page fields and the document's category; a
  // QuarkXPress or InDesign document: page number 0 and its category; any
  // other asset nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // A page reference loaded from the stream.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // ---- IAssetStoreInAsset
  // A reference to a page, and the page's document as the level above.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The pages of a document that has an XPV file; 0x80000008 otherwise.
  tResultCode openAssetParser(IAssetAccess* document, IAssetParser** out) override;

  // Files the record under the heading of the document's kind (string 104
  // for QuarkXPress, 105 for InDesign), ":" and the document's name, the
  // category found or added under the store's lock, errors silenced: 1,
  // or 0 when the record takes no category or the document is of neither
  // kind.
  int addAssetToCategory(IAssetAccess* access, IAssetInformation* information);

 private:
  CCthSimpleLock m_categoryLock;
};

#endif  // IMAGE_SERVER_HELIOS_XPV_ASSET_STORE_H
