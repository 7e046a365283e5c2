// The collection sets that the exchange-file writers export from: one
// collection, or one per member catalog of a multi-catalog collection.

#ifndef VELMORA_CLASSES_EXPORT_COLLECTIONS_H
#define VELMORA_CLASSES_EXPORT_COLLECTIONS_H

#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CStdPtrSet.h"
#include "CStdSet.h"

namespace exchange {

// The set of `collection` alone.
inline int collectionSet(CItemCollection* collection, CStdPtrSet<CItemCollection*>* set) {
  return set->add(collection);
}

// The collections `memberOf(catalogID, &collection)` hands out for the
// catalogs of `multi`, in ascending catalog ID.
template <class Multi, class Member>
int collectionSet(Multi* multi, int (Multi::*memberOf)(int, Member**), CStdPtrSet<CItemCollection*>* set) {
  CStdSet<int> catalogIDs;
  if (!multi->getCatalogIDs(&catalogIDs)) return 0;
  CStdSet<int>::CIterator it;
  if (!catalogIDs.iterator(&it)) return 0;
  int catalogID = 0;
  while (it.next(&catalogID)) {
    CInterfacePtr<Member> member;
    if (!(multi->*memberOf)(catalogID, &member) || !set->add(member)) return 0;
  }
  return 1;
}

}  // namespace exchange

#endif  // VELMORA_CLASSES_EXPORT_COLLECTIONS_H
