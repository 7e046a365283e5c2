// The item queue between a run's reading threads and its owning thread, and
// the containers it carries (ItemQueue.h).

#include "ItemQueue.h"

#include <new>
#include <optional>

#include "CCthLockGuard.h"
#include "CItem.h"
#include "cataloging/CatalogingStageTimes.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// The longest a producer waits on a full queue before it looks again; a
// taken item or the shutdown ends the wait sooner.
constexpr unsigned kFullQueueWaitMs = 100;

}  // namespace

CItemContainer::CItemContainer() : CObjectHeap("ItemContainer") {}

CItemContainer::~CItemContainer() { reset(); }

// Hands the new container to the caller only when it was filled completely. `*container` is null
// from the start, so every failure leaves null there.
int CItemContainer::newObject(CItem* item, int virtualItemID, const _GUID& relation, int processingMethod,
                              IAssetAccess* access, const CStdPtrVector<IAssetAccess*>& copiedAssets,
                              CItemContainer** container) {
  *container = nullptr;
  CItemContainer* const made = new (std::nothrow) CItemContainer;
  if (!made) return uerNoError(kOutOfMemory);
  // A container that could not be filled goes back through Release, not delete, and its
  // destructor's reset then gives up what initialize had already stored.
  if (!made->initialize(item, virtualItemID, relation, processingMethod, access, copiedAssets)) {
    made->Release();
    return 0;
  }
  *container = made;
  return 1;
}

int CItemContainer::initialize(CItem* item, int virtualItemID, const _GUID& relation, int processingMethod,
                               IAssetAccess* access, const CStdPtrVector<IAssetAccess*>& copiedAssets) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  // The new item gets its reference before the old one loses its own, so that passing the item
  // already held cannot drop its last reference in between.
  if (item) item->AddRef();
  if (m_item) m_item->Release();
  m_item = item;
  m_virtualItemID = virtualItemID;
  m_relation = relation;
  m_processingMethod = processingMethod;
  m_access = access;
  m_silent = 0;
  return m_copiedAssets.clear() && m_copiedAssets.addAll(copiedAssets);
}

// The caller gets a reference of its own and has to release it. A container without an item
// reports kMissingMember, while a lock that could not be taken just returns 0.
int CItemContainer::getItem(CItem** item) {
  *item = nullptr;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_item) return uerNoError(kMissingMember);
  m_item->AddRef();
  *item = m_item;
  return 1;
}

int CItemContainer::getVirtualItemID(int* id) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *id = m_virtualItemID;
  return 1;
}

int CItemContainer::getAssetRelationID(_GUID* relation) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *relation = m_relation;
  return 1;
}

int CItemContainer::getProcessingMethod(int* method) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *method = m_processingMethod;
  return 1;
}

// A container without an access returns 0 with null in `*access` and sets no error here, unlike
// getItem.
int CItemContainer::getAssetAccess(IAssetAccess** access) {
  *access = nullptr;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked() || !m_access) return 0;
  m_access->AddRef();
  *access = m_access;
  return 1;
}

// Answered from the list of copies, so it turns to 0 once clearCopiedAssets or deleteCopiedAssets
// has emptied that list.
int CItemContainer::wasAssetCopied(int* copied) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *copied = m_copiedAssets.isEmpty() ? 0 : 1;
  return 1;
}

int CItemContainer::markSilent() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  m_silent = 1;
  return 1;
}

int CItemContainer::isSilent(int* silent) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *silent = m_silent;
  return 1;
}

// Forgets the copies without deleting them. Copies that are to outlive the container have to be
// forgotten here before its last release, since the destructor deletes whatever is still listed.
int CItemContainer::clearCopiedAssets() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return guard.locked() && m_copiedAssets.clear();
}

int CItemContainer::deleteCopiedAssets() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (m_copiedAssets.isEmpty()) return 1;
  {
    // A copy that cannot be deleted is left where it is: the item it
    // belonged to is done either way.
    CuerSilentScope silent;
    for (unsigned i = 0; i < m_copiedAssets.size(); ++i) {
      CInterfacePtr<IAssetAccess> copy;
      if (m_copiedAssets.get(i, &copy)) copy->deleteAsset();
    }
  }
  return m_copiedAssets.clear();
}

void CItemContainer::reset() {
  // Runs before the guard below because deleteCopiedAssets takes m_lock itself.
  deleteCopiedAssets();
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  m_access = nullptr;
  if (m_item) m_item->Release();
  m_item = nullptr;
}

CItemQueue::CItemQueue() = default;

CItemQueue::~CItemQueue() {
  // Shutting down first makes a waiting or later addItem return 0, so nothing is added once the
  // items are cleared.
  shutdownQueue();
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  m_items.clear();
}

int CItemQueue::setMaximumQueueSize(unsigned size) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  m_maximumSize = size;
  return 1;
}

// Blocks while the queue is full and returns 0 only on shutdown or failure. With a maximum of 2
// and two containers queued, a third add waits; getNextItem takes one, the size falls to 1, and
// the next pass adds the third.
int CItemQueue::addItem(CItemContainer* container) {
  std::optional<CCatalogingStageScope> waiting;
  for (;;) {
    // Read before the look: an item taken after it ends the wait at once.
    const uint64_t seen = m_itemTaken.current();
    {
      CCthLockGuard<CCthRecursiveLock> guard(m_lock);
      // Shutdown is looked at before the size, so a queue that is shut down refuses containers
      // even when it has room.
      if (!guard.locked() || m_shutdown) return 0;
      if (m_items.size() < m_maximumSize) {
        if (!m_items.add(container)) return 0;
        if (m_addedNotice) m_addedNotice->signal();
        return 1;
      }
    }
    // The stage scope starts at the first wait and lasts until the return, so an add that finds
    // room at once counts no queue wait and repeated waits count as one.
    if (!waiting) waiting.emplace(kCatalogingStageQueueWait);
    m_itemTaken.waitPast(seen, kFullQueueWaitMs);
  }
}

// Takes the oldest container and never waits for one: an empty queue returns 0 just as a failure
// does. It does not look at m_shutdown, so containers queued before the shutdown can still be
// taken.
int CItemQueue::getNextItem(CItemContainer** container) {
  *container = nullptr;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked() || m_items.isEmpty() || !m_items.remove(0, container)) return 0;
  }
  // Signalled outside the lock, which the producer it wakes takes.
  m_itemTaken.signalOne();
  return 1;
}

int CItemQueue::getQueueSize(unsigned* size) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *size = m_items.size();
  return 1;
}

int CItemQueue::shutdownQueue() {
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    // Set before the signal: a producer that reads the count after the signal finds the flag, and
    // one that read it earlier has its wait ended by the signal.
    m_shutdown = 1;
  }
  m_itemTaken.signal();
  return 1;
}
