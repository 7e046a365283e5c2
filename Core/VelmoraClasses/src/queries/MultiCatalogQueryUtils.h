// What the queries over the member catalogs of a multi-catalog collection
// share (MultiCatalogQueryUtils.cpp, QuickSearchQueryUtils.cpp,
// StatisticsQueryUtils.cpp).

#ifndef MULTI_CATALOG_QUERY_UTILS_H
#define MULTI_CATALOG_QUERY_UTILS_H

#include "CMultiItemCollection.h"
#include "CStdSet.h"

// Calls `visit(catalogID)` for each member catalog of `collection`, in
// ascending ID order; 0 when the IDs cannot be had or at the first visit
// that answers 0.
template <class Visit>
int forEachCatalogID(CMultiItemCollection* collection, Visit visit) {
  CStdSet<int> ids;
  if (!collection->getCatalogIDs(&ids)) return 0;
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  for (int id = 0; it.next(&id);) {
    if (!visit(id)) return 0;
  }
  return 1;
}

#endif  // MULTI_CATALOG_QUERY_UTILS_H
