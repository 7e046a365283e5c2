// Storing the records of a run on its owning thread (CCataloger.h): the
// drain of the item queue while the cataloging threads read, the last
// duplicate check and the save of each record, and the deletion of sources
// moved into a collection folder once everything is stored.

#include <algorithm>
#include <chrono>

#include "CCataloger.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "ITableAddBatch.h"
#include "FieldIdentifiers.h"
#include "cataloging/CatalogingStageTimes.h"
#include "cataloging/CatalogingTestHooks.h"
#include "cataloging/QueuedItem.h"
#include "cataloging/SaveBatch.h"
#include "oiuTime.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The longest wait for more records while the cataloging threads still
// read; a queued record or a thread turning idle ends it sooner, and the
// bound keeps a cancel seen in time.
constexpr unsigned kWaitForRecordsMs = 150;

// A record that waited at least this long (seconds) after its duplicate
// check is checked again: another record of the asset may have been stored
// meanwhile.
constexpr double kDuplicateCheckAge = 0.5;

// The catalog file cannot grow: no later record would be stored either.
constexpr unsigned kCatalogCannotGrow = 8004;

// The item's usage log kind of an asset re-read into its record.
constexpr tAssetUsage kAssetUsageUpdated = 20;

constexpr int kProcessItemSkip = 1;

// Records saved under one commit at most, past which only a served batch
// goes on while the one before it is stored: their reports wait for it, so
// the bound keeps the run's lines coming.
constexpr unsigned kMostRecordsPerCommit = 32;

// The longest a served batch that holds records waits for more while the
// cataloging threads read: its records' lines come later by as much.
constexpr unsigned kMostGatherMs = 500;

// Records a served batch takes at most while the batch before it is still
// being stored: the queue is drained meanwhile, so that the cataloging
// threads do not wait for room in it behind the server's commit, and the
// next commit carries them. Their lines come no later for it: they follow
// those of the batch before, which come with its answer. Well below the
// adds one request may carry.
constexpr unsigned kMostRecordsWhileStoring = 128;

}  // namespace

int CCataloger::startItemProcessing(unsigned depth) {
  CStdPtrSet<IAssetAccess*> copied;
  const int success = processItems(depth, &copied);
  // The adds still out end with the run however it ends (a failed one has
  // its own report): their copies are among those to delete.
  if (m_storingBatch) {
    m_storingBatch->end();
    m_storingBatch->saveContainerLists();
  }
  if (depth == 0) deleteMovedSources(copied);
  return success;
}

// The drain of one level; once the threads are idle nothing more arrives,
// and the records still queued are stored before the level ends, those
// behind failed ones included.
int CCataloger::processItems(unsigned depth, CStdPtrSet<IAssetAccess*>* copied) {
  for (;;) {
    int aborted = 0;
    if (!m_abortState.hasAborted(&aborted)) return 0;
    if (aborted) return 1;
    // Read before the looks below: what happens after them ends the wait.
    const uint64_t seen = m_runActivity.current();
    if (storeQueuedBatch(copied)) continue;
    int working = 0;
    unsigned waiting = 0;
    // A record that failed leaves the next one waiting.
    if (!m_itemQueue.getQueueSize(&waiting)) return 0;
    if (waiting) continue;
    if (!checkForBeingCanceled() || !m_workManager.isWorking(&working)) return 0;
    if (working) {
      m_runActivity.waitPast(seen, kWaitForRecordsMs);
    } else {
      if (!m_itemQueue.getQueueSize(&waiting)) return 0;
      if (!waiting) break;
    }
  }
  // The referenced assets link to the records of this level: those whose
  // adds are still out are finished first, and their containers' lists
  // saved.
  if (m_storingBatch) {
    m_storingBatch->end();
    m_storingBatch->saveContainerLists();
  }
  return catalogReferencedAssets(depth, copied);
}

