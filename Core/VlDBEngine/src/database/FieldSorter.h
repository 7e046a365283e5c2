// CFieldSorter: orders items of several catalogs by one field. Each catalog
// contributes a private sort index of the field over its collection; before
// sorting, the indexes are merged into one ordinal per item, equal values
// sharing an ordinal across catalogs, so that comparisons read no records.
// The record-ID and catalog-name fields need no index and compare directly.
// Item changes keep the ordinals current; ordinals are never renumbered
// down, so deletions leave gaps.
//
// A string enumeration orders by one merged list of the catalogs' values:
// when every catalog orders its values by name the list is sorted by name,
// when every catalog keeps its list order the lists are merged with each
// value right after an equally named one, and when the kinds are mixed
// the list goes by value ID, then catalog. Values of different catalogs
// keep distinct, adjacent places even when their names are equal.
//
// Not thread-safe on its own: its owner serialises every call. Results: 1
// on success, 0 with the error raised (1000 out of memory, 8016 a missing
// interface, 8049 an unknown field or item).

#ifndef FIELD_SORTER_H
#define FIELD_SORTER_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdMap.h"
#include "CStdPtrMap.h"
#include "CStdVector.h"
#include "CXString.h"
#include "database/CollectionSorting.h"
#include "ICollection.h"
#include "IProgress.h"
#include "IRecord.h"
#include "ITempFile.h"
#include "ItemIdentifier.h"

class CFieldSorter : public virtual CObjectHeap {
 public:
  static constexpr int kCacheSize = 8;

  // A new sorter with one reference.
  static int newObject(ITempFile* tempFile, const _GUID& field, int32 direction, CFieldSorter** out);

  CFieldSorter();
  ~CFieldSorter() override;
  void reset() override;

  int initialize(ITempFile* tempFile, const _GUID& field, int32 direction);
  int getFieldUID(_GUID* field);
  int getFieldName(CXString* name);
  int getSortDirection(int32* direction);
  // 0 ascending, 1 descending; every catalog's index follows.
  int setSortDirection(int32 direction);

  int addCollection(int32 catalogID, ICollection* collection, IProgress* progress);
  int removeCollection(int32 catalogID, ICollection* collection);

  // Makes the ordinals current (nothing when they are).
  int prepareForSorting();
  // *result below 0 when a sorts first. Without noTieBreak, equal values
  // order by catalog and record ID.
  int compare(const tItemIdentifier& a, const tItemIdentifier& b, int noTieBreak, int* result);
  // The ordinal with the direction folded in; items without a value last.
  int getItemOrdinal(const tItemIdentifier& item, int* ordinal);
  int getSortOrder(const tItemIdentifier& item, int* found, int* ordinal);
  int countItemsWithValues(unsigned* count);

  int itemAdded(int32 catalogID, int32 recordID, IRecord* record);
  int itemUpdated(int32 catalogID, int32 recordID, IRecord* oldRecord, IRecord* newRecord);
  int itemDeleted(int32 catalogID, int32 recordID, IRecord* record);

 private:
  struct tCacheEntry {
    int32 catalogID = 0;
    int32 recordID = -2;  // -2: free
    int found = 0;
    int ordinal = 0;
  };
  struct tCollectionState;

  static unsigned long long itemKey(int32 catalogID, int32 recordID);
  int isIndexed() const { return !isDirectField; }
  void freeCache();
  int addCatalogName(int32 catalogID, ICollection* collection);
  int addFieldSorting(int32 catalogID, ICollection* collection);
  int mergeSortIndexes();
  // The merged value list of a string enumeration, and the items' order
  // numbers in it.
  int rebuildStringEnumOrder();
  int numberEnumItems();
  int openStates(CStdVector<tCollectionState>* states);
  int ordinalForNewValue(const tAnyIndexKey& key, const CXString& text, int* ordinal);
  int shiftOrdinalsFrom(int ordinal);
  int compareCatalogNames(const tItemIdentifier& a, const tItemIdentifier& b, int noTieBreak, int* result);
  int compareByOrdinals(const tItemIdentifier& a, const tItemIdentifier& b, int noTieBreak, int* result);

  CCthRecursiveLock lock;
  CInterfacePtr<ITempFile> tempFile;
  int isDirectField = 0;
  _GUID fieldUID{};
  CXString fieldName;
  int32 fieldType = 0;
  int32 direction = 0;
  CStdPtrMap<int, ICollection*> collections;
  tCacheEntry orderCache[kCacheSize];
  int nextCacheEntry = 0;
  CStdVector<int> catalogOrder;
  // Per (catalog, value ID) as itemKey makes it, the value's order number.
  CStdMap<unsigned long long, int> enumOrderNumbers;
  CStdPtrMap<int, CCollectionSorting*> sortings;
  int prepared = 0;
  CStdMap<unsigned long long, int> ordinals;
  int ordinalCount = 0;
};

// Keys of one index kind in index order: below 0 when a comes first.
int compareAnyIndexKeys(const tAnyIndexKey& a, const tAnyIndexKey& b);

#endif  // FIELD_SORTER_H
