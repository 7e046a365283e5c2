// The tool's way from a module name on its command line to a converter's
// class ID: the class ID text itself, or the module's user-interface name
// exactly as the module gives it in its default language.

#include <string>

#include "CAppEnv.h"
#include "CCatalog.h"
#include "CCatalogerClient.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "IAssetStoreMgr.h"
#include "IComponentRegistry.h"
#include "IPlugInModule.h"
#include "assetrefs/AssetAccessSupport.h"
#include "comRegistry.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

int parsesAsClassID(const char* name, _GUID* classID) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  std::string copy(name);
  return registry && registry->stringToGUID(copy.data(), classID);
}

// Whether the manager has the module; its own error for a missing one
// gives way to the caller's.
int hasModule(IAssetStoreMgr* manager, const _GUID& id) {
  const CuerSilentScope silent;
  CInterfacePtr<IPlugInModule> module;
  return succeeded(manager->getModule(id, &module)) && module;
}

// The first module of the manager, in index order, whose name is `name`.
// A module that cannot be asked is passed over, its error with it.
int findModuleNamed(IAssetStoreMgr* manager, const CXString& name, _GUID* classID) {
  const CuerSilentScope silent;
  unsigned count = 0;
  if (!succeeded(manager->countModules(&count))) return 0;
  const unsigned language = oiuGetModuleDefaultLanguage();
  for (unsigned index = 0; index < count; ++index) {
    _GUID id{};
    CInterfacePtr<IPlugInModule> module;
    unsigned short* units = nullptr;
    CXString uiName;
    if (!succeeded(manager->getIndModuleClassID(index, &id)) || !succeeded(manager->getModule(id, &module)) ||
        !module || !takeStoreText(module->getUIName(language, &units), &units, &uiName))
      continue;
    if (uiName.equals(name, kStringCompareExact)) {
      *classID = id;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int CCatalogerClient::findConverterModule(const CXString& assetHandlingSet, int catalogID, const char* name,
                                          _GUID* classID) {
  CInterfacePtr<CAppEnv> env;
  if (m_catalogsOpen) {
    CInterfacePtr<CItemCollection> items;
    CInterfacePtr<CCatalog> catalog;
    if (!openItemCollection(catalogID, &items) || !items->getCatalog(&catalog) ||
        !m_session->getAppEnv(assetHandlingSet, catalog, 0, 1, nullptr, &env))
      return 0;
  } else {
    CInterfacePtr<CVelmoraSession> local;
    if (!CVelmoraSession::getLocalVelmoraSession(&local) ||
        !local->getAppEnv(assetHandlingSet, CXString(), 0, 0, nullptr, &env))
      return 0;
  }
  IAssetStoreMgr* const manager = env->assetStoreMgr;
  if (!manager) return uerNoError(kNoSuchConverterModule);
  _GUID id{};
  if (parsesAsClassID(name, &id)) {
    *classID = id;
    return hasModule(manager, id) || uerNoError(kNoSuchConverterModule);
  }
  return findModuleNamed(manager, CXString(name), classID) || uerNoError(kNoSuchConverterModule);
}
