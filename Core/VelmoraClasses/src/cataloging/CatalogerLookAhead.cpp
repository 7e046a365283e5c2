// The listing's look-ahead into a served catalog (CCataloger.h): a folder's
// listing asks the catalog in one request whether it holds a record of any
// of the next files it queues, and keeps what it learnt for the cataloging
// threads that take the files up. Their own look-up before reading would be
// a round trip each, which waits behind every commit of the server; the
// listing waits there instead, ahead of them.
//
// Relies on the guard of each new record's add (checkForDuplicates): a
// record of the file stored after the look is still found where the new
// record is stored.

#include <algorithm>
#include <cstddef>
#include <new>

#include "CCataloger.h"
#include "CCthLockGuard.h"
#include "CItemCollection.h"
#include "ITableAddBatch.h"
#include "cataloging/AssetWalk.h"
#include "cataloging/CatalogingStageTimes.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The files of a listing go to the threads in groups that double from the
// first to the largest: the first files wait for one short look only.
constexpr size_t kFirstLookAhead = 4;
constexpr size_t kMostLookAhead = 32;

}  // namespace

bool CCataloger::looksAhead(CItemCollection* collection, int* action) {
  CuerSilentScope silent;
  CCatalogEntry entry;
  int check = 0;
  CInterfacePtr<ITableAddBatch> batch;
  return collection && getCatalogEntryFromCollection(collection, &entry) &&
         needsDuplicateCheck(&entry, &check, action) && check && collection->getAddBatch(&batch) && batch;
}

int CCataloger::lookAheadInCatalog(CItemCollection* collection, const std::vector<CInterfacePtr<IAssetAccess>>& assets,
                                   int action) {
  CCatalogingStageScope stage(kCatalogingStageDuplicateLookup);
  CuerSilentScope silent;
  CCatalogEntry entry;
  std::vector<IAssetAccess*> accesses;
  std::vector<CAssetBaseInfo> infos(assets.size());
  int none = 0;
  int looked = getCatalogEntryFromCollection(collection, &entry);
  for (size_t i = 0; looked && i < assets.size(); ++i) {
    accesses.push_back(assets[i]);
    looked = getAssetBaseInfo(&entry, assets[i], &infos[i]);
  }
  looked = looked && entry.duplicateCheck.findsNoneOf(collection, accesses, infos, &none);
  if (!looked) {
    // The threads look each file up themselves and meet the error there.
    uerResetError();
    return 0;
  }
  if (!none) return 0;
  const CCthLockGuard<CCthSimpleLock> guard(m_lookedAheadLock);
  if (!guard.locked()) return 0;
  try {
    for (size_t i = 0; i < assets.size(); ++i) m_lookedAhead[accesses[i]] = CLookedAhead{assets[i], infos[i], action};
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

bool CCataloger::takeLookedAhead(IAssetAccess* access, CAssetBaseInfo* info, int* action) {
  CLookedAhead taken;
  {
    const CCthLockGuard<CCthSimpleLock> guard(m_lookedAheadLock);
    if (!guard.locked()) return false;
    const auto it = m_lookedAhead.find(access);
    if (it == m_lookedAhead.end()) return false;
    taken = std::move(it->second);
    m_lookedAhead.erase(it);
  }
  *info = taken.info;
  *action = taken.action;
  // The access is released outside the lock.
  return true;
}

void CCataloger::dropLookedAhead() {
  std::unordered_map<IAssetAccess*, CLookedAhead> dropped;
  const CCthLockGuard<CCthSimpleLock> guard(m_lookedAheadLock);
  if (guard.locked()) dropped.swap(m_lookedAhead);
}

int CCataloger::addSubAssetsToWorkQueue(CAppEnv* appEnv, IAssetAccess* container, int containerVirtualItemID,
                                        int containerWasCopied, int catalogID, CItemCollection* collection) {
  return addSubAssetsToWorkQueue(openContainedAssets(appEnv, container, m_queuedFolders), containerVirtualItemID,
                                 containerWasCopied, catalogID, collection);
}

int CCataloger::addSubAssetsToWorkQueue(IAssetParser* contents, int containerVirtualItemID, int containerWasCopied,
                                        int catalogID, CItemCollection* collection) {
  if (!contents) return 1;
  const auto queue = [&](IAssetAccess* contained) {
    return m_workManager.addAsset(contained, containerVirtualItemID, ID_AssetRelationContains, containerWasCopied,
                                  catalogID);
  };
  // A look that found records stops the looking: the folder was cataloged
  // before, and the threads look each file up.
  int action = 0;
  bool looking = looksAhead(collection, &action);
  size_t group = kFirstLookAhead;
  std::vector<CInterfacePtr<IAssetAccess>> pending;
  const auto queuePending = [&] {
    if (looking && !pending.empty()) looking = lookAheadInCatalog(collection, pending, action) != 0;
    for (size_t i = 0; i < pending.size(); ++i) {
      if (queue(pending[i])) continue;
      // Those queued stay so; a later call tries the rest.
      pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(i));
      return 0;
    }
    pending.clear();
    group = std::min(2 * group, kMostLookAhead);
    return 1;
  };
  const int walked = forEachContainedAsset(
      contents, [this] { return runEnded(); },
      [&](IAssetAccess* contained) {
        if (!looking) return queue(contained);
        try {
          pending.emplace_back(contained);
        } catch (const std::bad_alloc&) {
          return uerNoError(kOutOfMemory);
        }
        return pending.size() < group || queuePending() ? 1 : 0;
      });
  // What the walk found before a failure is queued, as it was found.
  const int queued = queuePending();
  return walked && queued;
}
