// The catalog asset action (CActionCataloger.h).

#include "CActionCataloger.h"

#include <new>

#include "CAsset.h"
#include "CAssetAccessCollections.h"
#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "ModuleIdentity.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// What the parameters pack says.
struct tActionParameters {
  CXString catalogName;
  int useSourceCatalogs = 0;
  CXString assetHandlingSet;
  CXString permissionTemplate;
};

// Runs `read` on `key` when the pack holds it: an absent key keeps its
// default.
template <class Read>
int readOptional(IPack* pack, unsigned key, Read read) {
  int has = 0;
  return !comFailed(pack->hasKey(key, &has)) && (!has || !comFailed(read(key)));
}

int readParameters(IPack* pack, tActionParameters* out) {
  return !comFailed(pack->getString("CatN"_4cc, &out->catalogName)) &&
         readOptional(pack, "UATC"_4cc, [&](unsigned key) { return pack->getBool(key, &out->useSourceCatalogs); }) &&
         readOptional(pack, "AHSt"_4cc, [&](unsigned key) { return pack->getString(key, &out->assetHandlingSet); }) &&
         readOptional(pack, "PmTp"_4cc, [&](unsigned key) { return pack->getString(key, &out->permissionTemplate); });
}

// The parameters as a pack that holds 'CatN'; error 28 otherwise.
int packOfParameters(IPackSDK* parameters, CInterfacePtr<IPack>& pack) {
  int has = 0;
  if (!parameters || comFailed(parameters->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack))) ||
      comFailed(pack->hasKey("CatN"_4cc, &has)) || !has) {
    return uerNoError(kNotAllowed);
  }
  return 1;
}

// Whether `source` was read from the catalog `target`; a step that fails
// counts as another catalog.
int isOfCatalog(CItem* source, CCatalog* target) {
  CuerSilentScope silent;
  CInterfacePtr<CItemCollection> parent;
  CInterfacePtr<CCatalog> catalog;
  return source && source->getParent(&parent) && parent->getCatalog(&catalog) && catalog->equals(target);
}

int newRunID(_GUID* run) {
  COrvanCOM* const framework = comGetFramework();
  return framework && !comFailed(framework->CoCreateGuid(run));
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CActionCataloger, COrvanTarget)
ORVAN_INTERFACE_PART(CActionCataloger, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CActionCataloger, IID_IAssetAction, IAssetAction)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CActionCataloger, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CActionCataloger, IAssetAction)

CActionCataloger::CActionCataloger() { increaseModuleUsage(__FILE__, __LINE__); }

CActionCataloger::~CActionCataloger() { decreaseModuleUsage(__FILE__, __LINE__); }

void CActionCataloger::OnFinalRelease() {
  m_multiCollection = nullptr;
  m_itemCollection = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CActionCataloger::newObject(CMultiItemCollection* multi, CItemCollection* items, const _GUID& iid, void** out) {
  *out = nullptr;
  CActionCataloger* const made = new (std::nothrow) CActionCataloger();
  if (!made) return uerNoError(kOutOfMemory);
  const int handed = made->initialize(multi, items) && !comFailed(made->ExternalQueryInterface(iid, out));
  made->ExternalRelease();
  return handed;
}

int CActionCataloger::initialize(CMultiItemCollection* multi, CItemCollection* items) {
  if (!multi && !items) return 0;
  m_multiCollection = multi;
  m_itemCollection = items;
  return 1;
}

tResultCode CActionCataloger::doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int,
                                            IAssetAccessCollection2*) {
  // Error 25 comes first and stays the thread's: the 28 after it is not
  // recorded over it.
  const int hasCollection = m_multiCollection || m_itemCollection || uerNoError(kNoCollection);
  CInterfacePtr<IPack> pack;
  if (!hasCollection) uerNoError(kNotAllowed);
  if (!hasCollection || !packOfParameters(parameters, pack)) return kcomFailure;
  tActionParameters read;
  CInterfacePtr<IAssetAccessRecordItemMap> map;
  unsigned count = 0;
  if (!readParameters(pack, &read) || !assets ||
      comFailed(assets->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&map))) ||
      comFailed(map->getCount(&count))) {
    return kcomFailure;
  }
  if (count == 0) return kcomSuccess;
  return comResultOf(
      read.useSourceCatalogs
          ? catalogEachIntoItsSourceCatalog(map, count, read.assetHandlingSet, read.permissionTemplate)
          : catalogEachIntoNamedCatalog(map, count, read.catalogName, read.assetHandlingSet, read.permissionTemplate));
}

