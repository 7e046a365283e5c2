// What a cataloging thread does with one entry of the work queue
// (CCataloger.h): the per-thread log naming the asset in progress, the
// side-car, check-in and folder cases, the duplicate decision and the add
// or update it leads to, and the hand-over of the record to the item queue
// and of the step's errors to the run.

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "IOrvanErrorInfo.h"
#include "cataloging/AssetWalk.h"
#include "ofiFiles.h"
#include "ospAppFolders.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The file that names the asset a thread is reading while it reads it, so
// that a file left behind names an asset whose reading never ended.
class CStepLogFile {
 public:
  explicit CStepLogFile(IAssetAccess* access) {
    CXString text;
    {
      CuerSilentScope silent;
      getAssetPathToLog(access, &text);
    }
    char name[1024];
    snprintf(name, sizeof name, "%s%cVelmoraCatalogerAsset_%u.log", ospGetLogsDir(), '/', unsigned(gettid()));
    FILE* file = ofiOpenLogFile(name, 1);
    if (!file) return;
    // The path is data: it may hold anything, "%" included.
    fputs(text.getUTF8String().c_str(), file);
    fclose(file);
    m_path = name;
  }
  ~CStepLogFile() {
    if (!m_path.empty()) unlink(m_path.c_str());
  }
  CStepLogFile(const CStepLogFile&) = delete;
  CStepLogFile& operator=(const CStepLogFile&) = delete;

 private:
  std::string m_path;
};

// The record `id` of `collection`, loaded into it.
int loadRecord(CItemCollection* collection, int id, CItem** record) {
  int position = 0, valid = 0;
  return collection->addItemByID(id, &position, &valid) && collection->getItemByID(id, record);
}

}  // namespace

int CCataloger::processNextAsset(CCatalogingThread* thread) {
  CAssetQueueEntry entry;
  if (!m_workManager.getNextAsset(&entry)) return 0;
  const int done = processQueueEntry(thread, entry);
  CInterfacePtr<IOrvanErrorList> errors;
  if (uerGetCollectedErrors(&errors) && errors) {
    m_threadErrors.addErrors(errors);
    errors->removeAllErrors();
  }
  return done;
}

int CCataloger::processQueueEntry(CCatalogingThread* thread, const CAssetQueueEntry& entry) {
  CInterfacePtr<IAssetAccess> access, second;
  CInterfacePtr<CItem> item;
  int containerVirtualItemID = -1, containerWasCopied = 0, catalogID = -1;
  _GUID relation = {};
  if (!entry.getData(&access, &second, &item, &containerVirtualItemID, &relation, &containerWasCopied, &catalogID) ||
      !access) {
    return 0;
  }
  std::optional<CStepLogFile> log;
  if (m_logCatalogingAsset) log.emplace(access);
  CInterfacePtr<CItemCollection> collection;
  if (!thread->getWorkItemCollection(catalogID, &collection)) return 0;
  return item ? updateSingleQueueAsset(collection, access, second, item)
              : catalogSingleQueueAsset(collection, access, containerVirtualItemID, relation, containerWasCopied);
}

