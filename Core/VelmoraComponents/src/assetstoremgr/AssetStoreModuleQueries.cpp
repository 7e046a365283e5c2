// The asset-store manager's module lists made on first use, the module
// queries on them, and the versioning table of the known stores
// (AssetStoreMgr.h).

#include "CCthLockGuard.h"
#include "CXString.h"
#include "IAssetStore.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "common/ComponentCalls.h"

namespace {

// Answers which plug-in modules there are and in which roles they are active, from two lists that
// are built when they are first asked for. getAssetStoreList and getFilterFormatList build them
// under m_moduleLock and hand out a counted reference, so the lookups that follow run without that
// lock. A lookup fills a CModuleDesc, whose module reference can then be passed on to the caller.
// moduleSupportsVersioning stands apart: it reads only the fixed table made of these rows.
struct tVersioningSupport {
  const _GUID* classID;
  int first;
  int second;
};

// Callers take the first flag as the store's answer when the two differ
// and ask the asset itself when they are equal.
constexpr tVersioningSupport g_assetStoreVersioningSupportCache[] = {
    {&CLSID_Vault_Store, 1, 0},    {&CLSID_MacFileStore, 0, 1}, {&CLSID_MultiPlatformFileStore, 0, 1},
    {&CLSID_PosixFileStore, 0, 1}, {&CLSID_UrlStore, 1, 1},     {&CLSID_WindowsFileStore, 0, 1},
    {&CLSID_ZipStore, 0, 1},
};

// Puts the class ID as text into the error. assetStoreModuleDesc returns this result as its own
// failure, so it has to be 0.
int raiseWithClassID(int number, const _GUID& classID) {
  CXString text(classID);
  return uerNoErrorParam(number, &text);
}

int raiseNotActive(const CModuleDesc& desc) {
  CXString name;
  desc.getModuleNameOrClassID(&name);
  return uerNoErrorParam(kgdbErrModuleNotActive, &name);
}

}  // namespace

int CAssetStoreFilterMgr::getAssetStoreList(CAssetStoreList** list) {
  CCthLockGuard guard(m_moduleLock);
  if (!guard.locked()) return 0;
  // The result of newObject is not looked at: a member that is still null is the sign of failure,
  // and the next call then tries to build the list again. The lock keeps two threads from building
  // it twice.
  if (!m_assetStoreList) CAssetStoreList::newObject(&m_xIAssetStoreMgr, m_assetStoreMgrOptions, &m_assetStoreList);
  if (!m_assetStoreList) return 0;
  m_assetStoreList->AddRef();
  *list = m_assetStoreList;
  return 1;
}

int CAssetStoreFilterMgr::getFilterFormatList(bool loadFormats, CFilterFormatList** list) {
  CCthLockGuard guard(m_moduleLock);
  if (!guard.locked()) return 0;
  if (!m_filterFormatList) CFilterFormatList::newObject(&m_xIAssetStoreMgr, m_filterMgrOptions, &m_filterFormatList);
  if (!m_filterFormatList) return 0;
  // Saved lists that cannot be opened leave the list built from the
  // filters, which every later request would use anyway.
  if (loadFormats) m_filterFormatList->loadFormats(m_filterMgrOptions, m_fullInitialization != 0, &m_xIFilterMgr);
  m_filterFormatList->AddRef();
  *list = m_filterFormatList;
  return 1;
}

int CAssetStoreFilterMgr::moduleList(bool filterList, CInterfacePtr<CModuleList>& list) {
  if (filterList) {
    CInterfacePtr<CFilterFormatList> filters;
    // Asks without the saved formats, so that counting or looking up modules never sets off their
    // loading.
    if (!getFilterFormatList(false, &filters)) return 0;
    list = filters;
  } else {
    CInterfacePtr<CAssetStoreList> assetStores;
    if (!getAssetStoreList(&assetStores)) return 0;
    list = assetStores;
  }
  return 1;
}

