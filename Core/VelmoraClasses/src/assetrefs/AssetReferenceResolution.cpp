// Making asset references from assets, and resolving references back to
// assets, locally or through the catalog server (CAssetReference.h).

#include <new>
#include <vector>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CPrefs.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IOPIAssetProcessor.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "IRemoteAssetAccess.h"
#include "IURLAssetAccess.h"
#include "ModuleIdentity.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr int kNoStoreDescribes = 86;
constexpr int kEmptyReference = 90;
constexpr int kStoreInactive = 93;
constexpr int kAssetNotFound = 2008;
constexpr int kTransferRequired = 3006;

constexpr char kUseOriginalAssetReferenceKey[] = "{23D54570-A73A-4b3d-98EC-B8F96870A547}";
constexpr char kPreferServerClientAssetTransferKey[] = "{A6A428D9-AB0A-4234-BAAE-58F37EDB0C0D}";
// The OPI processor's "use high-resolution files by default".
constexpr _GUID ID_HiResDefault = {0x828BF80C, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
constexpr char kLowResCommand[] = "GetLowRes";

typedef CCthLockGuard<CCthRecursiveLock> tGuard;
typedef std::vector<CInterfacePtr<IAssetRef>> tStoreRefs;

// An active store that can make references, with the ways it offers.
struct tReferenceStore {
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
  CInterfacePtr<IAssetStore3> withMode;
};

// The active stores that can make references, in the manager's order. A
// module that cannot be asked is passed over wherever it stands in the
// list, so its errors are silenced. Found once for a reference, not once
// for each of its levels: an archive member's reference has two, and each
// look at a module asks the manager three times under its lock.
std::vector<tReferenceStore> referenceStores(IAssetStoreMgr* manager, unsigned modules) {
  CuerSilentScope silent;
  std::vector<tReferenceStore> stores;
  for (unsigned index = 0; index < modules; ++index) {
    _GUID storeID = {};
    int active = 0;
    CInterfacePtr<IPlugInModule> module;
    tReferenceStore found;
    if (comFailed(manager->getIndModuleClassID(index, &storeID)) ||
        comFailed(manager->isModuleActive(storeID, kASMAssetStore, &active)) || !active ||
        comFailed(manager->getModule(storeID, &module)) || !queryAccess(module, IID_IAssetStore, found.store) ||
        found.store->canCreateAssetRef() != kcomSuccess)
      continue;
    queryAccess(module, IID_IAssetStoreInAsset, found.inAsset);
    queryAccess(module, IID_IAssetStore3, found.withMode);
    stores.push_back(std::move(found));
  }
  return stores;
}

// The reference that `found` makes for `access`; `host` receives the asset
// the store found it in.
bool describeWithStore(const tReferenceStore& found, IAssetAccess* access, int mode, CInterfacePtr<IAssetRef>& ref,
                       CInterfacePtr<IAssetAccess>& host) {
  CuerSilentScope silent;
  if (found.inAsset && !comFailed(found.inAsset->createAssetRef(access, &ref, &host)) && ref) return true;
  host = nullptr;
  if (found.withMode && !comFailed(found.withMode->createAssetRef(access, mode, &ref)) && ref) return true;
  return !comFailed(found.store->createAssetRef(access, &ref)) && ref;
}

// The display name of the module of `storeID`.
int moduleName(IAssetStoreMgr* manager, const _GUID& storeID, CXString* name) {
  CInterfacePtr<IPlugInModule> module;
  unsigned short* units = nullptr;
  return succeeded(manager->getModule(storeID, &module)) && module &&
         takeStoreText(module->getUIName(getModuleDefaultLanguage(), &units), &units, name);
}

// The set's "use high-resolution files by default"; 2, the OPI processor's
// default, when it cannot be read.
int hiResDefault(CAppEnv* env) {
  CuerSilentScope silent;
  int value = 2;
  if (!env->options || comFailed(env->options->getOptionIntegerValue(ID_HiResDefault, &value))) return 2;
  return value;
}

}  // namespace

// ---- Making a reference

int CAssetReference::newObject(CVelmoraSession* session, CAsset* asset, int mode, const CXString& setName,
                               CAssetReference** out) {
  *out = nullptr;
  return handOutValue(
      new (std::nothrow) CAssetReference(),
      [&](CAssetReference* made) { return made->initialize(session, asset, mode, setName); }, out);
}