int CCataloger::catalogSingleQueueAsset(CItemCollection* collection, IAssetAccess* access, int containerVirtualItemID,
                                        const _GUID& relation, int containerWasCopied) {
  CCatalogEntry entry;
  if (!getCatalogEntryFromCollection(collection, &entry)) return 0;
  if (!catalogsAsOneAsset(access)) {
    int unreadable = 0;
    const CInterfacePtr<IAssetParser> contents = openContainedAssets(entry.appEnv, access, m_queuedFolders, &unreadable);
    if (unreadable) {
      // The folder gets its line, as a file that cannot be read does.
      CXString name;
      getAssetName(access, nullptr, &name);
      uerCollectLastError(&name);
      fireCatalogingEvent(kAssetProcessingFailed, false, access, nullptr, nullptr);
      return 0;
    }
    return addSubAssetsToWorkQueue(contents, -1, 0, entry.catalogID, collection);
  }
  if (CAssetHelper::isSideCarAsset(entry.appEnv, access)) {
    const CXString reason = ignoreReason(kIgnoredSideFile, 0);
    return fireCatalogingEvent(kAssetProcessingIgnored, false, access, nullptr, &reason);
  }
  int checkedIn = 0;
  if (!tryToCheckInAsset(&entry, collection, access, &checkedIn)) return 0;
  if (checkedIn) return 1;
  int virtualItemID = -1;
  CInterfacePtr<CItem> item;
  assetProcessingMethod method = kAssetProcessingFailed;
  CStdPtrVector<IAssetAccess*> copies;
  CInterfacePtr<CItemContainer> container;
  if (!m_axrManager.createVirtualItemID(&virtualItemID)) return 0;
  int done = catalogSingleAsset(&entry, collection, access, virtualItemID, containerVirtualItemID, relation,
                                containerWasCopied, &item, &method, &copies) &&
             CItemContainer::newObject(item, virtualItemID, relation, method, access, copies, &container);
  // Known before the record is handed on: its mapping then keeps no asset
  // reference when no contained asset will ever ask for it.
  CInterfacePtr<IAssetParser> contents;
  if (done && !(m_flags & kCatalogingNoSubAssets)) {
    contents = openContainedAssets(entry.appEnv, access, m_queuedFolders);
  }
  if (done && !contents) done = m_axrManager.setHostsNoAssets(virtualItemID);
  if (!done || !m_itemQueue.addItem(container)) {
    // No record of the asset reaches the owning thread.
    takeReadBaseInfo(virtualItemID, nullptr);
    return 0;
  }
  return addSubAssetsToWorkQueue(contents, virtualItemID, copies.size() != 0, entry.catalogID, collection);
}

// ---- The decision for one new asset

int CCataloger::catalogSingleAsset(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                                   int virtualItemID, int containerVirtualItemID, const _GUID& relation,
                                   int containerWasCopied, CItem** item, assetProcessingMethod* method,
                                   CStdPtrVector<IAssetAccess*>* copies) {
  *item = nullptr;
  m_assetCounts.increaseCurrentAssetCount();
  CXString name;
  {
    CuerSilentScope silent;
    getAssetName(access, nullptr, &name);
  }
  int check = 0, action = 0, viaOriginal = 0;
  CStdSet<int> found;
  CAssetBaseInfo read;
  CInterfacePtr<CItem> made;
  assetProcessingMethod decided = kAssetProcessingFailed;
  // The listing that queued the asset may have asked the options and the
  // catalog for it already, and found no record.
  const bool lookedAhead = takeLookedAhead(access, &read, &action);
  if (lookedAhead) check = 1;
  int done = lookedAhead || (needsDuplicateCheck(entry, &check, &action) &&
                             (!check || lookUpAssetInCatalog(entry, collection, access, &read, &found, &viaOriginal)));
  if (done && (action < 0 || action > 2)) {
    done = uerNoError(kBadArgument);
  } else if (done && found.isEmpty() && action == 2) {
    uerNoErrorParam(kNoRecordToUpdate, &name);
    const CXString reason = ignoreReason(kIgnoredNothingToUpdate, 0);
    fireCatalogingEvent(kAssetProcessingIgnored, false, access, nullptr, &reason);
    done = 0;
  } else if (done && found.isEmpty()) {
    decided = kAssetProcessingAdded;
    if (check) keepReadBaseInfo(virtualItemID, read);
    done = addAssetToCatalog(entry, collection, access, nullptr, virtualItemID, containerVirtualItemID, relation,
                             containerWasCopied, &made, copies);
  } else if (done && action == 0) {
    decided = kAssetProcessingIgnored;
    done = keepDuplicates(collection, found, containerVirtualItemID, relation, *entry, &made);
  } else if (done) {
    done = refreshDuplicates(entry, collection, access, found, viaOriginal, read.modificationID, virtualItemID,
                             containerVirtualItemID, &made, &decided);
  }
  if (!done) {
    if (!userCanceled() && reportsFailure(entry)) {
      uerCollectLastError(&name);
      fireCatalogingEvent(kAssetProcessingFailed, false, access, nullptr, nullptr);
    }
    return 0;
  }
  *method = decided;
  *item = made.detach();
  return 1;
}