// Deleting a source is optional clean-up: one that cannot be deleted stays.
void CCataloger::deleteMovedSources(const CStdPtrSet<IAssetAccess*>& copied) {
  CuerSilentScope silent;
  CStdPtrSet<IAssetAccess*>::CIterator it;
  IAssetAccess* source = nullptr;
  if (!copied.iterator(&it)) return;
  while (it.next(&source)) source->deleteAsset();
}

int CCataloger::storeQueuedBatch(CStdPtrSet<IAssetAccess*>* copied) {
  if (!m_storingBatch) m_storingBatch = std::make_unique<CSaveBatch>();
  CSaveBatch& batch = *m_storingBatch;
  m_saveBatch = &batch;
  int stored = 0;
  const auto gatherUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMostGatherMs);
  for (unsigned taken = 0;; ++taken) {
    const bool full = taken >= kMostRecordsPerCommit;
    if (full && (taken >= kMostRecordsWhileStoring || !batch.awaitsSentAhead())) break;
    int aborted = 0;
    if (taken > 0 && (!m_abortState.hasAborted(&aborted) || aborted)) break;
    // The run's first batch goes at once: its lines show the run has begun.
    if (!waitForQueuedRecord(taken > 0 && m_servedBatchSent && batch.sendsAdds(), full, gatherUntil)) break;
    stored = processNextItem(copied);
  }
  m_saveBatch = nullptr;
  {
    // The adds of a served catalog are sent here: their time is the save's.
    CCatalogingStageScope stage(kCatalogingStageSave);
    // The server stores these adds while the next records are taken: their
    // reports come when that batch goes, or as soon as the answer is in.
    if (batch.sendsAdds()) {
      m_servedBatchSent = true;
      batch.sendAhead(&m_runActivity);
    } else if (!batch.isEmpty() || !batch.awaitsSentAhead()) {
      // A batch that took nothing leaves the adds sent ahead to their
      // answer, which wakes the drain: waiting for it here would leave the
      // queue full behind the server's commit.
      batch.end();
    }
  }
  return stored;
}

// A served batch's commit costs the server about as much as the records it
// carries: while the cataloging threads still read, a batch that holds
// records waits a little for more, so that fewer commits carry them.
bool CCataloger::waitForQueuedRecord(bool gather, bool whileStoring, std::chrono::steady_clock::time_point until) {
  for (;;) {
    // Read before the looks below: a record queued or an answer in after
    // them ends the wait.
    const uint64_t seen = m_runActivity.current();
    // The adds sent ahead are reported as soon as they are stored.
    if (m_storingBatch->sentAheadAnswered()) m_storingBatch->finishSentAhead();
    unsigned waiting = 0;
    // This thread alone takes from the queue: what it counts stays there.
    if (!m_itemQueue.getQueueSize(&waiting)) return false;
    if (waiting) return true;
    if (whileStoring && !m_storingBatch->awaitsSentAhead()) return false;
    const auto now = std::chrono::steady_clock::now();
    int working = 0, aborted = 0;
    if (!gather || now >= until || !m_workManager.isWorking(&working) || !working ||
        !m_abortState.hasAborted(&aborted) || aborted || !checkForBeingCanceled()) {
      return false;
    }
    // In steps that see a cancel in time.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    m_runActivity.waitPast(seen, std::min(kWaitForRecordsMs, unsigned(left)));
  }
}

int CCataloger::processNextItem(CStdPtrSet<IAssetAccess*>* copied) {
  CInterfacePtr<CItemContainer> container;
  if (!m_itemQueue.getNextItem(&container)) return 0;
  // Releasing the container deletes the copies of a record not stored.
  return storeQueuedItem(container, copied);
}

