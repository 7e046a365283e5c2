// Update runs of the in-process cataloger (CCataloger.h): records of one
// catalog are read again from their assets on the cataloging threads and
// stored on the calling thread. The refresh of one record is in
// CatalogerRecordUpdates.cpp.

#include "CCataloger.h"

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "IOrvanErrorInfo.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The table and catalog of the collection that is updated.
int getCollectionTarget(CItemCollection* collection, CXString* table, CCatalog** catalog) {
  return collection->getTableName(table) && collection->getCatalog(catalog);
}

}  // namespace

int CCataloger::updateItems(const _GUID& runID, CItemCollection* collection, const CStdSet<int>& recordIDs,
                            const CXString& assetHandlingSet, const CXString& permissionTemplate, u32 flags,
                            const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors) {
  if (errors) *errors = nullptr;
  CXString table;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CCataloger> cataloger;
  if (!getCollectionTarget(collection, &table, &catalog) ||
      !newObject(runID, kCatalogingUpdate, catalog, table, assetHandlingSet, permissionTemplate, flags, CStdSet<int>(),
                 fields, &cataloger)) {
    return 0;
  }
  return cataloger->runUpdate(collection, listener, errors, [&](CCatalogEntry* entry) {
    return cataloger->queueRecordsForUpdate(entry, recordIDs);
  });
}

int CCataloger::updateItem(const _GUID& runID, CItem* item, CAsset* asset, CAsset* newAsset,
                           const CXString& assetHandlingSet, const CXString& permissionTemplate, u32 flags,
                           const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors) {
  if (errors) *errors = nullptr;
  if (!item) return uerNoError(kNotAllowed);
  CInterfacePtr<CItemCollection> collection;
  CXString table;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CCataloger> cataloger;
  if (!item->getParent(&collection) || !getCollectionTarget(collection, &table, &catalog) ||
      !newObject(runID, kCatalogingUpdate, catalog, table, assetHandlingSet, permissionTemplate, flags, CStdSet<int>(),
                 fields, &cataloger)) {
    return 0;
  }
  return cataloger->runUpdate(collection, listener, errors, [&](CCatalogEntry* entry) {
    return cataloger->queueRecordForUpdate(entry, item, asset, newAsset);
  });
}

// The calling thread collects its own errors too (a record whose asset is
// missing); they join the threads' errors in the list handed out, where
// they would otherwise be dropped with the collection.
template <class Queue>
int CCataloger::runUpdate(CItemCollection* collection, CCatalogingListener* listener, IOrvanErrorList** errors,
                          Queue queue) {
  uerBeginCollectingErrors();
  if (listener) listener->registerTo(static_cast<CUpdateSourceBase*>(this));
  CCatalogEntry entry;
  int done = getCatalogEntryFromCollection(collection, &entry);
  if (done) {
    fireCatalogingEvent(kAssetProcessingStarted, false, nullptr, nullptr, &entry.assetHandlingSetName);
    done = queue(&entry) && startItemProcessing(0);
  }
  m_workManager.stopWorking();
  int canceled = 0;
  CInterfacePtr<CItemCollection> records;
  if (done && hasUserCanceled(&canceled) && !canceled && entry.getItemCollection(&records)) {
    m_axrManager.removeNoLongerContainedItems(records, entry.assetHandlingSetName);
  }
  fireCatalogingEvent(kAssetProcessingFinished, false, nullptr, nullptr, nullptr);
  CInterfacePtr<IOrvanErrorList> ownErrors;
  endCollectingErrors(&ownErrors);
  if (ownErrors) m_threadErrors.addErrors(ownErrors);
  if (errors) m_threadErrors.getErrorList(errors);
  if (listener) listener->unregisterFrom(static_cast<CUpdateSourceBase*>(this));
  return done;
}

int CCataloger::queueRecordsForUpdate(CCatalogEntry* entry, const CStdSet<int>& recordIDs) {
  CInterfacePtr<CItemCollection> records;
  unsigned added = 0;
  if (!entry->getItemCollection(&records) || !records->addItemsByID(recordIDs, &added, nullptr) ||
      !m_workManager.startWorking(this)) {
    return 0;
  }
  CStdSet<int>::CIterator it;
  int id = 0;
  recordIDs.iterator(&it);
  while (it.next(&id)) {
    CInterfacePtr<CItem> record;
    CInterfacePtr<CAssetReference> reference;
    if (!countRecordForUpdate(entry) || !records->getItemByID(id, &record) ||
        !CAssetReference::newObject(m_session, record, g_fidAssetReference, entry->assetHandlingSetName, &reference)) {
      reportUpdateFailure(nullptr, record);
      return 0;
    }
    // Resolved with its error kept: a missing asset fails its record alone,
    // and its error is what the run reports under the asset's name.
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    if (!reference->getAsset(0, 0, 0, &asset) || !asset->checkConsistency(nullptr, &access)) {
      reportUpdateFailure(nullptr, record);
      continue;
    }
    if (!queueAssetForUpdate(entry, asset, access, nullptr, record)) return 0;
  }
  return 1;
}

int CCataloger::queueRecordForUpdate(CCatalogEntry* entry, CItem* record, CAsset* asset, CAsset* secondAsset) {
  if (!countRecordForUpdate(entry)) return 0;
  CInterfacePtr<CAsset> ownAsset;
  if (!asset) {
    CInterfacePtr<CAssetReference> reference;
    if (!CAssetReference::newObject(m_session, record, g_fidAssetReference, entry->assetHandlingSetName, &reference) ||
        !reference->getAsset(0, &ownAsset)) {
      return 0;
    }
    asset = ownAsset;
  }
  CInterfacePtr<IAssetAccess> access;
  if (!asset->checkConsistency(nullptr, &access)) return 0;
  CInterfacePtr<IAssetAccess> secondAccess;
  if (secondAsset) {
    CuerSilentScope silent;
    if (!secondAsset->checkConsistency(nullptr, &secondAccess)) secondAccess = nullptr;
  }
  return m_workManager.startWorking(this) && queueAssetForUpdate(entry, asset, access, secondAccess, record);
}

int CCataloger::queueAssetForUpdate(CCatalogEntry* entry, CAsset* asset, IAssetAccess* access,
                                    IAssetAccess* secondAccess, CItem* record) {
  if (m_flags & kCatalogingIncludeContained) {
    CInterfacePtr<CCustomAssetCollection> assets;
    if (!CCustomAssetCollection::newObject(m_session, &assets) || !assets->add(asset) ||
        !countAssetsToBeCataloged(entry->appEnv, assets)) {
      return 0;
    }
  }
  return m_workManager.addAsset(access, secondAccess, record, -1, ID_AssetRelationContains, 0, entry->catalogID);
}

int CCataloger::countRecordForUpdate(CCatalogEntry* entry) {
  if (!shouldCountAssets(m_flags, entry->appEnv ? static_cast<IOptions*>(entry->appEnv->options) : nullptr)) return 1;
  if (!m_assetCounts.increaseTotalAssetCount()) return 0;
  return fireCatalogingEvent(kAssetProcessingCounting, true, nullptr, nullptr, nullptr);
}

int CCataloger::reportUpdateFailure(IAssetAccess* access, CItem* record) {
  CXString name;
  {
    CuerSilentScope silent;
    getAssetName(access, record, &name);
  }
  uerCollectLastError(&name);
  return fireCatalogingEvent(kAssetProcessingFailed, false, access, record, nullptr);
}
