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
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_ASSET_STORE_H
