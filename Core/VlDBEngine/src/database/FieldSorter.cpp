// The field sorter (FieldSorter.h): catalogs, the merge of their sort
// indexes into shared ordinals, comparisons and item changes.

#include "database/FieldSorter.h"

#include <cstring>
#include <new>

#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "FieldIdentifiers.h"
#include "schema/FieldTypeCodes.h"
#include "ICollectionPrivate.h"
#include "IDatabase.h"
#include "IIndexIterator.h"
#include "ITable.h"
#include "common/QueryPart.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// One catalog's place in the merge of the sort indexes.
struct CFieldSorter::tCollectionState {
  int32 catalogID = 0;
  tAnyIndexKey key{};
  int recordID = 0;
  CInterfacePtr<IIndexIterator> iterator;
};

namespace {

template <class T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

int catalogName(ICollection* collection, CXString* name) {
  CInterfacePtr<ICollectionPrivate> part;
  CInterfacePtr<IDatabase> database;
  return queryPart(collection, IID_ICollectionPrivate, &part) && ok(part->getIDatabase(&database)) &&
         ok(database->getName(name));
}

// Advances a merge state; *more 0 when its index has no further entry.
int advance(IIndexIterator* iterator, tAnyIndexKey* key, int* recordID, int* more) {
  return ok(iterator->hasNext(more)) && (!*more || ok(iterator->next(key, recordID)));
}

// One value of a catalog's string enumeration in the merged value list.
struct tEnumValue {
  int32 catalogID;
  int valueID;
  CXString name;
};

int sameName(const CXString& a, const CXString& b) { return a.compareTo(b, kStringCompareIgnoreCase) == 0; }

// The place right after the last value named `name`; the end when none is.
unsigned afterLastNamed(const CStdVector<tEnumValue>& values, const CXString& name) {
  for (unsigned i = values.size(); i > 0; --i) {
    tEnumValue value;
    if (values.get(i - 1, &value) && sameName(value.name, name)) return i;
  }
  return values.size();
}

// Calls visit(catalog ID, sorting) for every catalog's sort index in
// catalog order, stopping at the first failure.
template <class Visit>
int eachSorting(const CStdPtrMap<int, CCollectionSorting*>& sortings, Visit&& visit) {
  CStdPtrMap<int, CCollectionSorting*>::CIterator it;
  sortings.iterator(&it);
  int catalogID = 0;
  CInterfacePtr<CCollectionSorting> sorting;
  while (it.next(&catalogID, &sorting)) {
    if (!visit(catalogID, sorting)) return 0;
  }
  return 1;
}

}  // namespace

int compareAnyIndexKeys(const tAnyIndexKey& a, const tAnyIndexKey& b) {
  switch (a.keyType) {
    case kAnyIndexKeySigned32:
      return threeWay(int32(a.integerKey), int32(b.integerKey));
    case kAnyIndexKeyString: {
      const u32 shorter = std::min(a.stringKey.length, b.stringKey.length);
      const int bytes = std::memcmp(a.stringKey.bytes, b.stringKey.bytes, std::min<u32>(shorter, 512));
      return bytes ? (bytes < 0 ? -1 : 1) : threeWay(a.stringKey.length, b.stringKey.length);
    }
    case kAnyIndexKeyReal:
      return threeWay(a.realKey, b.realKey);
    case kAnyIndexKeyUnsigned64:
      return threeWay(a.longKey, b.longKey);
    case kAnyIndexKeySigned64:
      return threeWay(int64(a.longKey), int64(b.longKey));
    default:
      return threeWay(a.integerKey, b.integerKey);
  }
}

int CFieldSorter::newObject(ITempFile* file, const _GUID& field, int32 sortDirection, CFieldSorter** out) {
  *out = new (std::nothrow) CFieldSorter();
  if (!*out) return uerNoError(kdbeErrOutOfMemory);
  (*out)->initialize(file, field, sortDirection);
  return 1;
}

CFieldSorter::CFieldSorter() : CObjectHeap("FieldSorter") {}

CFieldSorter::~CFieldSorter() = default;

void CFieldSorter::reset() {}

