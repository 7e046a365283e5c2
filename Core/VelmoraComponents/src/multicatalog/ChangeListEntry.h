// tChangeListEntry: one item change that a member catalog reported to a
// multi-catalog collection, queued until the collection can apply it
// (SuperCollectionChanges.cpp). The indexes come in as the positions in
// the reporting collection and go out as those in the collection's list.

#ifndef CHANGE_LIST_ENTRY_H
#define CHANGE_LIST_ENTRY_H

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "IRecord.h"
#include "OrvanGUID.h"

enum tChangeKind : u32 {
  kChangeItemAdded = 0,
  kChangeItemUpdated = 1,
  kChangeItemDeleted = 2,
};

struct tChangeListEntry {
  tChangeKind kind = kChangeItemAdded;
  int32 catalogID = 0;
  int32 recordID = 0;
  // Before the change (updated, deleted) and after it (added, updated).
  CInterfacePtr<IRecord> oldRecord;
  CInterfacePtr<IRecord> newRecord;
  // The fields an update changed.
  CStdSet<_GUID> changedFields;
  // -1 for an addition.
  int32 oldIndex = -1;
  // -1 for a deletion.
  int32 newIndex = -1;
  // How many times the list had been rebuilt from its members when the
  // change was queued.
  u32 rebuilds = 0;
};

#endif  // CHANGE_LIST_ENTRY_H
