// CHostedAssetStore (CHostedAssetStore.h): the plug-in answers of the stores
// that keep their host's manager.

#include "CHostedAssetStore.h"

#include "CXString.h"
#include "ModuleIdentity.h"

void CHostedAssetStore::OnFinalRelease() {
  m_manager = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

tResultCode CHostedAssetStore::initialize(IUnknown* host, IOptions* options) {
  CInterfacePtr<IAssetStoreMgr> manager;
  const tResultCode result =
      host ? host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) : kcomNoInterface;
  if (result != kcomSuccess) return result;
  m_manager = manager;
  return CBaseAssetStore::initialize(host, options);
}

tResultCode CHostedAssetStore::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(m_nameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CHostedAssetStore::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CHostedAssetStore::showAboutDialog() { return kcomSuccess; }

tResultCode CHostedAssetStore::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomSuccess;
}
