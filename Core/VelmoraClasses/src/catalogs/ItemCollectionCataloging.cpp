// The work of the item collection that reads assets (CItemCollection.h):
// finding the items of an asset, cataloging assets into the table and
// updating items from their assets. The reading is the cataloger's, in
// this process or, for a served catalog outside the command-line tool, in
// a worker. The run's purpose waits in the collection until the run
// reports its start; a run that never started must leave none behind.

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCatalogerManager.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CUserContext.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "catalogs/CatalogingRoute.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// Adds to `ids` every item that the items `items` contain, at any depth,
// each item reached anew through `work`, a collection of the table that
// it joins for that.
int addContainedIDs(CItemCollection* work, const CStdSet<int>& items, CStdSet<int>* ids) {
  CStdSet<int>::CIterator it;
  int id = 0;
  if (!items.iterator(&it)) return 0;
  while (it.next(&id)) {
    CInterfacePtr<CItem> item;
    if (!work->addItemByID(id, nullptr, nullptr) || !work->getItemByID(id, &item) ||
        !item->getAllContainedItemIDs(g_fidContainedAssets, work, ids))
      return 0;
  }
  return 1;
}

}  // namespace

int CItemCollection::find(CAsset* asset) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<IAssetAccess> access;
  CXString table;
  CStdSet<int> found;
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr) || !getCatalog(&catalog) || !getTableName(&table) ||
      !asset->checkConsistency(nullptr, &access) ||
      !CCataloger::findAssetInCatalog(catalog, table, CXString(), access, &found))
    return 0;
  // A null query finds nothing: searched within, it empties the collection.
  return find(nullptr, kQueryCombineWithin) && addItemsByID(found, nullptr, nullptr);
}

int CItemCollection::catalogAssets(const _GUID& run, CAssetCollection* assets, const CXString& setName,
                                   const CXString& templateName, u32 flags, const CStdSet<int>& categories,
                                   IOrvanErrorList** errors) {
  CInterfacePtr<CCatalog> catalog;
  CXString table;
  int remote = 0;
  if (!getCatalog(&catalog) || !getTableName(&table) ||
      !CUserContext::hasPermission(this, CXString("$CreateItem"), kHasPermissionRecord, __FILE__, __LINE__) ||
      !catalog->isRemoteCatalog(&remote) || !addCatalogingProcessPurpose(run, kCatalogingNewAssets))
    return 0;
  int cataloged = 0;
  if (!catalogsInWorker(remote)) {
    cataloged = CCataloger::catalogAssets(run, assets, catalog, table, setName, templateName, flags, categories,
                                          asCatalogingListener(), errors);
  } else {
    CXString text;
    cataloged = assets->getAsPathOrXMLAssetReferences(setName, &text) &&
                CVelmora::g_catalogerManager.catalogAssets(run, catalog, table, text, setName, templateName, flags,
                                                           categories, asCatalogingListener(), updGetProductHasUI(),
                                                           errors);
  }
  if (!cataloged) removeCatalogingProcessPurpose(run);
  return cataloged;
}

int CItemCollection::catalogAsset(const _GUID& run, CAsset* asset, const CXString& setName,
                                  const CXString& templateName, u32 flags, const CStdSet<int>& categories,
                                  IOrvanErrorList** errors) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCustomAssetCollection> assets;
  return checkConsistency(&session, nullptr, nullptr, nullptr) &&
         CCustomAssetCollection::newObject(session, &assets) && assets->add(asset) &&
         catalogAssets(run, assets, setName, templateName, flags, categories, errors);
}

int CItemCollection::updateItems(const _GUID& run, const CStdSet<int>& ids, const CXString& setName,
                                 const CXString& templateName, int force, int includeContained,
                                 const CStdSet<_GUID>* fields, CStdSet<int>* gone, IOrvanErrorList** errors) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItemCollection> work;
  if (!checkConsistency(&session, &layout, nullptr, nullptr) || !getCatalog(&catalog)) return 0;
  if (gone) {
    gone->clear();
    int contains = 0;
    CXString table;
    if (!layout->hasFieldDefinition(g_fidContainedAssets, &contains)) return 0;
    if (contains && (!getTableName(&table) || !catalog->newItemCollection(table, 0, &work) ||
                     !addContainedIDs(work, ids, gone)))
      return 0;
  }
  int remote = 0;
  if (!session->isRemoteSession(&remote) || !addCatalogingProcessPurpose(run, kCatalogingUpdate)) return 0;
  const int updated =
      catalogsInWorker(remote)
          ? CVelmora::g_catalogerManager.updateItems(run, this, ids, force, includeContained, setName, templateName,
                                                     updGetProductHasUI(), fields, asCatalogingListener(), errors)
          : CCataloger::updateItems(run, this, ids, setName, templateName, updateRunFlags(force, includeContained),
                                    fields, asCatalogingListener(), errors);
  if (!updated) {
    removeCatalogingProcessPurpose(run);
    return 0;
  }
  if (!gone || gone->isEmpty()) return 1;
  CStdSet<int> still;
  return addContainedIDs(work, ids, &still) && gone->removeAll(still);
}

int CItemCollection::updateItems(const _GUID& run, const CStdSet<int>& ids, const CXString& setName,
                                 const CXString& templateName, int force, int includeContained, int deleteGone,
                                 const CStdSet<_GUID>* fields, IOrvanErrorList** errors) {
  CStdSet<int> gone;
  if (!updateItems(run, ids, setName, templateName, force, includeContained, fields,
                   includeContained && deleteGone ? &gone : nullptr, errors))
    return 0;
  if (gone.isEmpty()) return 1;
  CuerSilentScope silent;
  CStdSet<int>::CIterator it;
  int first = 0;
  CInterfacePtr<CItem> item;
  if (ids.iterator(&it) && it.next(&first) && getItemByID(first, &item)) item->deleteItems(gone);
  return 1;
}