int CFieldSorter::initialize(ITempFile* file, const _GUID& field, int32 sortDirection) {
  tempFile = file;
  fieldUID = field;
  direction = sortDirection;
  isDirectField = field == g_fidRecordID || field == g_fidCatalogName;
  return 1;
}

int CFieldSorter::getFieldUID(_GUID* field) {
  *field = fieldUID;
  return 1;
}

int CFieldSorter::getFieldName(CXString* name) {
  *name = fieldName;
  return 1;
}

int CFieldSorter::getSortDirection(int32* out) {
  *out = direction;
  return 1;
}

int CFieldSorter::setSortDirection(int32 newDirection) {
  if (newDirection == direction) return 1;
  direction = newDirection;
  return eachSorting(sortings,
                     [&](int32, CCollectionSorting* sorting) { return sorting->setSortDirection(newDirection); });
}

unsigned long long CFieldSorter::itemKey(int32 catalogID, int32 recordID) {
  return (static_cast<unsigned long long>(u32(catalogID)) << 32) | u32(recordID);
}

void CFieldSorter::freeCache() {
  for (tCacheEntry& entry : orderCache) entry = tCacheEntry{};
}

// ---- Catalogs

int CFieldSorter::addCollection(int32 catalogID, ICollection* collection, IProgress*) {
  prepared = 0;
  if (!collections.put(catalogID, collection)) return 0;
  if (fieldUID == g_fidRecordID) return 1;
  return fieldUID == g_fidCatalogName ? addCatalogName(catalogID, collection) : addFieldSorting(catalogID, collection);
}

int CFieldSorter::addCatalogName(int32 catalogID, ICollection* collection) {
  CXString name;
  if (!catalogName(collection, &name) || !catalogOrder.add(catalogID)) return 0;
  struct tNamed {
    int32 catalogID;
    CXString name;
  };
  // Names are read once, then the catalog IDs sorted stably by them.
  CStdVector<tNamed> named;
  for (unsigned i = 0; i < catalogOrder.size(); ++i) {
    tNamed entry{};
    CInterfacePtr<ICollection> other;
    if (!catalogOrder.get(i, &entry.catalogID) || !collections.get(entry.catalogID, &other) ||
        !catalogName(other, &entry.name) || !named.add(entry)) {
      return 0;
    }
  }
  // Case folding without a locale: a collator that cannot be made for the
  // module's language would make every name tie.
  auto before = [](void*, const tNamed& a, const tNamed& b) {
    return a.name.compareTo(b.name, kStringCompareIgnoreCase) < 0;
  };
  if (!named.stableSort(before, nullptr)) return 0;
  for (unsigned i = 0; i < named.size(); ++i) {
    tNamed entry{};
    if (!named.get(i, &entry) || !catalogOrder.set(i, entry.catalogID)) return 0;
  }
  return 1;
}

int CFieldSorter::addFieldSorting(int32 catalogID, ICollection* collection) {
  CInterfacePtr<ICollectionPrivate> part;
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldProperties2> fields;
  unsigned fieldID = 0, indexing = 0;
  tFieldType type;
  CXString name;
  if (!queryPart(collection, IID_ICollectionPrivate, &part) || !ok(part->getITable(&table)) ||
      !queryPart(table, IID_IFieldProperties2, &fields) ||
      !ok(fields->getFieldProperties(fieldUID, &fieldID, &type, &indexing, &name, nullptr, nullptr, nullptr,
                                     nullptr))) {
    return 0;
  }
  CInterfacePtr<CCollectionSorting> sorting;
  if (!ok(part->cloneCollectionFieldSorting(fieldUID, tempFile, &sorting))) return 0;
  if (!sorting->setSortDirection(direction) || !sortings.put(catalogID, sorting)) return 0;
  fieldType = int32(type.type);
  fieldName = name;
  return 1;
}

int CFieldSorter::removeCollection(int32 catalogID, ICollection*) {
  collections.remove(catalogID, nullptr);
  if (fieldUID == g_fidCatalogName) {
    int removed = 0;
    return catalogOrder.removeValue(catalogID, &removed);
  }
  if (isIndexed()) {
    sortings.remove(catalogID, nullptr);
    ordinals.clear();
    prepared = 0;
  }
  return 1;
}

