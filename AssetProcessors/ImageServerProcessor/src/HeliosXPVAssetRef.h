// CHeliosXPVAssetRef: the level of an asset reference that names one XPV
// page of a page-layout document; the level above names the document
// through its own store. Its bytes are the base reference pack
// (CBaseAssetRef.h: the document's name and the page index). Resolving
// makes the page's access anew on the document's XPV file. One thread at
// a time.

#ifndef IMAGE_SERVER_HELIOS_XPV_ASSET_REF_H
#define IMAGE_SERVER_HELIOS_XPV_ASSET_REF_H

#include "CBaseAssetRef.h"

class CHeliosXPVAssetRef final : public CBaseAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new reference from `source` (a page of this store, or a stream
  // holding a saved reference), handed out as IAssetRef. 0x80000008 (out
  // of memory: error 1000).
  static tResultCode createAssetRef(IUnknown* source, IAssetRef** out);

  // An access must be a page of this store; anything else a stream.
  tResultCode initialize(IUnknown* source) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  // The kind "HELIOS XPV" and the base display string of the page.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** text) override;
  // The page of the stored index in the document `document`.
  tResultCode getAccess(int flags, IAssetAccess* document, IAssetAccess** out) override;
};

#endif  // IMAGE_SERVER_HELIOS_XPV_ASSET_REF_H
