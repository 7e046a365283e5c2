// CHostedAssetStore: what the stores of the asset-store base classes share
// that keep the host's asset-store manager for the accesses, parsers and
// references they make (the PDF page and image stores, the PowerPoint slide
// store): the plug-in's answers (the manager kept, the name from a string
// of the module, version 1, nothing to show or set up) and the lock under
// which a store finds or adds a category.

#ifndef C_HOSTED_ASSET_STORE_H
#define C_HOSTED_ASSET_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "IAssetStoreMgr.h"

class CHostedAssetStore : public CBaseAssetStore {
 public:
  // `nameString` is the module string of the store's name.
  CHostedAssetStore(unsigned nameString, unsigned fieldCount, const tFieldEntry3* fields)
      : CBaseAssetStore(fieldCount, fields), m_nameString(nameString) {}
  // Lets go of the manager, then the base's final release.
  void OnFinalRelease() override;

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
  // The manager initialize kept; null before.
  IAssetStoreMgr* manager() const { return m_manager; }

  // Held while a category is looked up and made, so that threads filing
  // assets of one host make its category once.
  CCthSimpleLock m_categoryLock;

 private:
  const unsigned m_nameString;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // C_HOSTED_ASSET_STORE_H