int CFieldSorter::countItemsWithValues(unsigned* count) {
  *count = 0;
  return eachSorting(sortings, [&](int32, CCollectionSorting* sorting) {
    unsigned one = 0;
    if (!sorting->countItemsWithValues(&one)) return 0;
    *count += one;
    return 1;
  });
}

// ---- Ordinals

int CFieldSorter::prepareForSorting() {
  if (prepared) return 1;
  ordinals.clear();
  freeCache();
  ordinalCount = 0;
  if (isDirectField) return prepared = 1;
  prepared = fieldType == kFieldCodeStringEnum ? rebuildStringEnumOrder() && numberEnumItems() : mergeSortIndexes();
  return prepared;
}

// The catalogs' value lists are those their sort indexes were built with,
// so that every value an index holds has its order number.
int CFieldSorter::rebuildStringEnumOrder() {
  enumOrderNumbers.clear();
  CStdVector<tEnumValue> merged;
  int allByName = 1, allListOrder = 1, first = 1;
  const int read = eachSorting(sortings, [&](int32 catalogID, CCollectionSorting* sorting) {
    tStringEnumSortType sortType = 0;
    CStdVector<int> valueIDs;
    CStdMap<int, CXString> names;
    if (!sorting->getStringEnumOrder(&sortType, &valueIDs, &names)) return 0;
    allByName = allByName && sortType == 1;
    allListOrder = allListOrder && sortType == 0;
    for (unsigned i = 0; i < valueIDs.size(); ++i) {
      tEnumValue value{catalogID, 0, CXString()};
      if (!valueIDs.get(i, &value.valueID)) return 0;
      names.get(value.valueID, &value.name);  // a value without a name has an empty one
      const unsigned at = !first && allListOrder ? afterLastNamed(merged, value.name) : merged.size();
      if (!merged.add(at, value)) return 0;
    }
    first = 0;
    return 1;
  });
  if (!read) return 0;
  auto byName = [](void*, const tEnumValue& a, const tEnumValue& b) {
    return a.name.compareTo(b.name, kStringCompareIgnoreCase) < 0;
  };
  auto byValueID = [](void*, const tEnumValue& a, const tEnumValue& b) {
    return a.valueID != b.valueID ? a.valueID < b.valueID : a.catalogID < b.catalogID;
  };
  if (allByName ? !merged.stableSort(byName, nullptr) : !allListOrder && !merged.sort(byValueID, nullptr)) return 0;
  for (unsigned i = 0; i < merged.size(); ++i) {
    tEnumValue value;
    if (!merged.get(i, &value) || !enumOrderNumbers.put(itemKey(value.catalogID, value.valueID), int(i + 1))) {
      return 0;
    }
  }
  return 1;
}

// A string enumeration's index yields the value ID as the key of each item.
int CFieldSorter::numberEnumItems() {
  ordinalCount = int(enumOrderNumbers.size());
  return eachSorting(sortings, [&](int32 catalogID, CCollectionSorting* sorting) {
    CInterfacePtr<IIndexIterator> iterator;
    if (!sorting->indexIterator(&iterator)) return 0;
    for (;;) {
      tAnyIndexKey key{};
      int recordID = 0, more = 0, number = 0;
      if (!advance(iterator, &key, &recordID, &more)) return 0;
      if (!more) return 1;
      if (!enumOrderNumbers.get(itemKey(catalogID, int32(key.integerKey)), &number)) {
        return uerNoError(kdbeErrNoSortIndex);
      }
      if (!ordinals.put(itemKey(catalogID, recordID), number)) return 0;
    }
  });
}

int CFieldSorter::openStates(CStdVector<tCollectionState>* states) {
  return eachSorting(sortings, [&](int32 catalogID, CCollectionSorting* sorting) {
    tCollectionState state;
    state.catalogID = catalogID;
    int more = 0;
    if (!sorting->indexIterator(&state.iterator) || !advance(state.iterator, &state.key, &state.recordID, &more)) {
      return 0;
    }
    return int(!more || states->add(state));
  });
}

