// tFilterApplyState: what one record-filter run of the multi-catalog
// collection works on (SuperCollectionRecordFilters.cpp): the record
// filter set's values, the tables of both table names per catalog, a
// find-nothing query per catalog, and the items found so far. It lives for
// one run, on the running thread, and needs no lock.

#ifndef FILTER_APPLY_STATE_H
#define FILTER_APPLY_STATE_H

#include "CStdPtrMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IQuery.h"
#include "ITable.h"
#include "ItemIdentifier.h"

struct tFilterApplyState {
  // From the record filter set; the alternate-family search changes
  // direction and scope on its way.
  _GUID relation = ID_AssetRelationContains;
  int32 direction = 0;
  int32 scope = 0;
  int32 typeRestrictionMode = -1;
  CStdSet<_GUID> typeRestrictions;
  int32 queryInUse = 0;

  CXString sourceTableName;
  // Catalog ID to its table of the selected items, and of the collection.
  CStdPtrMap<int, ITable*> sourceTables;
  CStdPtrMap<int, ITable*> tables;
  // Catalog ID to a query on the collection's table that finds nothing.
  CStdPtrMap<int, IQuery*> queries;

  // The items found, in the order found, and the same as a set.
  CStdVector<tItemIdentifier> result;
  CStdSet<tItemIdentifier> inResult;
  // Items that may not join the result (again).
  CStdSet<tItemIdentifier> visited;
};

#endif  // FILTER_APPLY_STATE_H
