// CURLAssetParser: walks the entries of a remote folder listing (FTP LIST
// or WebDAV PROPFIND, read by the connector's open into the folder's file
// information), handing out each usable entry once, in listing order, as
// an access related to the folder by containment. Entries that cannot be
// opened are dropped from the folder's listing, which other holders of
// that information then no longer see. Links are passed over unless the
// resolve-links option is set.
//
// Used by one thread at a time.

#ifndef URL_STORE_URL_ASSET_PARSER_H
#define URL_STORE_URL_ASSET_PARSER_H

#include "CFileInfo.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CURLConnector.h"
#include "IAssetAccess.h"
#include "PtrReference.h"
#include "intf_IOptions.h"

class CUrlStore;

// The integer option {C50D5C39-68B5-11D2-8F2A-0000C0E166DC}: nonzero opens
// link entries like the others.
inline constexpr _GUID kurlOptionResolveLinks = {
    0xC50D5C39, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class CURLAssetParser final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A parser of `folder`, listed first by the connector when its
  // information holds no entries yet. 0 or 0x80000008.
  static tResultCode createAssetParser(CUrlStore* store, IOptions* options, PtrReference<CURLConnector>& connector,
                                       PtrReference<CFileInfo>& folder, IAssetParser** out);

  CURLAssetParser();
  ~CURLAssetParser() override;

  // The next entry, relation ID_AssetRelationContains: 0, or 1 when none
  // is left; 0x80000008 when a failed entry cannot be dropped.
  tResultCode getNextRelatedAsset(IAssetAccess** out, _GUID* relation);

 protected:
  void OnFinalRelease() override;

 private:
  tResultCode initialize(IOptions* options, PtrReference<CURLConnector>& connector, PtrReference<CFileInfo>& folder);
  // The access of `entry` by its file type; false for what cannot be
  // opened.
  bool openEntry(PtrReference<CFileInfo>& entry, IAssetAccess** out);

  CInterfacePtr<IOptions> m_options;
  u32 m_index = 0;
  int32 m_resolveLinks = 0;
  PtrReference<CURLConnector> m_connector;
  PtrReference<CFileInfo> m_folder;
  CUrlStore* m_store = nullptr;

 public:
  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)
};

#endif  // URL_STORE_URL_ASSET_PARSER_H