// A k-way merge of the catalogs' indexes in key order: equal keys, in one
// catalog or across catalogs, share one ordinal; the first ordinal is 1.
int CFieldSorter::mergeSortIndexes() {
  CStdVector<tCollectionState> states;
  if (!openStates(&states)) return 0;
  tAnyIndexKey last{};
  int hasLast = 0;
  while (!states.isEmpty()) {
    tCollectionState smallest;
    if (!states.get(0, &smallest)) return 0;
    for (unsigned i = 1; i < states.size(); ++i) {
      tCollectionState state;
      if (!states.get(i, &state)) return 0;
      if (compareAnyIndexKeys(state.key, smallest.key) < 0) smallest = state;
    }
    if (!hasLast || compareAnyIndexKeys(smallest.key, last) != 0) {
      ++ordinalCount;
      last = smallest.key;
      hasLast = 1;
    }
    for (unsigned i = 0; i < states.size();) {
      tCollectionState state;
      if (!states.get(i, &state)) return 0;
      if (compareAnyIndexKeys(state.key, last) != 0) {
        ++i;
        continue;
      }
      int more = 0;
      if (!ordinals.put(itemKey(state.catalogID, state.recordID), ordinalCount) ||
          !advance(state.iterator, &state.key, &state.recordID, &more)) {
        return 0;
      }
      if (more) {
        if (!states.set(i++, state)) return 0;
      } else if (!states.remove(i, nullptr)) {
        return 0;
      }
    }
  }
  return 1;
}

int CFieldSorter::getSortOrder(const tItemIdentifier& item, int* found, int* ordinal) {
  for (const tCacheEntry& entry : orderCache) {
    if (entry.recordID == item.recordID && entry.catalogID == item.catalogID && entry.recordID != -2) {
      *found = entry.found;
      *ordinal = entry.ordinal;
      return 1;
    }
  }
  *ordinal = 0;
  *found = ordinals.get(itemKey(item.catalogID, item.recordID), ordinal);
  orderCache[nextCacheEntry] = tCacheEntry{item.catalogID, item.recordID, *found, *ordinal};
  nextCacheEntry = (nextCacheEntry + 1) % kCacheSize;
  return 1;
}

int CFieldSorter::getItemOrdinal(const tItemIdentifier& item, int* ordinal) {
  int found = 0;
  if (!getSortOrder(item, &found, ordinal)) return 0;
  if (!found) {
    *ordinal = direction ? 1 : 2147483647;
  } else if (direction) {
    *ordinal = -*ordinal;
  }
  return 1;
}

// ---- Comparing

int CFieldSorter::compare(const tItemIdentifier& a, const tItemIdentifier& b, int noTieBreak, int* result) {
  if (fieldUID == g_fidCatalogName) return compareCatalogNames(a, b, noTieBreak, result);
  if (fieldUID != g_fidRecordID) return compareByOrdinals(a, b, noTieBreak, result);
  *result = threeWay(a.recordID, b.recordID);
  if (*result == 0 && !noTieBreak) *result = threeWay(a.catalogID, b.catalogID);
  if (direction) *result = -*result;
  return 1;
}

int CFieldSorter::compareCatalogNames(const tItemIdentifier& a, const tItemIdentifier& b, int noTieBreak, int* result) {
  int at = -1, bt = -1;
  if (!catalogOrder.indexOf(a.catalogID, &at) || !catalogOrder.indexOf(b.catalogID, &bt) || at < 0 || bt < 0) {
    return uerNoError(kdbeErrNoSortIndex);
  }
  *result = threeWay(at, bt);
  if (*result == 0 && !noTieBreak) *result = threeWay(a.recordID, b.recordID);
  if (direction) *result = -*result;
  return 1;
}

int CFieldSorter::compareByOrdinals(const tItemIdentifier& a, const tItemIdentifier& b, int noTieBreak, int* result) {
  int aFound = 0, bFound = 0, aOrdinal = 0, bOrdinal = 0;
  if (!getSortOrder(a, &aFound, &aOrdinal) || !getSortOrder(b, &bFound, &bOrdinal)) return 0;
  // Items without a value come last in both directions.
  if (aFound && bFound)
    *result = direction ? bOrdinal - aOrdinal : aOrdinal - bOrdinal;
  else
    *result = aFound ? -1 : bFound ? 1 : 0;
  if (*result == 0 && !noTieBreak) {
    const tItemIdentifier& first = direction ? b : a;
    const tItemIdentifier& second = direction ? a : b;
    *result = first.catalogID != second.catalogID ? threeWay(first.catalogID, second.catalogID)
                                                  : threeWay(first.recordID, second.recordID);
  }
  return 1;
}

