// CItemQueue and CItemContainer: the bounded first-in, first-out hand-over
// of prepared items from a cataloging run's reading threads to its owning
// thread, which alone writes to the catalog.
//
// A container carries one prepared item with what storing it needs: its
// virtual item ID (AXRManager.h), its relation to its container asset, the
// cataloging decision, its asset access and the temporary copies of assets
// made while it was read. The copies still listed when the container goes
// are deleted; the owning thread clears the list of an item it stored, so
// that its copies stay.
//
// Every operation returns 1 on success and 0 on failure.

#ifndef ITEM_QUEUE_H
#define ITEM_QUEUE_H

#include "CCthRecursiveLock.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdPtrVector.h"
#include "CWakeUpCount.h"
#include "IAssetAccess.h"

class CItem;

class CItemContainer : public virtual CObjectHeap {
 public:
  // A container with one reference for the caller, holding a reference on
  // `item` and `access` (either may be null) and on every copy. Error 1000
  // when memory runs out.
  static int newObject(CItem* item, int virtualItemID, const _GUID& relation, int processingMethod,
                       IAssetAccess* access, const CStdPtrVector<IAssetAccess*>& copiedAssets,
                       CItemContainer** container);
  ~CItemContainer() override;

  // Replaces what the container holds, its list of copies included (the
  // copies listed before are forgotten, not deleted).
  int initialize(CItem* item, int virtualItemID, const _GUID& relation, int processingMethod, IAssetAccess* access,
                 const CStdPtrVector<IAssetAccess*>& copiedAssets);

  // The item with one reference; error 54 when the container holds none.
  int getItem(CItem** item);
  int getVirtualItemID(int* id);
  int getAssetRelationID(_GUID* relation);
  // The cataloger's processing decision for the item.
  int getProcessingMethod(int* method);
  // The access with one reference; 0 when there is none.
  int getAssetAccess(IAssetAccess** access);
  // 1 in `*copied` while the container lists copies.
  int wasAssetCopied(int* copied);
  // Forgets the copies without deleting them.
  int clearCopiedAssets();
  // Deletes every listed copy, silently skipping those that refuse, and
  // forgets them.
  int deleteCopiedAssets();
  // Deletes the listed copies and drops the access and the item.
  void reset() override;
  // A silent container's record is stored and mapped like any other but
  // fires no event: another container of the same asset carries it.
  int markSilent();
  int isSilent(int* silent);

 private:
  CItemContainer();

  CCthSimpleLock m_lock;
  CItem* m_item = nullptr;
  int m_virtualItemID = -1;
  _GUID m_relation = {};
  int m_processingMethod = 0;
  CInterfacePtr<IAssetAccess> m_access;
  CStdPtrVector<IAssetAccess*> m_copiedAssets;
  int m_silent = 0;
};

// Producers are the reading threads, the consumer is the owning thread.
// Once the queue is shut down no producer adds to it any more, so nothing
// is left behind for a consumer that has stopped taking.
class CItemQueue {
 public:
  CItemQueue();
  // Shuts the queue down, then releases the containers still queued.
  ~CItemQueue();
  CItemQueue(const CItemQueue&) = delete;
  CItemQueue& operator=(const CItemQueue&) = delete;

  // REQUIRES: no item has been added yet.
  int setMaximumQueueSize(unsigned size);
  // Signalled after each added item, for a consumer that waits for one.
  // REQUIRES: no item has been added yet; `added` outlives the queue.
  void notifyAddedTo(CWakeUpCount* added) { m_addedNotice = added; }
  // Appends `container` with a reference of the queue's own, waiting in
  // steps of at most 100 ms while the queue is full. 0, adding nothing,
  // once the queue is shut down.
  int addItem(CItemContainer* container);
  // Hands the oldest container and its reference to the caller, without
  // waiting; 0 when the queue is empty.
  int getNextItem(CItemContainer** container);
  int getQueueSize(unsigned* size);
  // Makes every waiting and later addItem fail.
  int shutdownQueue();

 private:
  CCthRecursiveLock m_lock;
  CStdPtrVector<CItemContainer*> m_items;
  unsigned m_maximumSize = 0;
  // Moves when an item leaves, waking one waiting producer for the room,
  // and at shutdown, waking every one: the owning thread takes a batch's
  // items in a burst, and an event that let one producer through per
  // burst left the others asleep until their wait's bound while the queue
  // stood empty.
  CWakeUpCount m_itemTaken;
  CWakeUpCount* m_addedNotice = nullptr;
  int m_shutdown = 0;
};

#endif  // ITEM_QUEUE_H