int CCataloger::storeQueuedItem(CItemContainer* container, CStdPtrSet<IAssetAccess*>* copied) {
  CCatalogingStageScope stage(kCatalogingStageSave);
  // Shared with the batch when its add waits there.
  const std::shared_ptr<CQueuedItem> kept = std::make_shared<CQueuedItem>();
  CQueuedItem& queued = *kept;
  queued.container = container;
  // Known first: a silent record fails without an event too.
  container->isSilent(&queued.silent);
  int catalogID = -1;
  int failed = !container->getVirtualItemID(&queued.virtualItemID) ||
               !container->getAssetRelationID(&queued.relation) || !container->getProcessingMethod(&queued.method) ||
               !container->getItem(&queued.item) || !queued.item->getID(&catalogID, &queued.recordID) ||
               !(m_entries.get(catalogID, &queued.entry) || uerNoError(kMissingMember)) ||
               !queued.item->hasValue(g_fidContainerAssets, &queued.hasLinks);
  queued.hasReadInfo = takeReadBaseInfo(queued.virtualItemID, &queued.readInfo);
  container->getAssetAccess(&queued.access);
  if (!failed && queued.hasLinks) {
    // A container whose record waits in the batch has no record ID yet.
    if (m_saveBatch && linksAwaitBatch(queued)) m_saveBatch->end();
    failed = !resolveContainerLinks(&queued);
  }
  if (!failed) findAddBatch(&queued);
  if (!failed && queued.method == kAssetProcessingAdded) failed = !checkForDuplicates(&queued);
  if (failed || !queued.duplicates.isEmpty() || queued.method == kAssetProcessingIgnored) {
    return finishUnsavedItem(&queued, failed);
  }
  tItemProcessingResult decision = 0;
  m_progress.processItem(runHandle(), queued.item, &decision);
  if (!checkForBeingCanceled()) {
    fireQueuedItemEvent(&queued, kAssetProcessingFailed, queued.access, queued.item);
    if (queued.recordID > 0) m_axrManager.setMappedItem(queued.virtualItemID, queued.item);
    return 0;
  }
  if (decision == kProcessItemSkip) {
    const CXString reason = ignoreReason(kIgnoredBySkip, 0);
    fireQueuedItemEvent(&queued, kAssetProcessingIgnored, queued.access, queued.item, &reason);
    return queued.recordID < 1 ? m_axrManager.deleteVirtualItemID(queued.virtualItemID)
                               : m_axrManager.setMappedItem(queued.virtualItemID, queued.item);
  }
  if (decision != 0) return 1;
  return saveQueuedItem(kept, copied);
}

void CCataloger::findAddBatch(CQueuedItem* queued) {
  queued->batchTable = nullptr;
  if (!m_saveBatch || queued->method != kAssetProcessingAdded) return;
  CuerSilentScope silent;
  CInterfacePtr<CItemCollection> collection;
  if (queued->item->checkConsistency(nullptr, &collection)) collection->getAddBatch(&queued->batchTable);
}

// The duplicate check of a new record at store time. An add that goes with
// the batch to a served table takes the check's guard alone: the table
// runs the guard's search as one step with the add, on the server, in the
// batch's one request, and only when the guard finds records does the
// search here tell which of them hold the asset (finishBatchedAdd). The
// search's every query is a round trip to the server, and the guard finds
// all that the search would find.
int CCataloger::checkForDuplicates(CQueuedItem* queued) {
  // The asset's identification data was kept by the reading thread's
  // check, which asked the run's options already.
  if (queued->hasReadInfo) {
    queued->checksDuplicates = 1;
  } else if (!needsDuplicateCheck(&queued->entry, &queued->checksDuplicates, nullptr)) {
    return 0;
  }
  queued->checkTime = oiuCurrentPreciseTime();
  if (!queued->checksDuplicates) return 1;
  return queued->batchTable ? guardDuplicates(queued) : findDuplicates(queued);
}

