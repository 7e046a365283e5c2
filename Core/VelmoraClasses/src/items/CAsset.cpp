// Assets (CAsset.h): creation, opening by location text, the members and
// their lock, the set an asset is served by, and reset.

#include "CAsset.h"

#include <new>

#include "CAppEnv.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "IURLAssetAccess.h"
#include "assetrefs/AssetAccessSupport.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "session/HeldReference.h"
#include "uerErrors.h"

namespace {

// A new access of the set's URL store, pointed at `url`.
int newURLAccess(IAssetStoreMgr* manager, const CXString& url, IAssetAccess** out) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IURLAssetAccess2> urlAccess;
  if (manager->getActiveModule(CLSID_UrlStore, kASMAssetStore, &module) != kcomSuccess ||
      !queryAccess(module, IID_IAssetStore, store) ||
      store->createAssetAccess(IID_IURLAssetAccess, 0, &access) != kcomSuccess || !access ||
      !queryAccess(access, IID_IURLAssetAccess2, urlAccess) || urlAccess->setURL(url) != kcomSuccess)
    return 0;
  *out = access.detach();
  return 1;
}

bool isURL(const CXString& location) {
  return location.startsWith(CXString("ftp://"), kStringCompareExact) ||
         location.startsWith(CXString("http://"), kStringCompareExact);
}

}  // namespace

CAsset::CAsset() : CObjectHeap("Asset") {}

CAsset::~CAsset() { reset(); }

int CAsset::newObject(CObjectHeap* parent, CVelmoraSession* session, CItem* item, IAssetAccess* access, int canDelete,
                      CAsset** out) {
  *out = nullptr;
  CAsset* const asset = new (std::nothrow) CAsset;
  if (!asset) return uerNoError(kOutOfMemory);
  if (!asset->initialize(parent, session, item, access, canDelete)) {
    asset->Release();
    return 0;
  }
  *out = asset;
  return 1;
}

int CAsset::newObject(CObjectHeap* parent, CVelmoraSession* session, const CXString& location, const CXString& setName,
                      int canDelete, CAsset** out) {
  *out = nullptr;
  CAsset* const asset = new (std::nothrow) CAsset;
  if (!asset) return uerNoError(kOutOfMemory);
  if (!asset->initialize(parent, session, location, setName, canDelete)) {
    asset->Release();
    return 0;
  }
  *out = asset;
  return 1;
}

int CAsset::initialize(CObjectHeap* parent, CVelmoraSession* session, CItem* item, IAssetAccess* access,
                       int canDelete) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (session) session->AddRef();
  if (item) item->AddRef();
  if (access) access->AddRef();
  m_session = session;
  m_item = item;
  m_access = access;
  if (parent) {
    m_parentIsChild = dynamic_cast<CAssetReference*>(parent) != nullptr;
    holdReference(parent, m_parentIsChild);
    m_parent = parent;
  }
  m_canDelete = canDelete;
  return 1;
}

int CAsset::initialize(CObjectHeap* parent, CVelmoraSession* session, const CXString& location, const CXString& setName,
                       int canDelete) {
  initialize(parent, session, nullptr, nullptr, canDelete);
  m_assetHandlingSetName = setName;
  CInterfacePtr<CAppEnv> env;
  if (!session || !session->getAppEnv(setName, CXString(), 0, 0, nullptr, &env)) return 0;
  return openLocation(session, env, location, setName);
}

int CAsset::openLocation(CVelmoraSession* session, CAppEnv* env, const CXString& location, const CXString& setName) {
  CInterfacePtr<IAssetAccess> access;
  if (location.startsWith(CXString("<?xml"), kStringCompareExact)) {
    CInterfacePtr<CAssetReference> reference;
    CInterfacePtr<CAsset> resolved;
    if (!CAssetReference::newObject(session, location, setName, &reference) ||
        !reference->getAsset(1, 0, 0, &resolved) || !resolved->checkConsistency(nullptr, &access))
      return 0;
  } else if (isURL(location)) {
    if (!newURLAccess(env->assetStoreMgr, location, &access)) return 0;
  } else {
    osFileSpec path;
    static_cast<CXString&>(path) = location;
    if (!succeeded(env->assetStoreMgr->createNativeFileAssetAccess(&path, &access)) || !access) return 0;
  }
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  m_access = access.detach();
  return 1;
}

