// CInDesignAssetRef: the level of an asset reference that names one page
// of an InDesign document; the level above names the document through its
// own store. Its bytes are the base reference pack (CBaseAssetRef.h: the
// document's name and the page number). Resolving makes the page's access
// anew from the document's information pack. One thread at a time.

#ifndef INDD_PAGE_STORE_IN_DESIGN_ASSET_REF_H
#define INDD_PAGE_STORE_IN_DESIGN_ASSET_REF_H

#include "CBaseAssetRef.h"
#include "CInterfacePtr.h"
#include "IAssetStoreMgr.h"

class CInDesignAssetRef final : public CBaseAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new reference from `source` (a page of this store, or a stream
  // holding a saved reference), resolving through `manager` (may be null),
  // handed out as IAssetRef. 0x80000008 (out of memory: error 1000).
  static tResultCode createAssetRef(IAssetStoreMgr* manager, IUnknown* source, IAssetRef** out);

  void OnFinalRelease() override;

  // An access must be a page of this store; anything else a stream.
  tResultCode initialize(IUnknown* source) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  // The module's string 103 (what the documents are called) and the base
  // display string of the page.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** text) override;
  // The page of the stored number in the document `document`.
  tResultCode getAccess(int flags, IAssetAccess* document, IAssetAccess** out) override;

 private:
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // INDD_PAGE_STORE_IN_DESIGN_ASSET_REF_H
