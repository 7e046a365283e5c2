// The searches of the in-process multi-catalog collection
// (SuperCollectionLocal.h). Each member collection runs its own query in
// the catalog engine under the state lock; the content events that the
// members send on this thread meanwhile are dropped, since the list is
// then rebuilt from all of them at once, in catalog order, and sorted.
// Item events of other threads wait in the change list until the search
// is over.

#include "CCthLockGuard.h"
#include "CItemCollection.h"
#include "StatisticsManager.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionLocal.h"

namespace {

using tGuard = CCthLockGuard<CCthRecursiveLock>;

}  // namespace

template <class Search>
int CSuperCollectionLocal::searchEachCatalog(Search search) {
  return changeAsBatch([&](int* changed, int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
    return eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
             return succeeded(search(catalogID, entry.collection()));
           }) &&
           reloadItemsAfterFind_locked(nullptr, changed, mode, direction, fields);
  });
}

int CSuperCollectionLocal::reloadItemsAfterFind_locked(unsigned int* count, int* sortingChanged, int* mode,
                                                       int* direction, CStdVector<tSortFieldDescriptor>* sortFields) {
  // Changes queued until now are in what the members hold.
  ++m_rebuilds;
  {
    tGuard items(m_itemsLock);
    if (!items.locked() || !m_items.clear()) return 0;
  }
  unsigned added = 0;
  return eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
           return appendItemsOf(catalogID, entry.collection(), 0, &added);
         }) &&
         updateSorting_locked(1, sortingChanged, mode, direction, sortFields) && (!count || countItems(count));
}

namespace {

// A query on `table` that finds no record.
int findNothingOn(const CXString& table, IQuery** query) {
  return succeeded(createQueryInstance(query)) && succeeded((*query)->setTable(table)) &&
         succeeded((*query)->setSpecial(kQueryFindNone));
}

}  // namespace

int CSuperCollectionLocal::searchMembers_locked(const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine) {
  CInterfacePtr<IQuery> nothing;
  if (!findNothingOn(m_tableName, &nothing)) return 0;
  return eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
    ICollection* const collection = entry.collection();
    CInterfacePtr<IQuery> query;
    if (!queries.get(catalogID, &query)) return succeeded(collection->queryNew(nothing));
    switch (combine) {
      case kQueryCombineNew:
        return succeeded(collection->queryNew(query));
      case kQueryCombineWithin:
        return succeeded(collection->queryIn(query));
      case kQueryCombineExtend:
        return succeeded(collection->queryExtend(query));
      default:
        return 1;
    }
  });
}

int CSuperCollectionLocal::find(const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine) {
  // The engine adds the search terms and catalog names of the queries it
  // runs on this thread to the current logger.
  CSearchStatisticsLogger logger;
  const int found =
      changeAsBatch([&](int* changed, int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
        return searchMembers_locked(queries, combine) &&
               reloadItemsAfterFind_locked(nullptr, changed, mode, direction, fields);
      });
  // The list was rebuilt and announced: a log that cannot be written
  // leaves its error on the thread but does not undo the search.
  if (found) logger.log();
  return found;
}

int CSuperCollectionLocal::findAll() {
  return searchEachCatalog([](int32, ICollection* collection) { return collection->findAll(); });
}

int CSuperCollectionLocal::removeAllItems() {
  CInterfacePtr<IQuery> nothing;
  return findNothingOn(m_tableName, &nothing) &&
         searchEachCatalog([&](int32, ICollection* collection) { return collection->queryNew(nothing); });
}