int CAssetReference::initializeFromPath(CVelmoraSession* session, const CXString& path, const CXString& setName) {
  CInterfacePtr<CAsset> asset;
  return CAsset::newObject(this, session, path, setName, 1, &asset) && initialize(session, asset, 1, setName);
}

int CAssetReference::initialize(CVelmoraSession* session, CAsset* asset, int mode, const CXString& setName) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAppEnv> env;
  CXString resolved;
  if (!initialize(session, asset, setName)) return 0;
  tGuard guard(m_lock);
  m_asset = asset;
  if (!asset->checkConsistency(nullptr, &access) ||
      !session->getAppEnv(setName, m_catalogName, 0, 0, &resolved, &env))
    return 0;
  m_setName = resolved;
  return describeLevels(env, access, mode);
}

int CAssetReference::describeLevels(CAppEnv* env, IAssetAccess* access, int mode) {
  unsigned modules = 0;
  if (!succeeded(env->assetStoreMgr->countModules(&modules))) return 0;
  // Innermost first: each level's host is described after it.
  const std::vector<tReferenceStore> stores = referenceStores(env->assetStoreMgr, modules);
  std::vector<tStoreRefs> described;
  CInterfacePtr<IAssetAccess> current;
  current = access;
  while (current) {
    tStoreRefs refs;
    CInterfacePtr<IAssetAccess> host;
    for (size_t index = 0; index < stores.size() && !host; ++index) {
      CInterfacePtr<IAssetRef> ref;
      if (describeWithStore(stores[index], current, mode, ref, host)) refs.push_back(ref);
    }
    if (refs.empty()) return uerNoError(kNoStoreDescribes);
    described.push_back(std::move(refs));
    current = host;
  }
  std::vector<tLevel> levels;
  for (unsigned level = 0; level < described.size(); ++level) {
    tLevel parts;
    for (IAssetRef* ref : described[described.size() - 1 - level]) {
      CInterfacePtr<CAssetReferencePart> part;
      if (!CAssetReferencePart::newObject(m_session, ref, this, level, &part)) return 0;
      parts.push_back(part);
    }
    levels.push_back(std::move(parts));
  }
  m_levels.swap(levels);
  return 1;
}

// ---- Resolving

int CAssetReference::resolveLocally_locked(CAppEnv* env, int flags, IAssetAccess** out) {
  IAssetStoreMgr* const manager = env->assetStoreMgr;
  CInterfacePtr<IAssetAccess> container;
  for (const tLevel& level : m_levels) {
    CXString inactiveName, location;
    bool named = false;
    CInterfacePtr<IAssetAccess> found;
    for (CAssetReferencePart* part : level) {
      _GUID storeID = {};
      int active = 0;
      CInterfacePtr<IAssetRef> ref;
      if (!part->checkConsistency(nullptr, &ref, nullptr) || !part->getAssetStorageUID(&storeID) ||
          !succeeded(manager->isModuleActive(storeID, kASMAssetStore, &active)))
        return 0;
      if (!active) {
        if (!named && !moduleName(manager, storeID, &inactiveName)) return 0;
        named = true;
        continue;
      }
      CuerSilentScope silent;
      if (!comFailed(ref->getAccess(flags & kResolveInteractive, container, &found)) && found) break;
      found = nullptr;
      if (!part->getDisplayString(&location)) location = CXString();
    }
    if (!found) {
      if (named) return uerNoErrorParam(kStoreInactive, &inactiveName);
      if (level.empty()) return uerNoError(kEmptyReference);
      return location.isEmpty() ? uerNoError(kAssetNotFound) : uerNoErrorParam(kAssetNotFound, &location);
    }
    container = found;
  }
  *out = container.detach();
  return 1;
}

int CAssetReference::serverAccess(CAppEnv* env, IPack* pack, IAssetAccess** access) {
  CuerSilentScope silent;
  CInterfacePtr<IRemoteModule5> remote;
  return pack && queryAccess(env->assetStoreMgr, IID_IRemoteModule5, remote) &&
         !comFailed(remote->getRemoteAssetAccess(pack, access)) && *access;
}