// Duplicate action 0: no new record. A contained asset gives every record
// that already holds it the link to its container.
int CCataloger::keepDuplicates(CItemCollection* collection, const CStdSet<int>& found, int containerVirtualItemID,
                               const _GUID& relation, const CCatalogEntry& entry, CItem** item) {
  CStdSet<int>::CIterator it;
  int id = 0;
  CInterfacePtr<CItem> last;
  if (!found.iterator(&it)) return 0;
  while (it.next(&id)) {
    CInterfacePtr<CItem> record;
    if (!loadRecord(collection, id, &record)) return 0;
    last = record;
    if (containerVirtualItemID == -1) break;
    setXRefContainerAsset(collection, record, containerVirtualItemID, relation, CXString());
    CuerSilentScope silent;
    record->save(entry.assetHandlingSetName);
  }
  *item = last.detach();
  return 1;
}

// Duplicate actions 1 and 2: every record that holds the asset is brought
// up to date, in ascending ID order; the last one is the step's record and
// carries the asset's event, the others refreshed before it are stored
// silently so that their refreshed fields are not lost.
int CCataloger::refreshDuplicates(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                                  const CStdSet<int>& found, int viaOriginal, const CXString& modificationID,
                                  int virtualItemID, int containerVirtualItemID, CItem** item,
                                  assetProcessingMethod* method) {
  CStdSet<int>::CIterator it;
  int id = 0, anyRefreshed = 0, lastUpToDate = 1;
  CInterfacePtr<CItem> last;
  if (!found.iterator(&it)) return 0;
  while (it.next(&id)) {
    CInterfacePtr<CItem> record;
    int upToDate = 1;
    if (!loadRecord(collection, id, &record) ||
        !refreshDuplicate(entry, collection, record, access, viaOriginal, modificationID, containerVirtualItemID,
                          &upToDate) ||
        (!lastUpToDate && !storeRefreshedSilently(last, virtualItemID, access))) {
      return 0;
    }
    if (!upToDate) anyRefreshed = 1;
    last = record;
    lastUpToDate = upToDate;
  }
  *method = anyRefreshed ? kAssetProcessingUpdated : kAssetProcessingIgnored;
  *item = last.detach();
  return 1;
}

int CCataloger::storeRefreshedSilently(CItem* record, int virtualItemID, IAssetAccess* access) {
  CInterfacePtr<CItemContainer> container;
  return CItemContainer::newObject(record, virtualItemID, ID_AssetRelationContains, kAssetProcessingUpdated, access,
                                   CStdPtrVector<IAssetAccess*>(), &container) &&
         container->markSilent() && m_itemQueue.addItem(container);
}

int CCataloger::refreshDuplicate(CCatalogEntry* entry, CItemCollection* collection, CItem* record, IAssetAccess* access,
                                 int viaOriginal, const CXString& modificationID, int containerVirtualItemID,
                                 int* upToDate) {
  const bool subAssetsWanted = !(m_flags & kCatalogingNoSubAssets);
  if (!viaOriginal) {
    return updateAssetInCatalog(entry, collection, record, access, nullptr, nullptr, subAssetsWanted, modificationID,
                                upToDate, containerVirtualItemID);
  }
  // The record describes a copy of the asset: the copy takes the asset's
  // content, as a new version where its store keeps versions.
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> stored;
  CInterfacePtr<IAssetAccess> storedAccess;
  int same = 0;
  if (!CAssetReference::newObject(m_session, record, g_fidAssetReference, entry->assetHandlingSetName, &reference) ||
      !reference->getAsset(0, 0, &stored) || !stored->checkConsistency(nullptr, &storedAccess) ||
      (comFailed(storedAccess->isSameAsset(access, &same)) && !uerNoError(kNotAllowed))) {
    return 0;
  }
  if (same) {
    return updateAssetInCatalog(entry, collection, record, access, nullptr, nullptr, subAssetsWanted, modificationID,
                                upToDate, containerVirtualItemID);
  }
  int versions = 0;
  if (!stored->supportsVersioning(&versions)) return 0;
  if (versions) {
    CInterfacePtr<CAsset> version;
    *upToDate = 0;
    return CAsset::newObject(nullptr, m_session, nullptr, access, 0, &version) &&
           record->checkin(entry->assetHandlingSetName, version, CXString(), 0, 1, nullptr, nullptr);
  }
  if (comFailed(storedAccess->copyFrom(access))) return uerNoError(kNotAllowed);
  return updateAssetInCatalog(entry, collection, record, storedAccess, nullptr, nullptr, subAssetsWanted,
                              modificationID, upToDate, containerVirtualItemID);
}