int CAsset::browseForAsset(CVelmoraSession* session, const CXString& setName, unsigned int flags,
                           const CXString& prompt, CAsset** out) {
  *out = nullptr;
  CInterfacePtr<CAppEnv> env;
  if (!session->getAppEnv(setName, CXString(), 0, 0, nullptr, &env)) return 0;
  const CUTF16Text promptText(prompt);
  CInterfacePtr<IAssetAccess> access;
  if (!succeeded(env->assetStoreMgr->browseForAsset(flags, prompt.isEmpty() ? nullptr : promptText.get(), &access)))
    return 0;
  return newObject(session, session, nullptr, access, 1, out);
}

int CAsset::getTempFolder(CVelmoraSession* session, CAsset** out) {
  *out = nullptr;
  CInterfacePtr<CVelmoraSession> local;
  CInterfacePtr<CAppEnv> env;
  osFileSpec folder;
  CInterfacePtr<IAssetAccess> access;
  if (!CVelmoraSession::getLocalVelmoraSession(&local) ||
      !local->getAppEnv(CXString(), CXString(), 0, 0, nullptr, &env) || !ospGetTempDir(0, &folder) ||
      !succeeded(env->assetStoreMgr->createNativeFileAssetAccess(&folder, &access)))
    return 0;
  return newObject(session, session, nullptr, access, 0, out);
}

int CAsset::close() {
  reset();
  return 1;
}

void CAsset::reset() {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  CVelmoraSession* const session = m_session;
  CItem* const item = m_item;
  IAssetAccess* const access = m_access;
  IAssetAccess* const previewAccess = m_previewAccess;
  CObjectHeap* const parent = m_parent;
  m_session = nullptr;
  m_item = nullptr;
  m_access = nullptr;
  m_previewAccess = nullptr;
  m_parent = nullptr;
  if (session) session->Release();
  if (item) item->Release();
  if (access) access->Release();
  if (previewAccess) previewAccess->Release();
  if (parent) releaseReference(parent, m_parentIsChild);
}

int CAsset::checkConsistency(CVelmoraSession** session, IAssetAccess** access) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if ((session && !m_session) || (access && !m_access)) return uerNoError(kMissingMember);
  handOutMember(m_session, session);
  handOutMember(m_access, access);
  return 1;
}

int CAsset::getVelmoraSession(CVelmoraSession** out) { return checkConsistency(out, nullptr); }

int CAsset::getParent(CObjectHeap** out) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  *out = nullptr;
  handOutMember(m_parent, out);
  return 1;
}

int CAsset::getAppEnv(CAppEnv** out) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return getAppEnv_locked(out);
}

int CAsset::getAppEnv_locked(CAppEnv** out) {
  *out = nullptr;
  if (!m_session) return uerNoError(kMissingMember);
  if (!m_assetHandlingSetName.isEmpty())
    return m_session->getAppEnv(m_assetHandlingSetName, CXString(), 0, 0, nullptr, out);
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  if (m_item && m_item->getParent(&collection) && collection && collection->getCatalog(&catalog) && catalog)
    return m_session->getAppEnv(CXString(), catalog, 0, 0, &m_assetHandlingSetName, out);
  return m_session->getAppEnv(CXString(), CXString(), 0, 0, &m_assetHandlingSetName, out);
}

int CAsset::newDerived(IAssetAccess* access, int canDelete, CAsset** out) {
  CInterfacePtr<CVelmoraSession> session;
  if (!checkConsistency(&session, nullptr)) return 0;
  return newObject(this, session, nullptr, access, canDelete, out);
}

int CAsset::newDerived(IAssetAccess* access, CAsset** out) {
  int canDelete = 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    canDelete = m_canDelete;
  }
  return newDerived(access, canDelete, out);
}