int CAssetReference::originalReferencePack(IPack** pack) {
  CuerSilentScope silent;
  CInterfacePtr<CAssetReference> original;
  return m_item && m_item->getAssetReferenceValue(g_fidOriginalAssetReference, m_setName, &original) && original &&
         original->getAsPack(pack);
}

int CAssetReference::resolveToIAssetAccess_locked(CAppEnv* env, int flags, IAssetAccess** out, int* lowRes) {
  *out = nullptr;
  *lowRes = 0;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CVelmoraSession> session;
  bool originalFirst = false;
  int remote = 0;
  if (checkConsistency(&session)) {
    originalFirst = m_item && CPrefs().getPrefBool(kUseOriginalAssetReferenceKey, 0);
    {
      CuerSilentScope silent;
      if (!session->isRemoteSession(&remote)) remote = 0;
    }
    if (m_levels.empty()) {
      uerNoError(kEmptyReference);
    } else {
      if ((flags & kResolveThroughServer) &&
          (originalFirst || CPrefs().getPrefBool(kPreferServerClientAssetTransferKey, 0))) {
        CInterfacePtr<IPack> pack;
        if (remote) {
          CuerSilentScope silent;
          if (originalFirst ? originalReferencePack(&pack) : getAsPack(&pack)) serverAccess(env, pack, &access);
        }
        flags &= ~kResolveThroughServer;
      }
      if (!access) resolveLocally_locked(env, flags, &access);
    }
  }
  if (!access && (flags & kResolveThroughServer) && !originalFirst && remote) {
    CInterfacePtr<IPack> pack;
    bool served = false;
    {
      CuerSilentScope silent;
      served = getAsPack(&pack) && serverAccess(env, pack, &access);
    }
    if (served) uerResetError();
  }
  if (!access && (flags & kResolveLowResSubstitute) && hiResDefault(env) == 0) {
    CuerSilentScope silent;
    if (getOPIFileOffline_locked(env, kLowResCommand, &access)) *lowRes = 1;
  }
  if (!access) return 0;
  *out = access.detach();
  return 1;
}

int CAssetReference::getOPIFileOffline_locked(CAppEnv* env, const char* command, IAssetAccess** out) {
  *out = nullptr;
  IAssetStoreMgr* const manager = env->assetStoreMgr;
  int active = 0;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IOPIAssetProcessor> processor;
  CInterfacePtr<CAssetReferencePart> part;
  CInterfacePtr<IAssetRef> ref;
  if (!succeeded(manager->isModuleActive(CLSID_OpiConverter, kASMAssetProcessor, &active))) return 0;
  if (!active) return uerNoError(kAssetNotFound);
  const CUTF16Text commandText{CXString(command)};
  return succeeded(manager->getModule(CLSID_OpiConverter, &module)) &&
         queryAccess(module, IID_IOPIAssetProcessor, processor) && getPart(g_nativePlatformAssetStoreID, &part) &&
         part->checkConsistency(nullptr, &ref, nullptr) &&
         succeeded(processor->convertAsset(ref, commandText.get(), 0, out)) && *out;
}

// ---- Getting the asset

void CAssetReference::assetRights(int* transfer, int* canDelete) {
  if (m_item) {
    *transfer = CUserContext::hasPermission(m_item, CXString("$TransferAssets"), kHasPermissionSilent, __FILE__,
                                            __LINE__);
    *canDelete = CUserContext::hasPermission(m_item, CXString("$DeleteAssets"), kHasPermissionSilent, __FILE__,
                                             __LINE__);
  } else if (m_catalog) {
    *transfer = CUserContext::hasPermission(m_catalog, CXString("$TransferAssets"), kHasPermissionSilent, __FILE__,
                                            __LINE__);
    *canDelete = CUserContext::hasPermission(m_catalog, CXString("$DeleteAssets"), kHasPermissionSilent, __FILE__,
                                             __LINE__);
  } else {
    *transfer = updProductIsVelmoraTool();
    *canDelete = 1;
  }
}

int CAssetReference::cachedAccess(int transfer, IAssetAccess** access) {
  if (!m_asset) return 0;
  int fromServer = 0;
  if (!transfer && (!m_asset->isOfType(IID_IRemoteAssetAccess, &fromServer) || fromServer)) return 0;
  return m_asset->checkConsistency(nullptr, access);
}