// The content ID that the record got while it was read stands in for one
// the stores lack.
int CCataloger::getDuplicateInfo(CQueuedItem* queued, CAssetBaseInfo* info) {
  if (!queued->access) return 0;
  if (queued->hasReadInfo) {
    *info = queued->readInfo;
  } else if (!getAssetBaseInfo(&queued->entry, queued->access, info)) {
    return 0;
  }
  int has = 0;
  return !info->contentID.isEmpty() ||
         (queued->item->hasValue(g_fidAssetContentID, &has) &&
          (!has || queued->item->getStringValue(g_fidAssetContentID, &info->contentID)));
}

void CCataloger::keepReadBaseInfo(int virtualItemID, const CAssetBaseInfo& info) {
  CCthLockGuard<CCthSimpleLock> guard(m_readBaseInfosLock);
  // Without it the owning thread asks the stores itself.
  m_readBaseInfos.put(virtualItemID, info);
}

bool CCataloger::takeReadBaseInfo(int virtualItemID, CAssetBaseInfo* info) {
  CCthLockGuard<CCthSimpleLock> guard(m_readBaseInfosLock);
  return m_readBaseInfos.remove(virtualItemID, info);
}

int CCataloger::guardDuplicates(CQueuedItem* queued) {
  CAssetBaseInfo info;
  queued->duplicates.clear();
  queued->duplicate = nullptr;
  queued->guard = nullptr;
  queued->examined.clear();
  return getDuplicateInfo(queued, &info) &&
         queued->entry.duplicateCheck.guardQuery(queued->entry.collection, queued->access, info, &queued->guard,
                                                 &queued->kinKey);
}

int CCataloger::findDuplicates(CQueuedItem* queued) {
  CAssetBaseInfo info;
  if (!getDuplicateInfo(queued, &info)) return 0;
  queued->duplicate = nullptr;
  queued->guard = nullptr;
  queued->kinKey = CXString();
  CDuplicateCheck& check = queued->entry.duplicateCheck;
  return check.findAsset(queued->entry.collection, queued->access, info, &queued->duplicates, nullptr,
                         &queued->duplicate, &queued->examined) &&
         (!queued->duplicates.isEmpty() ||
          check.guardQuery(queued->entry.collection, queued->access, info, &queued->guard, &queued->kinKey));
}

// Each refusal makes the check see at least one record more, which it then
// finds to be the asset's or examines; a catalog that keeps changing under
// the check more often than this fails the record rather than the run.
constexpr unsigned kMostGuardedAdds = 64;

int CCataloger::saveCheckedItem(CQueuedItem* queued) {
  const CXString& set = queued->entry.assetHandlingSetName;
  if (queued->method != kAssetProcessingAdded || !queued->checksDuplicates || !queued->guard) {
    return queued->item->save(set);
  }
  for (unsigned attempt = 0; attempt < kMostGuardedAdds; ++attempt) {
    CStdSet<int> found;
    if (!queued->item->saveUnlessFound(set, queued->guard, queued->examined, &found)) return 0;
    if (found.isEmpty()) return 1;
    // Another record of the asset, or of one like it, was stored since
    // the check: the check runs again and says which.
    if (!findDuplicates(queued)) return 0;
    if (!queued->duplicates.isEmpty()) return 1;
    if (!queued->guard) return queued->item->save(set);
  }
  return uerNoError(kCatalogChangedDuringSave);
}

int CCataloger::saveQueuedItem(const std::shared_ptr<CQueuedItem>& kept, CStdPtrSet<IAssetAccess*>* copied) {
  CQueuedItem* const queued = kept.get();
  // The guard of a batched add searches when the server stores it.
  if (queued->method == kAssetProcessingAdded && queued->checksDuplicates && !queued->batchTable &&
      oiuCurrentPreciseTime() - queued->checkTime > kDuplicateCheckAge && !findDuplicates(queued)) {
    return finishUnsavedItem(queued, 1);
  }
  if (m_saveBatch) m_saveBatch->join(queued->entry.catalog);
  passCatalogingTestHook(kCatalogingSaveHook, queued->access);
  int inBatch = 0;
  if (m_saveBatch && !keepBatchedAdd(kept, copied, &inBatch)) return failSavedItem(queued);
  if (inBatch) return 1;
  if (queued->duplicates.isEmpty() && !saveCheckedItem(queued)) return failSavedItem(queued);
  return finishSavedItem(queued, copied);
}

