// The session's application environments (CVelmoraSession.h, CAppEnv.h):
// which asset-handling set a request runs in, whether the user may use it,
// and the environments kept per set name, made and completed under the
// session lock so that two threads asking for one set share one
// environment.

#include <new>

#include "CAppEnv.h"
#include "CApplicationPreferences.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "COptionsWrapper.h"
#include "COrvanCOM.h"
#include "CPreferences.h"
#include "CUserContext.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "FourCharCode.h"
#include "IUserInfo.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kAssetHandlingSets = "AHST"_4cc;

int refuseSet(const CXString& name) {
  CXString parameter(name);
  return uerNoErrorParam(kNotGranted, &parameter);
}

bool inBoth(const CXString& name, const CStdSet<CXString>& all, const CStdSet<CXString>& allowed) {
  return all.contains(name) && allowed.contains(name);
}

// The default set's name from the application preferences: per catalog
// when they choose it so and a catalog is named.
int applicationDefaultSet(CPreferences* preferences, const CXString& catalogName, int forCataloging, CXString* name) {
  CInterfacePtr<CApplicationPreferences> application;
  if (!preferences->getApplicationPreferences(&application)) return 0;
  int perCatalog = 0;
  if (!catalogName.isEmpty() && !application->getAssetHandlingSetState(&perCatalog)) return 0;
  return perCatalog ? application->getDefaultAssetHandlingSetNameAdvanced(forCataloging, catalogName, name)
                    : application->getDefaultAssetHandlingSetNameSimple(forCataloging, name);
}

}  // namespace

int CVelmoraSession::getAppEnv(const CXString& setName, CCatalog* catalog, int optionsOnly, int forCataloging,
                               CXString* resolvedName, CAppEnv** env) {
  CXString catalogName;
  if (catalog && !catalog->getName(&catalogName)) return 0;
  return getAppEnv(setName, catalogName, optionsOnly, forCataloging, resolvedName, env);
}

int CVelmoraSession::getAppEnv(const CXString& setName, const CXString& catalogName, int optionsOnly,
                               int forCataloging, CXString* resolvedName, CAppEnv** env) {
  CInterfacePtr<CUserContext> context;
  CInterfacePtr<CPreferences> preferences;
  CStdSet<CXString> allSets;
  CStdSet<CXString> allowed;
  if (!checkConsistency(nullptr, nullptr, &context, nullptr) || !getPreferences(&preferences) ||
      !preferences->getSetNames(kAssetHandlingSets, 1, 1, &allSets) ||
      !allowedAssetHandlingSets(context, catalogName, allSets, &allowed)) {
    return 0;
  }
  CXString name(setName);
  const bool isDefault = name.isEmpty();
  if (!isDefault && !inBoth(name, allSets, allowed)) return refuseSet(name);
  if (isDefault && !defaultAssetHandlingSet(preferences, catalogName, forCataloging, allSets, allowed, &name))
    return 0;

  int remote = 0;
  isRemoteSession(&remote);
  if (remote && !catalogName.isEmpty() && !context->canAccessSet(catalogName, kAssetHandlingSets, name)) {
    if (!isDefault) return refuseSet(name);
    // A default the user may not use here gives way to the first set the
    // user may use in the catalog.
    CStdSet<CXString> usable;
    if (!context->getSetNames(catalogName, kAssetHandlingSets, &usable)) return 0;
    if (usable.isEmpty()) return refuseSet(name);
    usable.getFirstAndRemove(&name);
  }
  if (resolvedName) *resolvedName = name;
  return !env || createAppEnv(name, optionsOnly, env);
}

// A remote non-administrator naming a catalog may use the sets the server
// allows there; everyone else every set.
int CVelmoraSession::allowedAssetHandlingSets(CUserContext* context, const CXString& catalogName,
                                              const CStdSet<CXString>& allSets, CStdSet<CXString>* allowed) {
  int remote = 0;
  int administrator = 0;
  isRemoteSession(&remote);
  if (!remote || catalogName.isEmpty()) return allowed->addAll(allSets);
  if (!context->isAdmin(&administrator)) return 0;
  return administrator ? allowed->addAll(allSets) : context->getSetNames(catalogName, kAssetHandlingSets, allowed);
}

// The application's default set when the user may use it, else the first
// set in text order that the user may use; 22 with the last name tried
// when none is left.
int CVelmoraSession::defaultAssetHandlingSet(CPreferences* preferences, const CXString& catalogName,
                                             int forCataloging, CStdSet<CXString> allSets,
                                             const CStdSet<CXString>& allowed, CXString* name) {
  if (!applicationDefaultSet(preferences, catalogName, forCataloging, name)) return 0;
  if (inBoth(*name, allSets, allowed)) return 1;
  while (!allSets.isEmpty()) {
    allSets.getFirstAndRemove(name);
    if (allowed.contains(*name)) return 1;
  }
  return refuseSet(*name);
}

int CVelmoraSession::getDefaultDefaultAppEnv(CAppEnv** env) { return createAppEnv(CXString(), 0, env); }