tResultCode CAssetStoreFilterMgr::countModules(bool filterList, unsigned int* count) {
  CInterfacePtr<CModuleList> list;
  if (!moduleList(filterList, list)) return kcomFailure;
  *count = list->count();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::getIndModuleClassID(bool filterList, unsigned int index, _GUID* classID) {
  CInterfacePtr<CModuleList> list;
  CModuleDesc desc;
  if (!moduleList(filterList, list) || !list->getIndModuleDesc(index, &desc)) return kcomFailure;
  *classID = desc.classID;
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::getModule(bool filterList, const _GUID& classID, IPlugInModule** module) {
  CInterfacePtr<CModuleList> list;
  CModuleDesc desc;
  // An entry whose module is not loaded counts as not found. Which error is raised depends on the
  // list that was searched.
  if (!moduleList(filterList, list) || !list->getModuleDesc(classID, &desc) || !desc.module) {
    raiseWithClassID(filterList ? kgdbErrFilterNotLoaded : kgdbErrNoCandidate, classID);
    return kcomFailure;
  }
  *module = desc.module.detach();
  return kcomSuccess;
}

int CAssetStoreFilterMgr::assetStoreModuleDesc(const _GUID& classID, CModuleDesc* desc) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list) || !list->getModuleDesc(classID, desc))
    return raiseWithClassID(kgdbErrNoCandidate, classID);
  return 1;
}

tResultCode CAssetStoreFilterMgr::isModuleActive(const _GUID& classID, tASMModuleType type, bool reportInactive,
                                                 int* active) {
  CModuleDesc desc;
  if (!assetStoreModuleDesc(classID, &desc)) return kcomFailure;
  // A type outside the three cases fails before the caller's value is written. An inactive module
  // is different: the 0 is stored first, and only then does reportInactive turn the answer into an
  // error.
  int flag = 0;
  switch (type) {
    case kASMAssetStore:
      flag = desc.activeAsAssetStore;
      break;
    case kASMAssetProcessor:
      flag = desc.activeAsAssetProcessor;
      break;
    case kASMMetadataBridge:
      flag = desc.activeAsMetadataBridge;
      break;
    default:
      uerNoError(kgdbErrInvalidArgument);
      return kcomFailure;
  }
  *active = flag;
  if (reportInactive && !flag) {
    raiseNotActive(desc);
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::getActiveModule(const _GUID& classID, tASMModuleType type, IPlugInModule** module) {
  int active = 0;
  // With reportInactive set, an inactive module comes back as a failure, so getModule is reached
  // only for an active one. The module is looked up a second time there, always in the asset-store
  // list.
  const tResultCode checked = isModuleActive(classID, type, true, &active);
  return comFailed(checked) ? checked : getModule(false, classID, module);
}

tResultCode CAssetStoreFilterMgr::findActiveAssetStoreModule(const _GUID& classID, IPlugInModule** module) {
  CModuleDesc desc;
  // Needs one lookup only, since the same entry holds both the flag and the module; detach hands
  // its reference to the caller.
  if (!assetStoreModuleDesc(classID, &desc)) return kcomFailure;
  if (!desc.activeAsAssetStore) {
    raiseNotActive(desc);
    return kcomFailure;
  }
  *module = desc.module.detach();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::setModuleActive(const _GUID&, tASMModuleType, int) { return kcomFailure; }

tResultCode CAssetStoreFilterMgr::moduleSupportsVersioning(const _GUID& classID, int* first, int* second) {
  // A store missing from the table keeps 1 and 1, equal flags that send the caller to the asset
  // itself. CLSID_PosixFileStore gives 0 and 1, which differ, so the first flag, 0, is its answer.
  int answers[2] = {1, 1};
  for (const tVersioningSupport& row : g_assetStoreVersioningSupportCache) {
    if (*row.classID == classID) {
      answers[0] = row.first;
      answers[1] = row.second;
    }
  }
  // Either pointer may be null when the caller wants only one flag.
  if (first) *first = answers[0];
  if (second) *second = answers[1];
  return kcomSuccess;
}