int CCataloger::keepBatchedAdd(const std::shared_ptr<CQueuedItem>& kept, CStdPtrSet<IAssetAccess*>* copied,
                               int* inBatch) {
  CQueuedItem* const queued = kept.get();
  *inBatch = 0;
  CInterfacePtr<CItemCollection> collection;
  if (!queued->batchTable || !queued->item->checkConsistency(nullptr, &collection)) return 1;
  tTableAdd add;
  if (!queued->item->prepareAdd(queued->entry.assetHandlingSetName, &queued->prepared, &add.record)) return 0;
  if (!add.record) return 1;
  if (queued->checksDuplicates && queued->guard) {
    add.guard = queued->guard;
    add.examined = queued->examined;
  }
  // A record that names an original asset (that of a copy) holds that
  // one too for the duplicate check: its kin are left to the guard.
  CSaveBatch::tKin kin;
  {
    CuerSilentScope silent;
    int hasOriginal = 1;
    if (queued->guard && queued->item->hasValue(g_fidOriginalAssetReference, &hasOriginal) && !hasOriginal) {
      kin = CSaveBatch::tKin{queued->kinKey, queued->access};
    }
  }
  // The container holds the record's copies until it is stored.
  const CInterfacePtr<CItemContainer> container(queued->container);
  m_saveBatch->keepAdd(queued->batchTable, std::move(add), collection,
                       [this, kept, container, copied](const tTableAdd& outcome, bool listed) {
                         // Finished outside the batch: its event goes out at
                         // once, after those of the records before it.
                         CSaveBatch* const batch = m_saveBatch;
                         m_saveBatch = nullptr;
                         const int finished = finishBatchedAdd(kept.get(), outcome, listed, copied);
                         m_saveBatch = batch;
                         return finished;
                       },
                       std::move(kin));
  *inBatch = 1;
  return 1;
}

int CCataloger::finishBatchedAdd(CQueuedItem* queued, const tTableAdd& outcome, bool listed,
                                 CStdPtrSet<IAssetAccess*>* copied) {
  if (outcome.failed) {
    if (!outcome.error || !succeeded(uerSetErrorInfoAsError(outcome.error))) uerNoError(kItemNotSaved);
    return failSavedItem(queued);
  }
  if (!outcome.found.isEmpty()) {
    // The guard found records of the asset, or of one like it: the search
    // tells which, and the save goes as one by itself.
    if (!findDuplicates(queued) || (queued->duplicates.isEmpty() && !saveCheckedItem(queued))) {
      return failSavedItem(queued);
    }
    return finishSavedItem(queued, copied);
  }
  if (!queued->item->finishAdd(queued->prepared.get(), outcome.added, listed)) return failSavedItem(queued);
  return finishSavedItem(queued, copied);
}

int CCataloger::failSavedItem(CQueuedItem* queued) {
  // The records saved before this one are reported first, before this
  // failure's error is collected under its name: their reports may empty
  // the collection.
  if (m_saveBatch) m_saveBatch->end();
  unsigned number = 0;
  uerGetError(&number);
  if (reportsFailure(&queued->entry)) {
    // Collected under the asset's name: its line gives this error.
    CXString name;
    {
      CuerSilentScope silent;
      getAssetName(queued->access, queued->item, &name);
    }
    uerCollectLastError(&name);
    fireQueuedItemEvent(queued, kAssetProcessingFailed, nullptr, nullptr);
  }
  int aborted = 0;
  if (number == kCatalogCannotGrow && m_abortState.hasAborted(&aborted) && !aborted) setAborted();
  return 0;
}

