// Loading an asset action and the two runs over it (CActionManager.h): all
// records are gathered, with their assets opened when the first processor
// needs them, before any module runs.

#include "CActionManager.h"

#include <initializer_list>

#include "CAssetAccessCollections.h"
#include "CAssetActions.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CPackOwner.h"
#include "CPreferences.h"
#include "CUserContext.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetProcessor.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"
#include "updProductInfo.h"
#include "upkPack.h"
#include "xmlPackXML.h"

namespace {

// A record's file format is not among the action's.
constexpr int kFormatNotInAction = 50102;
// The usage an asset action logs on its records.
constexpr tAssetUsage kAssetUsageActionRun = 4;
// The set list of the asset actions, whose permission a run needs.
constexpr unsigned kAssetActionSets = "AASt"_4cc;

// What the file format filter does with a record that does not match.
enum tFormatMismatch : int { kMismatchFails = 0, kMismatchLeftOut = 1, kMismatchBesidePackage = 3 };

// Puts the thread's errors to silent for the life of the scope when `on`.
class CSilentWhen {
 public:
  explicit CSilentWhen(int on) : m_on(on), m_previous(on ? uerSetMode(kuerModeSilent) : 0) {}
  ~CSilentWhen() {
    if (m_on) uerSetMode(m_previous);
  }
  CSilentWhen(const CSilentWhen&) = delete;
  CSilentWhen& operator=(const CSilentWhen&) = delete;

 private:
  const int m_on;
  const int m_previous;
};

// The action's name without the marker; `marked` says whether it had one.
CXString setNameOf(const CXString& actionName, int* marked) {
  const CXString marker(kActionNameCatalogingMarker);
  *marked = actionName.endsWith(marker, kStringCompareExact);
  return *marked ? actionName.substring(0, actionName.length() - marker.length()) : actionName;
}

}  // namespace

CActionManager::CActionManager() : hasUI(updGetProductHasUI()) {}

CActionManager::~CActionManager() {
  // A run that stopped between stages leaves no folder of its own behind.
  CXString path;
  CuerSilentScope silent;
  while (!temporaryFolders.isEmpty() && temporaryFolders.getFirstAndRemove(&path)) ofiDeleteFolder(path);
}

// ---- Loading

int CActionManager::Init(CMultiItemCollection* multi, CItemCollection* items, const CXString* actionName,
                         CXString* assetHandlingSetOut) {
  multiCollection = multi;
  itemCollection = items;
  assetHandlingSetName = CXString();
  if (assetHandlingSetOut) *assetHandlingSetOut = CXString();
  if (multi ? !multi->getVelmoraSession(&session) : !items || !items->getVelmoraSession(&session)) return 0;
  if (!session->getAppEnv(CXString(), CXString(), 0, 0, &assetHandlingSetName, &appEnv)) return 0;
  if (!actionName) {
    for (CStdVector<tLevelActionData>* stage : {&processors, &packers, &savers}) {
      tLevelActionData level;
      level.moduleID = CLSID_ANY_MODULE;
      level.showUI = hasUI;
      if (!stage->add(level)) return 0;
    }
    return 1;
  }
  const CXString name = setNameOf(*actionName, &catalogingMarker);
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetActions> actions;
  CInterfacePtr<CAssetAction> action;
  if (!session->getPreferences(&preferences) || !preferences->getAssetActions(&actions) ||
      !actions->getSet(name, &action))
    return 0;
  int ownSet = 0;
  if (!action->getAssetHandlingSet(&ownSet, &assetHandlingSetName)) return 0;
  if (ownSet) {
    CXString resolved;
    if (!session->getAppEnv(assetHandlingSetName, CXString(), 0, 0, &resolved, &actionAppEnv)) return 0;
    appEnv = actionAppEnv;
    if (assetHandlingSetOut) *assetHandlingSetOut = assetHandlingSetName;
  }
  if (!action->getOnError(&continueOnError) || !action->getUseFileFormatFilter(&useFileFormatFilter)) return 0;
  if (useFileFormatFilter) {
    CAssetAction::tFileFormatErrorMode mode = CAssetAction::kFileFormatErrorDefault;
    if (!action->getFileFormatFilters(&fileFormatFilters) || !action->getFileFormatErrorMode(&mode)) return 0;
    fileFormatErrorMode = int(mode);
  }
  return loadLevels(action, kAssetActionProcessor, &processors) && loadLevels(action, kAssetActionPacker, &packers) &&
         loadLevels(action, kAssetActionSaver, &savers) && !savers.isEmpty();
}

int CActionManager::loadLevels(CAssetAction* action, tAssetActionModule kind, CStdVector<tLevelActionData>* levels) {
  unsigned count = 0;
  if (!action->getCountModules(kind, &count)) return 0;
  for (unsigned index = 0; index < count; ++index) {
    tLevelActionData level;
    if (!loadLevel(action, kind, index, &level) || !levels->add(level)) return 0;
  }
  return 1;
}