int CVelmoraSession::getDefaultOptionsModule(CXString* moduleID, unsigned* moduleType) {
  if (!m_defaultModuleKnown.load(std::memory_order_acquire)) {
    CInterfacePtr<CAppEnv> env;
    CInterfacePtr<IOptionsWrapper> wrapper;
    CXString id;
    unsigned type = 0;
    if (!getDefaultDefaultAppEnv(&env) || !env->options ||
        comFailed(env->options->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper))) ||
        comFailed(wrapper->getModuleID(&id)) || comFailed(wrapper->getModuleType(&type))) {
      return 0;
    }
    const std::lock_guard<std::mutex> guard(m_defaultModuleLock);
    if (!m_defaultModuleKnown.load(std::memory_order_relaxed)) {
      m_defaultModuleID = id;
      m_defaultModuleType = type;
      m_defaultModuleKnown.store(true, std::memory_order_release);
    }
  }
  *moduleID = m_defaultModuleID;
  *moduleType = m_defaultModuleType;
  return 1;
}

int CVelmoraSession::createAppEnv(const CXString& setName, int optionsOnly, CAppEnv** env) {
  CCthLockGuard guard(m_lock);
  if (!guard.locked() || !applyPreferenceUpdates_locked()) return 0;
  CAppEnv* made = nullptr;
  if (m_appEnvs.get(setName, &made)) {
    if (!completeAppEnv_locked(setName, 0, optionsOnly, made)) return 0;
  } else {
    made = new (std::nothrow) CAppEnv;
    if (!made) return uerNoError(kOutOfMemory);
    made->AddRef();
    if (!m_appEnvs.put(setName, made)) {
      made->Release();
      return 0;
    }
    if (!completeAppEnv_locked(setName, 0, optionsOnly, made)) {
      m_appEnvs.remove(setName, nullptr);
      made->Release();
      return 0;
    }
  }
  made->AddRef();
  *env = made;
  return 1;
}

int CVelmoraSession::completeAppEnv_locked(const CXString& setName, int, int optionsOnly, CAppEnv* env) {
  COrvanCOM* const framework = comGetFramework();
  if (!framework) return 0;
  if (!env->options) {
    CInterfacePtr<CPreferences> preferences;
    CInterfacePtr<IOptions> options;
    if (!getPreferences(&preferences, 1) ||
        !COptionsWrapper::createOptionsWrapper(preferences, CXString(kApplicationIdentifier), 0, setName, &options)) {
      return 0;
    }
    env->options = options;
  }
  if (optionsOnly || (env->assetStoreMgr && env->filterMgr)) return 1;
  // The managers join the environment only once initialised, so that a
  // failed completion is tried again by the next full request.
  CInterfacePtr<IAssetStoreMgr> assetStoreMgr;
  CInterfacePtr<IFilterMgr> filterMgr;
  if (comFailed(framework->CoCreateInstance(CLSID_CAssetStoreMgr, IID_IAssetStoreMgr,
                                            reinterpret_cast<void**>(&assetStoreMgr))) ||
      comFailed(assetStoreMgr->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filterMgr))) ||
      comFailed(assetStoreMgr->initialize(filterMgr, env->options, CVelmora::g_pIConnectionManager, m_userInfo))) {
    return 0;
  }
  env->assetStoreMgr = assetStoreMgr;
  env->filterMgr = filterMgr;
  CXString address;
  if (m_userInfo && !comFailed(m_userInfo->getAddressString(&address)) && !address.isEmpty()) {
    CuerSilentScope silent;
    assetStoreMgr->setPreferredServer(address, address);
  }
  return 1;
}

void CVelmoraSession::clearAllAppEnvs() {
  CStdVector<CAppEnv*> envs;
  if (!m_lock.lock()) return;
  m_appEnvs.getValues(&envs);
  m_appEnvs.clear();
  m_lock.unlock();
  // Released outside the lock: the last holder closes the managers.
  CAppEnv* env = nullptr;
  for (unsigned i = 0; i < envs.size() && envs.get(i, &env); ++i) env->Release();
}

int CVelmoraSession::reloadAppEnvModules_locked() {
  CStdMap<CXString, CAppEnv*>::CIterator it;
  m_appEnvs.iterator(&it);
  CXString name;
  CAppEnv* env = nullptr;
  while (it.next(&name, &env))
    if (!env->reloadModules()) return 0;
  return 1;
}

int CVelmoraSession::setPreferredServer(const CXString& name) {
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr)) return 0;
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  CStdMap<CXString, CAppEnv*>::CIterator it;
  m_appEnvs.iterator(&it);
  CXString setName;
  CAppEnv* env = nullptr;
  while (it.next(&setName, &env))
    if (env->assetStoreMgr) env->assetStoreMgr->setPreferredServer(name, name);
  return 1;
}

int CVelmoraSession::getRemoteAssetStoreList(IPack** list) {
  CInterfacePtr<CAppEnv> env;
  return getAppEnv(CXString(), CXString(), 0, 0, nullptr, &env) && env->assetStoreMgr &&
         !comFailed(env->assetStoreMgr->getRemoteAssetStoreListPack(list));
}
