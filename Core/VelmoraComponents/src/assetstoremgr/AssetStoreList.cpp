// The asset-store module list and its switching-off per asset-handling set
// (AssetStoreList.h), over the landed preference classes.

#include "assetstoremgr/AssetStoreList.h"

#include "CAssetHandlingSet.h"
#include "CAssetHandlingSets.h"
#include "CPreferences.h"
#include "CPrefsGeneralModules.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "common/ComponentCalls.h"
#include "intf_IOptions.h"
#include "intf_IOptionsWrapper.h"

namespace {

// A module list of the set, which adds its switched-off entries to `set`.
// A list that the set cannot give is skipped: its modules stay on.
template <class tModules>
int addInactiveOf(CAssetHandlingSet* handlingSet, int (CAssetHandlingSet::*getter)(tModules**),
                  int (*add)(CPrefsGeneralModules*, bool, CStdSet<_GUID>*), bool defaultOff, CStdSet<_GUID>* set) {
  // Only `add` puts the default-off URL and ZIP stores into the set, so when the storage list is
  // skipped here they stay on as well. A getter that succeeds but leaves the pointer null counts
  // as skipped too; a failing `add` is the one way to get 0.
  CInterfacePtr<tModules> modules;
  return !(handlingSet->*getter)(&modules) || !modules || add(modules, defaultOff, set);
}

}  // namespace

CAssetStoreList::CAssetStoreList() : CModuleList("AssetStoreList") {}

int CAssetStoreList::newObject(IUnknown* host, IOptions* options, CAssetStoreList** list) {
  // newModuleList runs the lambda on the list it has made, so loading is part of making it and a 0
  // from initialize reaches the caller.
  return newModuleList([&](CAssetStoreList* made) { return made->initialize(host, options); }, list);
}

int CAssetStoreList::initialize(IUnknown* host, IOptions* options) {
  CInterfacePtr<IOptionsWrapper> wrapper;
  CXString setName;
  if (!interfaceOf(options, IID_IOptionsWrapper, &wrapper) || !succeeded(wrapper->getAssetHandlingSet(&setName)))
    return 0;
  tInactiveModules inactive;
  // With an empty set name nothing is read and the three sets stay empty, so no module loses a
  // flag, not even the URL and ZIP stores. With a name, a failed read ends here, before any module
  // is loaded.
  if (!setName.isEmpty() && !readInactiveModules(options, setName, &inactive)) return 0;
  // `inactive` is a local handed on as the completion context that completeModuleDesc casts back,
  // so its address must not be kept beyond this call.
  return loadModules(CATID_AssetStoreModule, host, options, &inactive);
}

int CAssetStoreList::readInactiveModules(IOptions* options, const CXString& setName, tInactiveModules* inactive) {
  CInterfacePtr<IOptionsWrapper> wrapper;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetHandlingSets> sets;
  CInterfacePtr<CAssetHandlingSet> set;
  // Each step needs the pointer that the one before it fetched, and the && chain stops at the
  // first failure. A set that cannot be found gives 0, unlike a module list missing from a set
  // that was found. Only the storage list passes true for `defaultOff`.
  return interfaceOf(options, IID_IOptionsWrapper, &wrapper) && succeeded(wrapper->getPreferences(&preferences)) &&
         preferences && preferences->getAssetHandlingSets(&sets) && sets && sets->getSet(setName, &set) && set &&
         addInactiveOf<CPrefsAssetStorages>(set, &CAssetHandlingSet::getAssetStorages, &addInactiveModulesToList, true,
                                            &inactive->assetStores) &&
         addInactiveOf<CPrefsAssetProcessors>(set, &CAssetHandlingSet::getAssetProcessors, &addInactiveModulesToList,
                                              false, &inactive->assetProcessors) &&
         addInactiveOf<CPrefsMetadataBridges>(set, &CAssetHandlingSet::getMetadataBridges, &addInactiveModulesToList,
                                              false, &inactive->metadataBridges);
}

int CAssetStoreList::addInactiveModulesToList(CPrefsGeneralModules* modules, bool defaultOff, CStdSet<_GUID>* set) {
  unsigned count = 0;
  if (!modules->countModules(&count)) return 0;
  bool listsUrlStore = false, listsZipStore = false;
  int added = 1;
  for (unsigned i = 0; i < count && added; ++i) {
    _GUID classID = NULL_GUID;
    // An entry whose ID cannot be read is passed over and does not fail the whole list.
    if (!modules->getIndModuleID(i, &classID)) continue;
    int active = 1;
    // An entry is added only when its state was read and is 0; one whose state cannot be read
    // stays on.
    if (modules->getIndModuleIsActive(i, &active) && !active) added = set->add(classID);
    // Being listed is what counts, whether active or not. An inactive URL store was already added
    // above, and an active one must not be added below.
    listsUrlStore = listsUrlStore || classID == CLSID_UrlStore;
    listsZipStore = listsZipStore || classID == CLSID_ZipStore;
  }
  // With `defaultOff`, a list holding just an active ZIP store yields the URL store alone, and an
  // empty list yields both.
  if (added && defaultOff && !listsUrlStore) added = set->add(CLSID_UrlStore);
  if (added && defaultOff && !listsZipStore) added = set->add(CLSID_ZipStore);
  return added;
}

int CAssetStoreList::completeModuleDesc(void* completionContext, CModuleDesc* desc) {
  const tInactiveModules& inactive = *static_cast<const tInactiveModules*>(completionContext);
  const _GUID& id = desc->classID;
  CInterfacePtr<IUnknown> bridge;
  // The blocks below only clear flags, so a role the module was loaded without is never switched
  // on here.
  if (!interfaceOf(desc->module, IID_IAssetMetadata, &bridge) && desc->activeAsAssetStore &&
      inactive.assetStores.contains(id)) {
    desc->activeAsAssetStore = 0;
  }
  if (desc->activeAsAssetProcessor && inactive.assetProcessors.contains(id)) {
    desc->activeAsAssetProcessor = 0;
    // This is reached only when the processor role was on and has just been cleared. An OPI
    // converter that starts as store 1 and processor 1 and is in the processor set ends with both
    // at 0, even if the storage list has it active.
    if (id == CLSID_OpiConverter || id == CLSID_DcsConverter) desc->activeAsAssetStore = 0;
  }
  if (desc->activeAsMetadataBridge && inactive.metadataBridges.contains(id))
    desc->activeAsMetadataBridge = desc->activeAsAssetStore = 0;
  // The answer is 1 even for a module left without a role, so switching off is not reported as a
  // failure.
  return 1;
}