int CCataloger::finishSavedItem(CQueuedItem* queued, CStdPtrSet<IAssetAccess*>* copied) {
  if (!queued->duplicates.isEmpty()) {
    // Another record of the asset was stored while this one waited.
    if (!giveDuplicateTheLinks(queued) || !m_axrManager.setMappedItem(queued->virtualItemID, queued->duplicate)) {
      fireQueuedItemEvent(queued, kAssetProcessingFailed, queued->access, queued->item);
      return 0;
    }
    fireQueuedItemEvent(queued, kAssetProcessingIgnored, queued->access, queued->item);
    return 1;
  }
  reportSavedItem(queued);
  if (queued->method == kAssetProcessingUpdated) queued->item->logUsage(kAssetUsageUpdated, nullptr);
  {
    CuerSilentScope silent;
    int wasCopied = 0;
    if (queued->entry.deleteSources && queued->access && queued->container->wasAssetCopied(&wasCopied) && wasCopied) {
      copied->add(queued->access);
    }
  }
  // The copies now belong to the stored record.
  queued->container->clearCopiedAssets();
  return m_axrManager.setMappedItem(queued->virtualItemID, queued->item);
}

// A record not saved here: a duplicate found at the first check, one that
// already existed, or one that failed on the way.
int CCataloger::finishUnsavedItem(CQueuedItem* queued, int failed) {
  if (!queued->duplicates.isEmpty()) {
    if (queued->duplicate) {
      if (queued->hasLinks && !giveDuplicateTheLinks(queued)) failed = 1;
      m_axrManager.setMappedItem(queued->virtualItemID, queued->duplicate);
    }
    queued->method = kAssetProcessingIgnored;
  } else if (!failed && queued->recordID > 0) {
    m_axrManager.setMappedItem(queued->virtualItemID, queued->item);
  }
  fireQueuedItemEvent(queued, failed ? kAssetProcessingFailed : assetProcessingMethod(queued->method), queued->access,
                      queued->item);
  return !failed;
}

int CCataloger::fireQueuedItemEvent(const CQueuedItem* queued, assetProcessingMethod method, IAssetAccess* access,
                                    CItem* item, const CXString* reason) {
  if (queued->silent) return 1;
  // The events keep the order of the queue: the records saved before this
  // one are committed and reported first.
  if (m_saveBatch) {
    const bool ended = runEnded();
    m_saveBatch->end();
    // Their adds found the server lost, which their lines told: the run
    // stops before this record, as it does when a save of its own finds it.
    if (!ended && runEnded()) return 1;
  }
  // A record stored meanwhile holds the asset: its ID says where.
  CXString recorded;
  if (!reason && !queued->ignoreReason.isEmpty()) reason = &queued->ignoreReason;
  if (!reason && method == kAssetProcessingIgnored && queued->duplicate) {
    int catalogID = 0, recordID = -1;
    const CuerSilentScope silent;
    if (queued->duplicate->getID(&catalogID, &recordID)) recorded = ignoredAsRecorded(recordID);
    reason = &recorded;
  }
  return fireCatalogingEvent(method, false, access, item, reason);
}

int CCataloger::reportSavedItem(const CQueuedItem* queued) {
  const assetProcessingMethod method = assetProcessingMethod(queued->method);
  if (!m_saveBatch) return fireQueuedItemEvent(queued, method, queued->access, queued->item);
  if (queued->silent) return 1;
  CInterfacePtr<IAssetAccess> access(queued->access);
  CInterfacePtr<CItem> item(queued->item);
  m_saveBatch->keepReport(
      [this, method, access, item] { return fireCatalogingEvent(method, false, access, item, nullptr); });
  return 1;
}

int CCataloger::addReferencedAsset(IAssetAccess* access, int catalogID, int recordID) {
  if (!access || recordID == -1) return 1;
  CCthLockGuard<CCthSimpleLock> guard(m_referencedAssetsLock);
  return guard.locked() && m_referencedAssets.add(CReferencedAssetEntry(access, catalogID, recordID));
}