int CActionCataloger::catalogEachIntoNamedCatalog(IAssetAccessRecordItemMap* map, unsigned count,
                                                  const CXString& catalogName, const CXString& assetHandlingSet,
                                                  const CXString& permissionTemplate) {
  CInterfacePtr<CItemCollection> target;
  if (!getItemCollectionByCatalogName(catalogName, &target)) return 0;
  for (unsigned index = 0; index < count; ++index) {
    if (!catalogIndAssetFromCollection(map, index, target, assetHandlingSet, permissionTemplate)) return 0;
  }
  return 1;
}

int CActionCataloger::catalogEachIntoItsSourceCatalog(IAssetAccessRecordItemMap* map, unsigned count,
                                                      const CXString& assetHandlingSet,
                                                      const CXString& permissionTemplate) {
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<CItem> source;
    if (comFailed(map->get(index, &access, &source))) return 0;
    if (!source) continue;
    CInterfacePtr<CItemCollection> parent;
    if (!source->getParent(&parent) ||
        !catalogIndAssetFromCollection(map, index, parent, assetHandlingSet, permissionTemplate)) {
      return 0;
    }
  }
  return 1;
}

int CActionCataloger::getItemCollectionByCatalogName(const CXString& name, CItemCollection** out) {
  *out = nullptr;
  CInterfacePtr<CCatalog> lastExamined;
  if (!findAmongCatalogs(name, out, lastExamined)) return 0;
  if (*out) return 1;
  if (!lastExamined) return uerNoError(kNotAllowed);
  CInterfacePtr<CServer> server;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CRecordItemCollection> records;
  int catalogID = 0;
  if (!lastExamined->getServer(&server) || !server->findCatalogID(name, &catalogID) ||
      !server->openCatalog(catalogID, &catalog) || !catalog->newRecordItemCollection(0, &records)) {
    return 0;
  }
  *out = records.detach();
  return 1;
}

int CActionCataloger::findAmongCatalogs(const CXString& name, CItemCollection** found,
                                        CInterfacePtr<CCatalog>& lastExamined) {
  auto examine = [&](CItemCollection* collection) {
    CXString catalogName;
    lastExamined = nullptr;
    if (!collection || !collection->getCatalog(&lastExamined) || !lastExamined->getName(&catalogName)) return 0;
    if (catalogName.equals(name, kStringCompareExact)) (*found = collection)->AddRef();
    return 1;
  };
  if (!m_multiCollection) return examine(m_itemCollection);
  CStdSet<int> catalogIDs;
  if (!m_multiCollection->getCatalogIDs(&catalogIDs)) return 0;
  CStdSet<int>::CIterator ids;
  catalogIDs.iterator(&ids);
  int catalogID = 0;
  while (!*found && ids.next(&catalogID)) {
    CInterfacePtr<CItemCollection> collection;
    if (!m_multiCollection->getItemCollection(catalogID, &collection) || !examine(collection)) return 0;
  }
  return 1;
}

int CActionCataloger::catalogIndAssetFromCollection(IAssetAccessRecordItemMap* map, unsigned index,
                                                    CItemCollection* target, const CXString& assetHandlingSet,
                                                    const CXString& permissionTemplate) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CItem> source;
  CInterfacePtr<CAsset> asset;
  if (!target->getCatalog(&catalog) ||
      !CUserContext::hasPermission(target, CXString("$CreateItem"), kHasPermissionRecord, __FILE__, __LINE__) ||
      !target->getVelmoraSession(&session) || comFailed(map->get(index, &access, &source)) ||
      !CAsset::newObject(nullptr, session, nullptr, access, 0, &asset)) {
    return 0;
  }
  const int sameCatalog = isOfCatalog(source, catalog);
  _GUID run;
  if (!newRunID(&run)) return 0;
  CActionCatalogerCatalogingListener listener(run, target, source, assetHandlingSet);
  CXString tableName;
  CInterfacePtr<CCustomAssetCollection> assets;
  if (!target->getTableName(&tableName) || !CCustomAssetCollection::newObject(session, &assets) ||
      !assets->add(asset)) {
    return 0;
  }
  return CCataloger::catalogAssets(run, assets, catalog, tableName, assetHandlingSet, permissionTemplate, 0,
                                   CStdSet<int>(), sameCatalog ? &listener : nullptr, nullptr);
}

tResultCode CActionCataloger::XIParametersDialog::hasParametersDialog(int* has) {
  *has = updGetProductHasUI() ? 1 : 0;
  return kcomSuccess;
}

// No dialog of its own: its parameters come from the saver that runs it.
tResultCode CActionCataloger::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) {
  return kcomNotImplemented;
}

tResultCode CActionCataloger::XIAssetAction::doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters,
                                                           int flags, IAssetAccessCollection2* output) {
  ORVAN_METHOD_PROLOGUE(CActionCataloger, IAssetAction);
  return pThis->doAssetAction(assets, parameters, flags, output);
}