int CAssetReference::getAsset(int transfer, int interactive, int substitute, CAsset** out) {
  *out = nullptr;
  const int interaction = interactive && updGetProductHasUI() ? kResolveInteractive : 0;
  CInterfacePtr<CVelmoraSession> session;
  if (!checkConsistency(&session)) return 0;
  tGuard guard(m_lock);
  int mayTransfer = 0, canDelete = 1;
  assetRights(&mayTransfer, &canDelete);
  CInterfacePtr<CAppEnv> env;
  if (!session->getAppEnv(m_setName, m_catalogName, 0, 0, nullptr, &env)) return 0;
  const int flags = interaction | (transfer && mayTransfer ? kResolveThroughServer : 0) |
                    (substitute ? kResolveLowResSubstitute : 0);
  CInterfacePtr<IAssetAccess> access;
  if (!cachedAccess(transfer, &access)) {
    int lowRes = 0;
    if (!resolveToIAssetAccess_locked(env, flags, &access, &lowRes)) return 0;
    if (lowRes) {
      substitute = 0;
    } else if (!m_asset && !answers(access, IID_IAssetAccessVersions)) {
      // Versioned assets are resolved at every call, so that a check-in or
      // check-out elsewhere is seen at once.
      if (!CAsset::newObject(this, session, m_ownerItem, access, 1, &m_asset)) return 0;
    }
  }
  if (substitute) {
    CuerSilentScope silent;
    CInterfacePtr<IAssetAccess> converted;
    if (!comFailed(env->assetStoreMgr->convertAsset(access, 0, &converted)) && converted) access = converted;
  }
  if (!mayTransfer && answers(access, IID_IAssetAccessVersions) && !answers(access, IID_IURLAssetAccess)) {
    CXString permission("$TransferAssets");
    return uerNoErrorParam(kTransferRequired, &permission);
  }
  CInterfacePtr<CItem> ownerItem = m_ownerItem;
  guard.unlock();
  return CAsset::newObject(this, session, ownerItem, access, canDelete, out);
}

int CAssetReference::getAsset(int transfer, int interactive, CAsset** asset) {
  return getAsset(transfer, interactive, 0, asset);
}

int CAssetReference::getAsset(int transfer, CAsset** asset) { return getAsset(transfer, updGetProductHasUI(), 0, asset); }

int CAssetReference::supportsVersioning(int mayResolve, int* supported) {
  *supported = 0;
  tGuard guard(m_lock);
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
  if (!checkConsistency(&session) || !session->getAppEnv(m_setName, m_catalogName, 0, 0, nullptr, &env)) return 0;
  if (m_levels.empty()) return uerNoError(kEmptyReference);
  bool decided = false;
  for (CAssetReferencePart* part : m_levels.front()) {
    _GUID storeID = {};
    int supports = 0, depends = 0;
    if (!part->getAssetStorageUID(&storeID) ||
        comFailed(env->assetStoreMgr->moduleSupportsVersioning(storeID, &supports, &depends)) || supports == depends)
      continue;
    *supported = supports;
    decided = true;
    if (supports) break;
  }
  if (decided) return 1;
  CInterfacePtr<CAsset> asset;
  return mayResolve && getAsset(1, &asset) && asset->supportsVersioning(supported);
}

int CAssetReference::supportsVersioning(int* supported) { return supportsVersioning(1, supported); }

// ---- One part alone

int CAssetReferencePart::getAsset(CAsset* host, CAsset** out) {
  *out = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<CAssetReference> owner;
  CInterfacePtr<IAssetAccess> container, access;
  if (!checkConsistency(&session, &ref, &owner) || (host && !host->checkConsistency(nullptr, &container))) return 0;
  if (comFailed(ref->getAccess(updGetProductHasUI(), container, &access)) || !access) {
    CXString location;
    {
      CuerSilentScope silent;
      if (!getDisplayString(&location)) location = CXString();
    }
    return uerNoErrorParam(kAssetNotFound, &location);
  }
  return CAsset::newObject(owner, session, nullptr, access, 1, out);
}
