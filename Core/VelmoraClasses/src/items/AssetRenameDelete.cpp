// Assets (CAsset.h): renaming an asset together with its side-cars, and
// deleting it with its side-cars and its OPI companion, which brings its
// item up to date when the newest of several versions goes.

#include <pthread.h>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CCthLockGuard.h"
#include "CCthThread.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IAssetStore.h"
#include "assetrefs/AssetAccessSupport.h"
#include "items/CUpdateAssetThread.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// Names that the stores and the catalog's text fields cannot carry.
bool isValidName(const CXString& name) {
  return !name.isEmpty() && name.indexOf('\t') < 0 && name.indexOf('\r') < 0 && name.indexOf('\n') < 0;
}

int refuseName(const CXString& name) {
  CXString parameter(name);
  return uerNoErrorParam(kNotAllowed, &parameter);
}

// The version in use and whether it is the newest of several.
struct tVersionState {
  u32 inUse = 0;
  bool newestOfSeveral = false;
};

tVersionState versionStateOf(IAssetAccess* access) {
  tVersionState state;
  CInterfacePtr<IAssetAccessVersions> versions;
  if (!queryAccess(access, IID_IAssetAccessVersions, versions)) return state;
  if (!succeeded(versions->getVersion(&state.inUse))) state.inUse = 0;
  u32 count = 0;
  u32 last = 0;
  state.newestOfSeveral = succeeded(versions->countVersions(&count)) && count >= 2 &&
                          succeeded(versions->getIndVersion(count - 1, &last)) && last == state.inUse;
  return state;
}

// A name without its extension: everything before the last dot, the whole
// name when it has none (or only a leading one).
CXString stemOf(const CXString& name) {
  const int32 dot = name.lastIndexOf('.');
  return dot > 0 ? name.substring(0, u32(dot)) : name;
}

// The side-car's name for the asset renamed from `oldName` to `newName`: a
// side-car that holds the whole old name ("photo.tif.xmp") gets the new one
// there; one named for the old name's stem ("photo.xmp", as the XMP bridge
// names them) gets the new stem. False for a side-car named otherwise.
bool renamedSideCar(const CXString& oldName, const CXString& newName, CXString* name) {
  if (name->indexOf(oldName) >= 0) {
    name->replaceAllSubstrings(oldName, newName);
    return true;
  }
  const CXString oldStem = stemOf(oldName);
  if (oldStem == oldName || !name->startsWith(oldStem + ".", kStringCompareExact)) return false;
  *name = stemOf(newName) + name->substring(oldStem.length(), name->length());
  return true;
}

}  // namespace

int CAsset::rename(const CXString& newName, int makeUnique) {
  if (!isValidName(newName)) return refuseName(newName);
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!m_session || !m_access) return uerNoError(kMissingMember);
  CInterfacePtr<CAppEnv> env;
  CXString oldName;
  if (!getAppEnv_locked(&env) || !CAssetHelper::getOriginalName(m_access, &oldName)) return 0;
  if (newName == oldName) return 1;
  CInterfacePtr<IAssetAccess4> renamer;
  if (!queryAccess(m_access, IID_IAssetAccess4, renamer)) return refuseName(newName);
  CStdPtrVector<IAssetAccess*> sideCars;
  if (!CAssetHelper::getAllSideCars(env, m_access, &sideCars)) return 0;
  const CUTF16Text name(newName);
  if (!succeeded(renamer->rename(name.get(), makeUnique))) return 0;
  if (sideCars.size() > 0) renameSideCars(sideCars, oldName);
  return 1;
}

// The store may have chosen another name than the one asked for: the
// side-cars follow the name the asset really has.
void CAsset::renameSideCars(const CStdPtrVector<IAssetAccess*>& sideCars, const CXString& oldName) {
  CuerSilentScope silent;
  CXString givenName;
  if (!CAssetHelper::getOriginalName(m_access, &givenName)) return;
  for (unsigned index = 0; index < sideCars.size(); ++index) {
    CInterfacePtr<IAssetAccess> sideCar;
    CInterfacePtr<IAssetAccess4> renamer;
    CXString name;
    if (!sideCars.get(index, &sideCar) || !queryAccess(sideCar, IID_IAssetAccess4, renamer) ||
        !CAssetHelper::getOriginalName(sideCar, &name) || !renamedSideCar(oldName, givenName, &name))
      continue;
    const CUTF16Text text(name);
    renamer->rename(text.get(), 0);
  }
}

int CAsset::deleteAsset() {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CItem> item;
  CXString setName;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!m_canDelete) return uerNoError(kNotGranted);
    item = m_item;
  }
  if (!checkConsistency(&session, &access)) return 0;
  const tVersionState versions = versionStateOf(access);
  CInterfacePtr<CAppEnv> env;
  if (!getAppEnv(&env) || !CAssetHelper::deleteSideCars(env, access, versions.inUse) ||
      !deleteOpiCompanion(env, access, versions.inUse) || !succeeded(access->deleteAsset()))
    return 0;
  if (!versions.newestOfSeveral || !item) return 1;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    setName = m_assetHandlingSetName;
  }
  int remote = 1;
  if (pthread_equal(pthread_self(), cthGetMainThreadID()) && session->isRemoteSession(&remote) && !remote &&
      CUpdateAssetThread::startFor(item, setName))
    return 1;
  CUpdateAssetThread::updateItem(item, setName);
  return 1;
}

// The low-resolution companion, else the high-resolution one, that the OPI
// processor gives; none is no failure.
int CAsset::deleteOpiCompanion(CAppEnv* env, IAssetAccess* access, unsigned version) {
  CInterfacePtr<IAssetAccess> companion;
  if (!CAssetHelper::getSideCarAsset(env, CLSID_OpiConverter, access, nullptr, "GetLowRes", 0, version, &companion,
                                     nullptr) &&
      !CAssetHelper::getSideCarAsset(env, CLSID_OpiConverter, access, nullptr, "GetHiRes", 0, version, &companion,
                                     nullptr))
    return 1;
  return succeeded(companion->deleteAsset());
}