int CActionManager::loadLevel(CAssetAction* action, tAssetActionModule kind, unsigned index, tLevelActionData* level) {
  int show = 1;
  CInterfacePtr<IPack> parameters;
  if (!action->getIndModuleID(kind, index, &level->moduleID) || !action->getIndModuleShowUI(kind, index, &show))
    return 0;
  level->showUI = show && hasUI;
  // A module entry without 'Conf' has no parameters.
  {
    CuerSilentScope silent;
    if (!action->getIndModuleParameters(kind, index, &parameters)) parameters = nullptr;
  }
  if (parameters && !(level->moduleID == CLSID_ANY_MODULE) &&
      comFailed(parameters->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&level->parameters))))
    return 0;
  if (kind == kAssetActionProcessor || level->moduleID == CLSID_ANY_MODULE) return 1;
  // Packers and the saver must be there now; processors may come from each
  // record's own catalog environment.
  CInterfacePtr<IPlugInModule> module;
  const tASMModuleType type = kind == kAssetActionPacker ? kASMAssetProcessor : kASMAssetStore;
  return appEnv->assetStoreMgr && !comFailed(appEnv->assetStoreMgr->getActiveModule(level->moduleID, type, &module)) &&
         module;
}

// ---- The questions of a run

void CActionManager::setCanceled(int* flag) {
  if (flag) *flag = 1;
  canceled = 1;
}

int CActionManager::needsToResolveAssetAccess() {
  tLevelActionData first;
  if (processors.isEmpty() || !processors.get(0, &first)) return 1;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetProcessor> processor;
  int needs = 1;
  CuerSilentScope silent;
  if (!appEnv || !appEnv->assetStoreMgr || comFailed(appEnv->assetStoreMgr->getModule(first.moduleID, &module)) ||
      !module || comFailed(module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor))) ||
      comFailed(processor->needsAssetAccess(&needs)))
    return 1;
  return needs != 0;
}

int CActionManager::itemMatchesFormatList(CItem* item) {
  if (!useFileFormatFilter) return 1;
  int has = 0;
  CXString format;
  CuerSilentScope silent;
  return item->hasValue(g_fidFormatIdentifier, &has) && has && item->getStringValue(g_fidFormatIdentifier, &format) &&
         fileFormatFilters.contains(format);
}

// ---- Gathering

int CActionManager::gatherInputs(CMultiItemCollection* records, const CStdVector<tItemIdentifier>& identifiers,
                                 const CXString& setName, CStdVector<tSingleAssetData>* inputs) {
  const int resolve = needsToResolveAssetAccess();
  CStdSet<int> permittedCatalogs;
  for (unsigned index = 0; index < identifiers.size(); ++index) {
    tItemIdentifier identifier = {};
    if (!identifiers.get(index, &identifier)) return 0;
    if (!gatherInput(records, identifier, setName, resolve, &permittedCatalogs, inputs) && !continueOnError) return 0;
  }
  return 1;
}

int CActionManager::gatherInput(CMultiItemCollection* records, const tItemIdentifier& identifier,
                                const CXString& setName, int resolve, CStdSet<int>* permittedCatalogs,
                                CStdVector<tSingleAssetData>* inputs) {
  tSingleAssetData input;
  if (!records->getItemByID(identifier.catalogID, identifier.recordID, &input.item)) return 0;
  if (!permittedCatalogs->contains(identifier.catalogID)) {
    CInterfacePtr<CItemCollection> parent;
    CInterfacePtr<CCatalog> catalog;
    if (!input.item->getParent(&parent) || !parent->getCatalog(&catalog) ||
        !CUserContext::canAccessSet(catalog, kAssetActionSets, setName, kHasPermissionRecord, __FILE__, __LINE__) ||
        !permittedCatalogs->add(identifier.catalogID))
      return 0;
  }
  input.matchesFormatFilter = itemMatchesFormatList(input.item);
  const bool leftOut = !input.matchesFormatFilter && fileFormatErrorMode == kMismatchLeftOut;
  if (!input.matchesFormatFilter && fileFormatErrorMode == kMismatchFails) return uerNoError(kFormatNotInAction);
  if (resolve) {
    CInterfacePtr<CAssetReference> reference;
    if (!input.item->getAssetReferenceValue(g_fidAssetReference, &reference) ||
        !reference->getAsset(1, 1, 1, &input.asset))
      return 0;
  }
  return leftOut || inputs->add(input);
}

// ---- The runs

