// CAXRManager: the contained-asset bookkeeping of one cataloging run.
//
// The reading threads prepare records before the owning thread stores them,
// so a container has no record ID yet when its contents are read. A virtual
// item ID (negative, from -1000 down, never a record ID) stands for it until
// the owning thread maps it to the stored record. During an update the
// manager remembers which records each container contained when its update
// began; those not seen inside it again lose their link at the end of the
// run.
//
// Every operation returns 1 on success and 0 on failure, and holds the
// manager's lock.

#ifndef AXR_MANAGER_H
#define AXR_MANAGER_H

#include "CAssetReference.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IPack.h"

class CItem;
class CVelmoraSession;
class CItemCollection;

class CAXRManager {
 public:
  // What a virtual item ID stands for; copies share the reference.
  struct CMapValue {
    // The stored record, or the virtual ID itself until mapped.
    int recordID = 0;
    // The record's asset name, else its record name.
    CXString name;
    // The levels of the record's asset reference in pack form, and the
    // session to make the reference in: the reference an item hands out
    // holds the item, and a run maps every record it stores, which must
    // go once it is saved. Null when the record has no asset reference
    // with a value.
    CInterfacePtr<IPack> referenceLevels;
    CInterfacePtr<CVelmoraSession> session;
    // Whether an asset contained in the record's may still ask for the
    // reference; without, the levels are not kept (a run maps every file
    // it stores, and most files contain nothing).
    bool hostsAssets = true;

    bool operator==(const CMapValue& other) const { return recordID == other.recordID; }
  };

  CAXRManager() = default;
  ~CAXRManager();
  CAXRManager(const CAXRManager&) = delete;
  CAXRManager& operator=(const CAXRManager&) = delete;

  // A new virtual item ID, mapped to itself with no name and no reference.
  int createVirtualItemID(int* id);
  int deleteVirtualItemID(int id);
  int hasMapping(int id, int* has);
  // Each out-parameter may be null; the reference, made anew from the
  // mapped levels, comes with one reference (null when there is none). 0
  // when `id` is not mapped or the reference cannot be made.
  int getMappedItemInfo(int id, int* recordID, CXString* name, CAssetReference** reference);
  // Notes that the asset `id` stands for contains nothing: its mapping
  // keeps no reference from then on. 1 when `id` is not mapped.
  int setHostsNoAssets(int id);
  // Maps `id` to the stored `item`, with the levels of its asset reference
  // unless setHostsNoAssets was called for `id`; when a query of the item
  // fails the mapping stays as it was.
  int setMappedItem(int id, CItem* item);
  // Remembers the records that `container` lists under Contains before its
  // update; nothing when its table has no contained-assets field.
  int buildReferencedItemList(CItem* container);
  // Notes that the container still contains `itemID` (-1: no record yet,
  // ignored).
  int removeReferencedItem(int containerID, int itemID);
  // Unlinks, in ascending container order, every remembered record not
  // seen again from its container, saving the container through
  // `collection` with the asset-handling set. A failure ends the pass; the
  // containers done before keep their changes.
  int removeNoLongerContainedItems(CItemCollection* collection, const CXString& assetHandlingSet);

 private:
  // REQUIRES: m_lock is held. Forgets the container's set and deletes it.
  void forget_locked(int containerID);
  // Unlinks the remembered records of one container.
  static int unlinkRecords(CItemCollection* collection, int containerID, const CStdSet<int>& records,
                           const CXString& assetHandlingSet);

  CCthRecursiveLock m_lock;
  int m_nextVirtualItemID = -1000;
  CStdMap<int, CMapValue> m_mappedItems;
  // Container record ID to the records not yet seen again: never empty,
  // owned.
  CStdMap<int, CStdSet<int>*> m_referencedItems;
};

#endif  // AXR_MANAGER_H
