// CCollectionSorting: the sort index of one collection for one field. It
// holds the collection's records ordered by the field's value in an index
// of the field's key kind in the collection's temporary file, answers the
// record IDs at a range of positions (ascending or descending), reports
// where a record stands when it is added, changed or removed, finds where
// a value would stand and iterates the records in key order.
//
// Order, position p from 0 in ascending direction: the records with a
// value by key and then record ID, then the records without a value by
// record ID. Descending reverses the valued part, and the records without
// a value follow, reversed among themselves. A string enumeration orders
// its values by the table's value order (`enumOrder`); a value the list no
// longer has counts as no value. The record-ID and catalog-name fields
// have no value index: their order is that of the collection's ID list.
//
// Results: 1 on success, 0 with the error raised (8071 the temporary file
// is gone, 8049 an index type outside 1 to 6, 8016 the table cannot tell
// the field's sort information, 1000 out of memory). Every operation takes
// the object's recursive lock; counts changed by a failing step stay.

#ifndef COLLECTION_SORTING_H
#define COLLECTION_SORTING_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdMap.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IIDList.h"
#include "IIndexIterator.h"
#include "IIntegerIndex.h"
#include "IMasterTable.h"
#include "ILongIntegerIndex.h"
#include "IRealIndex.h"
#include "IRecord.h"
#include "IStringIndex.h"
#include "ITable.h"
#include "ITempFile.h"

// Where a searched value stands in a sort index.
enum tItemStateInIndex : int32 {
  kItemStateEqual = 0,    // an entry with an equal key exists
  kItemStateGreater = 1,  // no equal key, but a greater one
  kItemStateAfterAll = 2, // no equal or greater key
};

// A record's value of the field (CollectionSorting.cpp).
struct tSortValue;

class CCollectionSorting : public virtual CObjectHeap {
 public:
  // The record-ID and catalog-name fields, ordered by the collection's list.
  static constexpr unsigned kRecordIDField = 0xFFFFFFFEu;
  static constexpr unsigned kCatalogNameField = 0xFFFFFFFBu;

  // A new, unbuilt sort index in ascending direction, with one reference.
  static int newObject(ITempFile* tempFile, unsigned fieldID, CCollectionSorting** out);

  CCollectionSorting(ITempFile* tempFile, unsigned fieldID);
  ~CCollectionSorting() override;
  // Drops the temporary file: later builds fail with 8071.
  void reset() override;

  int initialize(ITempFile* tempFile, unsigned fieldID);
  // Builds the index for the records `ids` of `table`; a second build
  // describes only the new IDs. For the special fields `ids` itself is
  // kept (the collection's own list, not a copy).
  int sortIDs(ITableBrowsing* table, IIDList* ids);
  // The IDs at positions from .. from + count - 1 in the current direction.
  int getIDs(int from, int count, int* ids, int* got);

  // Keep the index current and report positions in the current direction.
  // `record` of removeRecord is the record as it was. For the special
  // fields, the collection's list has already changed.
  int addRecord(int id, IRecord* record, int* position);
  int removeRecord(int id, IRecord* record, int* position);
  int updateRecord(int id, IRecord* oldRecord, IRecord* newRecord, int* oldPosition, int* newPosition);

  // 0 ascending, 1 descending.
  int setSortDirection(int direction);
  int countItemsWithValues(unsigned* count);

  // The field's value of `record` as a key; a text's key is its text.
  int getRecordValue(IRecord* record, int* hasValue, tAnyIndexKey* key, CXString* text);
  // Where a value stands: *recordID the first record with the value, or of
  // the first greater one (its key in *nextKey). Texts are searched by
  // `text`, string enumerations by the value ID in `key`.
  int findItemByValue(const tAnyIndexKey& key, tItemStateInIndex* state, int* recordID, const CXString& text,
                      tAnyIndexKey* nextKey);
  // (key, record ID) in ascending key order, with a reference; none for the
  // special fields.
  int indexIterator(IIndexIterator** iterator);
  // Calls the callback of the index's kind for every entry in key order.
  int enumerateIndex(tBTreeEntryProc stringProc, tIntegerIndexEnumProc integerProc,
                     tLongIntegerIndexEnumProc longProc, tRealIndexEnumProc realProc, void* context);

  // String enumerations: the sort position of index position `index`, and
  // the index position of the first entry of value `valueID`.
  int mapEnumIndexToSorting(int index, int* position);
  int getEnumIndexInIndex(int valueID, int* index);
  // String enumerations: the value list the index was built with (value
  // IDs in order, their names) and its sort type (0 list order, 1 by
  // name); all empty for other fields.
  int getStringEnumOrder(tStringEnumSortType* sortType, CStdVector<int>* valueIDs, CStdMap<int, CXString>* names);

  // The temporary file with a reference (8071 when it is gone); the table
  // argument is not used.
  int checkConsistency(ITempFile** tempFile, ITableBrowsing** table);
  // A copy of the index in `target`.
  int clone(ITempFile* target, CCollectionSorting** out);

 private:
  // Calls operation(index) with the value index of `indexType`; 8049 for
  // another type.
  template <class Operation>
  int withIndex(Operation&& operation);
  int isSpecialField() const;
  int isStringEnum() const;
  int createValueIndex(ITempFile* file, tSortIndexType type);
  int copyValueIndexFrom(CCollectionSorting& source);
  // A string enumeration's value the list no longer has is no value.
  int readRecordValue(IRecord* record, tSortValue* value);
  int buildStringEnumCounts();
  int dropStaleValue(u32 value, int first, int last);
  // Ascending reads of the valued part and of the records without a value.
  int readValued(int first, int count, int* ids);
  int readWithoutValue(int first, int count, int* ids);
  // Index positions of a value's entry (a string enumeration's count
  // follows the change).
  int addValue(int id, const tSortValue& value, int* index);
  int removeValue(int id, const tSortValue& value);
  int valueIndex(int id, const tSortValue& value, int* index);
  // The position in the current direction of a valued entry at `index`,
  // and of the record at `index` among those without a value.
  int valuedPosition(int index, int* position);
  int withoutValuePosition(int index) const;
  int adjustCount(int valueID, int delta);
  int countWithoutValue();
  int findEnumValue(const tAnyIndexKey& key, tItemStateInIndex* state, int* recordID, tAnyIndexKey* nextKey);

  CCthRecursiveLock lock;
  CInterfacePtr<ITempFile> tempFile;
  unsigned fieldID;
  int32 direction = 0;
  int32 fieldType = 0;
  unsigned valueCount = 0;
  unsigned noValueCount = 0;
  tSortIndexType indexType{};
  CInterfacePtr<IIDList> allIDs;
  CInterfacePtr<IIntegerIndex> integerIndex;
  CInterfacePtr<ILongIntegerIndex> longIndex;
  CInterfacePtr<IStringIndex> stringIndex;
  CInterfacePtr<IRealIndex> realIndex;
  CInterfacePtr<IIDList> noValueIDs;
  tStringEnumSortType enumSortType = 0;
  CStdVector<int> enumOrder;
  CStdMap<int, unsigned int> enumCounts;
  CStdMap<int, CXString> enumNames;
};

#endif  // COLLECTION_SORTING_H