// ---- Item changes

int CFieldSorter::itemAdded(int32 catalogID, int32 recordID, IRecord* record) {
  if (isDirectField) return 1;
  CInterfacePtr<CCollectionSorting> sorting;
  if (!sortings.get(catalogID, &sorting)) return uerNoError(kdbeErrNoSortIndex);
  int hasValue = 0, position = 0;
  tAnyIndexKey key{};
  CXString text;
  if (!sorting->getRecordValue(record, &hasValue, &key, &text)) return 0;
  if (hasValue) {
    int ordinal = 0;
    const int numbered = fieldType == kFieldCodeStringEnum
                             ? enumOrderNumbers.get(itemKey(catalogID, int32(key.integerKey)), &ordinal) ||
                                   uerNoError(kdbeErrNoSortIndex)
                             : ordinalForNewValue(key, text, &ordinal);
    if (!numbered || !ordinals.put(itemKey(catalogID, recordID), ordinal)) return 0;
    freeCache();
  }
  return sorting->addRecord(recordID, record, &position);
}

// The ordinal of an equal value when some catalog has one; otherwise the
// place of the next greater value, whose ordinal and all above move up.
int CFieldSorter::ordinalForNewValue(const tAnyIndexKey& key, const CXString& text, int* ordinal) {
  int equalItem = 0, greaterCatalog = 0, greaterItem = 0, hasGreater = 0;
  int32 equalCatalog = 0;
  tAnyIndexKey smallestGreater{};
  const int searched = eachSorting(sortings, [&](int32 catalogID, CCollectionSorting* sorting) {
    tItemStateInIndex state = kItemStateAfterAll;
    int recordID = 0;
    tAnyIndexKey next{};
    if (equalItem || !sorting->findItemByValue(key, &state, &recordID, text, &next)) return equalItem ? 1 : 0;
    if (state == kItemStateEqual) {
      equalItem = 1;
      equalCatalog = catalogID;
      greaterItem = recordID;
    } else if (state == kItemStateGreater && (!hasGreater || compareAnyIndexKeys(next, smallestGreater) < 0)) {
      hasGreater = 1;
      smallestGreater = next;
      greaterCatalog = catalogID;
      greaterItem = recordID;
    }
    return 1;
  });
  if (!searched) return 0;
  if (equalItem || hasGreater) {
    const int32 catalog = equalItem ? equalCatalog : greaterCatalog;
    if (!ordinals.get(itemKey(catalog, greaterItem), ordinal)) return uerNoError(kdbeErrNoSortIndex);
    return equalItem || shiftOrdinalsFrom(*ordinal);
  }
  *ordinal = ++ordinalCount;
  return 1;
}

int CFieldSorter::shiftOrdinalsFrom(int ordinal) {
  CStdMap<unsigned long long, int>::CIterator it;
  ordinals.iterator(&it);
  unsigned long long item = 0;
  int value = 0;
  while (it.next(&item, &value)) {
    if (value >= ordinal && !it.setValue(value + 1)) return 0;
  }
  ++ordinalCount;
  return 1;
}

int CFieldSorter::itemDeleted(int32 catalogID, int32 recordID, IRecord* record) {
  if (isDirectField) return 1;
  CInterfacePtr<CCollectionSorting> sorting;
  if (!sortings.get(catalogID, &sorting)) return uerNoError(kdbeErrNoSortIndex);
  if (prepared) ordinals.remove(itemKey(catalogID, recordID), nullptr);
  freeCache();
  int position = 0;
  return sorting->removeRecord(recordID, record, &position);
}

int CFieldSorter::itemUpdated(int32 catalogID, int32 recordID, IRecord* oldRecord, IRecord* newRecord) {
  return isDirectField || (itemDeleted(catalogID, recordID, oldRecord) && itemAdded(catalogID, recordID, newRecord));
}
