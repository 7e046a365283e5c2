// CQuarkDDSAssetStore: the store that shows a QuarkXPress project as its
// layouts and the pages of each layout (QuarkDDSAssetAccess.h), all of
// which the document server tells about the uploaded project. It lists
// them through its parser, makes references to them and files the
// project, its layouts and their pages under categories named after the
// project and layout.
//
// One store may serve several cataloging threads: the find-or-add of a
// category runs under the store's lock; nothing else is shared.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_ASSET_STORE_H
#define QUARK_SERVER_STORE_QUARK_DDS_ASSET_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"

class CXString;
class IAssetInformation;

// {F9D2DAC5-FE45-425E-B243-519B43850367}
inline constexpr _GUID CLSID_QuarkDDSAssetStore = {
    0xF9D2DAC5, 0xFE45, 0x425E, {0xB2, 0x43, 0x51, 0x9B, 0x43, 0x85, 0x03, 0x67}};

class CQuarkDDSAssetStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CQuarkDDSAssetStore)

 public:
  CQuarkDDSAssetStore();

  // ---- IPlugInModule (initialize: the base's)
  // String 101 in `language`, else in language 0; 0x80000008 when empty.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;

  // ---- IAssetStore
  // A layout or page of this store: page number (0 for a layout), the
  // almost-unique ID (the base's value + layout x 65536 + page number),
  // the base's page fields and its category; a QuarkXPress project file:
  // page number 0 and its category; any other asset nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // A layout or page reference loaded from the stream; it resolves at the
  // configured server (none set: the reference is made, resolving fails).
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // ---- IAssetStoreInAsset
  // A reference to a layout or page of this store, and its host as the
  // level above. Error 10 without a server address.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The layouts of a project file or the pages of a layout of this store;
  // 0x80000008 for anything else, and error 10 without a server address.
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** out) override;

  // Files the record under string 104 ":" the project's name, and ":" the
  // layout's name for a layout or page that has one; the category is found
  // or added under the store's lock, errors silenced. False when the
  // record takes no category or a name or category cannot be had.
  bool addAssetToCategory(IAssetAccess* access, IAssetInformation* information);

 private:
  // The configured server address; error 10 and false when none is set.
  bool serverAddress(CXString* address) const;
  // The page number and almost-unique ID of a layout or page.
  void readLayoutOrPageIdentity(IAssetAccess* access, IAssetInformation* information);

  CCthSimpleLock m_categoryLock;
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_ASSET_STORE_H
