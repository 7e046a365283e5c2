// CPdfAssetStoreBase: what the two PDF stores (PdfStore.h,
// PDFImageAssetStore.h) share on top of the asset-store base classes: the
// plug-in's answers (the host's asset-store manager kept, the name from a
// string of the module, version 1, nothing to show or set up) and the lock
// under which a store finds or adds a category.

#ifndef PDF_ASSET_STORE_BASE_H
#define PDF_ASSET_STORE_BASE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "IAssetStoreMgr.h"

class CPdfAssetStoreBase : public CBaseAssetStore {
 public:
  // `nameString` is the module string of the store's name.
  CPdfAssetStoreBase(unsigned nameString, unsigned fieldCount, const tFieldEntry3* fields)
      : CBaseAssetStore(fieldCount, fields), m_nameString(nameString) {}

  // ---- IPlugInModule
  // Keeps the host's asset-store manager and, when the host has one, the
  // options; the query's result.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // The name string in `language`, else in language 0.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 1.
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;
  tResultCode showSetupDialog(int* changed) override;

 protected:
  // Held while a category is looked up and made, so that threads filing
  // assets of one host make its category once.
  CCthSimpleLock m_categoryLock;

 private:
  const unsigned m_nameString;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // PDF_ASSET_STORE_BASE_H