int CActionManager::doAssetAction(CMultiItemCollection* records, const CXString& actionName, CAsset* target,
                                  CAssetCollection** result) {
  if (result) *result = nullptr;
  if (!records) return uerNoError(kBadArgument);
  CActionManager manager;
  CXString ownSetName;
  if (!manager.Init(records, nullptr, &actionName, &ownSetName)) return 0;
  int marked = 0;
  const CXString setName = setNameOf(actionName, &marked);
  CStdSet<int> catalogIDs;
  unsigned count = 0;
  CStdVector<tItemIdentifier> identifiers;
  if (!records->getCatalogIDs(&catalogIDs) || !records->countItems(&count, nullptr) ||
      !records->getItemIdentifiers(0, count, &identifiers))
    return 0;
  CInterfacePtr<IAssetAccessCollection2> output;
  {
    CSilentWhen silent(manager.continueOnError);
    CStdVector<tSingleAssetData> inputs;
    CXString targetPath;
    if (!manager.gatherInputs(records, identifiers, setName, &inputs) ||
        (target && !target->getFilePath(&targetPath)) || (result && !CAssetCollection2::newObject(&output)) ||
        !manager.runStages(inputs, manager.actionAppEnv, target ? &targetPath : nullptr, output))
      return 0;
  }
  if (manager.canceled) return uerNoError(kUserCancelled);
  if (result) {
    CInterfacePtr<IAssetAccessCollection> saved;
    CInterfacePtr<CIAssetAccessCollectionAssetCollection> collection;
    if (comFailed(output->QueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&saved))) ||
        !CIAssetAccessCollectionAssetCollection::newObject(manager.session, ownSetName, saved, &collection))
      return 0;
    *result = collection;
    (*result)->AddRef();
  }
  CUtils::logUsageForItems(records, identifiers, kAssetUsageActionRun, &actionName);
  return 1;
}

int CActionManager::convertAsset(CAppEnv* appEnv, CItem* item, CAsset* target, const CXString& parameters,
                                 CAsset** result) {
  if (!result || !appEnv || !item || !target) return uerNoError(kBadArgument);
  *result = nullptr;
  unsigned char** utf8 = nullptr;
  if (!parameters.getAsUTF8(&utf8)) return 0;
  CPackOwner pack;
  const int read = xmlBufferToPack(reinterpret_cast<const char*>(*utf8), int(ommGetHdlSize(utf8) - 1), &pack.pack);
  ommDisposeHdl(utf8);
  if (!read) return uerNoError(kBadArgument);
  CXString actionName;
  CXString path;
  if (!upkRecGetCXString(pack.pack, "ANam"_4cc, &actionName) ||
      !upkRecGetCXString(pack.pack, "Path"_4cc, &path))
    return 0;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> parent;
  CXString setName;
  CInterfacePtr<CAsset> source;
  unsigned char hasVersion = 0;
  int32 version = 0;
  if (!item->getVelmoraSession(&session) || !item->getParent(&parent) || !appEnv->getAssetHandlingSet(&setName) ||
      !CAsset::newObject(session, session, path, setName, 0, &source) ||
      !upkRecHasKey(pack.pack, "AVer"_4cc, &hasVersion) ||
      (hasVersion && (!upkRecGetLong(pack.pack, "AVer"_4cc, &version) || !source->useVersion(unsigned(version), nullptr))))
    return 0;
  CXString targetPath;
  CActionManager manager;
  if (!target->getFilePath(&targetPath) || !manager.Init(nullptr, parent, &actionName, nullptr)) return 0;
  tSingleAssetData input;
  input.asset = source;
  input.item = item;
  CStdVector<tSingleAssetData> inputs;
  CInterfacePtr<IAssetAccessCollection2> output;
  CInterfacePtr<IAssetAccess> first;
  if (!inputs.add(input) || !CAssetCollection2::newObject(&output) ||
      !manager.runStages(inputs, appEnv, &targetPath, output) || comFailed(output->get(0, &first)))
    return 0;
  return CAsset::newObject(session, session, nullptr, first, 1, result);
}

int CActionManager::runStages(const CStdVector<tSingleAssetData>& inputs, CAppEnv* processorEnv, CXString* targetPath,
                              IAssetAccessCollection2* output) {
  CStdVector<tSingleAssetData> processed;
  CStdVector<tSingleAssetData> packed;
  int stageCanceled = 0;
  if (!applyProcessors(processorEnv, inputs, nullptr, &processed, &stageCanceled) || stageCanceled) return 0;
  if (!applyPackagers(processed, &packed)) {
    deleteAssetsAndContainer(processed);
    return 0;
  }
  const int saved = applySavers(packed, output, targetPath && targetPath->length() ? targetPath : nullptr);
  // The packages went with the saver's inputs; what they were made of goes
  // last.
  if (!packers.isEmpty()) deleteAssetsAndContainer(processed);
  return saved;
}
