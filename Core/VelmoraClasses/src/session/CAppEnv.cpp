// The application environment of an asset-handling set (CAppEnv.h).

#include "CAppEnv.h"

#include "CPreferences.h"
#include "CXString.h"

namespace {

// Tells `manager`, when present, to reload its plug-in modules.
template <class Manager>
bool reloadModulesOf(Manager* manager) {
  // An absent manager counts as success, so an environment with only one of the two can still
  // reload.
  if (!manager) return true;
  CInterfacePtr<IModulesReload> reload;
  return manager->QueryInterface(IID_IModulesReload, reinterpret_cast<void**>(&reload)) == kcomSuccess &&
         reload->reloadModules() == kcomSuccess;
}

}  // namespace

// Each manager is closed while its pointer is still set. The options go last, after both managers
// have been closed.
CAppEnv::~CAppEnv() {
  if (assetStoreMgr) assetStoreMgr->close();
  assetStoreMgr = nullptr;
  if (filterMgr) filterMgr->close();
  filterMgr = nullptr;
  options = nullptr;
}

void CAppEnv::AddRef() { ++m_refCount; }

// The last release deletes the object, so it must have been created with new and must not be
// touched afterwards.
void CAppEnv::Release() {
  if (--m_refCount == 0) delete this;
}

int CAppEnv::getAssetHandlingSet(CXString* name) {
  CInterfacePtr<IOptionsWrapper> wrapper;
  return options && options->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper)) == kcomSuccess &&
         wrapper->getAssetHandlingSet(name) == kcomSuccess;
}

// Goes from the options through their wrapper to the preferences, which supply the session. Any
// missing link ends the chain with 0.
int CAppEnv::getVelmoraSession(CVelmoraSession** session) {
  CInterfacePtr<IOptionsWrapper> wrapper;
  CInterfacePtr<CPreferences> preferences;
  return options && options->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper)) == kcomSuccess &&
         wrapper->getPreferences(&preferences) == kcomSuccess && preferences &&
         preferences->getVelmoraSession(session);
}

// Stops at the first failure: the filter manager is not asked once the asset store manager has
// failed.
int CAppEnv::reloadModules() { return reloadModulesOf<IAssetStoreMgr>(assetStoreMgr) && reloadModulesOf<IFilterMgr>(filterMgr); }
