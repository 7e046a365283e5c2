// The sort index of a collection for one field (CollectionSorting.h).

#include "database/CollectionSorting.h"

#include <algorithm>
#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "CStdSupport.h"
#include "tables/EnumSortIndexIterator.h"
#include "schema/FieldTypeCodes.h"
#include "IIDListExtension.h"
#include "PtrReference.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// Keeps the records of a collection ordered by one field, in an index inside a temporary file.
// sortIDs must run first: it has the table fill the value index and the list of records without a
// value. Then addRecord, removeRecord and updateRecord keep both current, and getIDs reads pages
// of record IDs. The index stays in ascending key order; direction and the order of enumeration
// values are applied when positions are computed or IDs are read. Records without a value follow
// the valued ones in either direction. The cached counts must match the index and the list, since
// positions are calculated from them.
struct tSortValue {
  // Zero sends the record to the list of records without a value; key and text then hold nothing
  // usable.
  int has = 0;
  tAnyIndexKey key{};
  CXString text;
};

namespace {

// The lock has to be recursive: updateRecord calls removeRecord and addRecord while holding it,
// and valuedPosition reaches mapEnumIndexToSorting, which locks again.
typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// Stale enumeration values move to the list of records without a value
// this many record IDs at a time.
constexpr int kMoveChunk = 1000;

// Lets callers pass null for a position they do not want.
void put(int* out, int value) {
  if (out) *out = value;
}

// Relies on the index kinds being numbered without a gap from kSortIndexUnsigned32 to
// kSortIndexSigned64. A type outside that range means that no value index has been made yet.
int isSortIndexType(tSortIndexType type) { return type >= kSortIndexUnsigned32 && type <= kSortIndexSigned64; }

// The entry operations of each index kind on a record's value: texts go by
// their text, the other kinds by the key member of their type.
int addEntryOf(IIntegerIndex* index, const tSortValue& value, int id, int* position) {
  return ok(index->addEntry(value.key.integerKey, id, position));
}
int addEntryOf(ILongIntegerIndex* index, const tSortValue& value, int id, int* position) {
  return ok(index->addEntry(value.key.longKey, id, position));
}
int addEntryOf(IRealIndex* index, const tSortValue& value, int id, int* position) {
  return ok(index->addEntry(value.key.realKey, id, position));
}
// A string index is also told that the record has a value, in a second call after the entry is in.
// deleteEntryOf undoes both steps in the same order, so the two overloads must stay a pair.
int addEntryOf(IStringIndex* index, const tSortValue& value, int id, int* position) {
  int existed = 0;
  return ok(index->addEntry(value.text, id, &existed, position)) && ok(index->valueDefined(id));
}

int deleteEntryOf(IIntegerIndex* index, const tSortValue& value, int id) {
  return ok(index->deleteEntry(value.key.integerKey, id, nullptr));
}
int deleteEntryOf(ILongIntegerIndex* index, const tSortValue& value, int id) {
  return ok(index->deleteEntry(value.key.longKey, id, nullptr));
}
int deleteEntryOf(IRealIndex* index, const tSortValue& value, int id) {
  return ok(index->deleteEntry(value.key.realKey, id, nullptr));
}
int deleteEntryOf(IStringIndex* index, const tSortValue& value, int id) {
  int found = 0;
  return ok(index->deleteEntry(value.text, id, &found, nullptr)) && ok(index->valueUndefined(id));
}

int findEntryOf(IIntegerIndex* index, const tSortValue& value, int id, int* position) {
  return ok(index->findEntry(value.key.integerKey, id, position));
}
int findEntryOf(ILongIntegerIndex* index, const tSortValue& value, int id, int* position) {
  return ok(index->findEntry(value.key.longKey, id, position));
}
int findEntryOf(IRealIndex* index, const tSortValue& value, int id, int* position) {
  return ok(index->findEntry(value.key.realKey, id, position));
}
int findEntryOf(IStringIndex* index, const tSortValue& value, int id, int* position) {
  return ok(index->findEntry(value.text, id, position));
}

// The first entry whose key is not below the value: its position (the
// entry count when there is none), record ID and key.
struct tFound {
  // Nonzero when the key found equals the value, zero when it is the next greater one.
  int exact = 0;
  int position = 0;
  // Meaningful only while position is below the entry count, as is the key; findItemByValue checks
  // that before using either.
  int recordID = 0;
  tAnyIndexKey key{};
};
int firstAtOrAbove(IIntegerIndex* index, const tSortValue& value, tFound* found) {
  tIntegerIndexEntry entry{};
  found->key.integerKey = entry.key;
  if (!ok(index->findGreaterEqual(value.key.integerKey, &found->exact, &found->position, &entry))) return 0;
  found->recordID = entry.value;
  found->key.integerKey = entry.key;
  return 1;
}
int firstAtOrAbove(ILongIntegerIndex* index, const tSortValue& value, tFound* found) {
  tLongIntegerIndexEntry entry{};
  if (!ok(index->findGreaterEqual(value.key.longKey, &found->exact, &found->position, &entry))) return 0;
  found->recordID = entry.value;
  found->key.longKey = entry.key;
  return 1;
}
int firstAtOrAbove(IRealIndex* index, const tSortValue& value, tFound* found) {
  tRealIndexEntry entry{};
  if (!ok(index->findGreaterEqual(value.key.realKey, &found->exact, &found->position, &entry))) return 0;
  found->recordID = entry.value;
  found->key.realKey = entry.key;
  return 1;
}
int firstAtOrAbove(IStringIndex* index, const tSortValue& value, tFound* found) {
  tBTreeEntry entry{};
  if (!ok(index->findGreaterEqual(value.text, &found->exact, &found->position, &entry))) return 0;
  found->recordID = entry.value;
  // Clips a long key to the fixed buffer of tAnyIndexKey, so the key handed back may be only the
  // beginning of the stored one.
  found->key.stringKey.length = std::min<unsigned>(entry.keyLength, sizeof found->key.stringKey.bytes);
  std::copy(entry.key, entry.key + found->key.stringKey.length, found->key.stringKey.bytes);
  return 1;
}

// Carries one callback for each index kind, so that a single generic call can serve them all;
// enumerateOf picks the one that matches the index and ignores the rest.
struct tEnumerateProcs {
  tBTreeEntryProc stringProc;
  tIntegerIndexEnumProc integerProc;
  tLongIntegerIndexEnumProc longProc;
  tRealIndexEnumProc realProc;
  void* context;
};
int enumerateOf(IIntegerIndex* index, const tEnumerateProcs& procs) {
  return ok(index->enumerate(procs.integerProc, procs.context));
}
int enumerateOf(ILongIntegerIndex* index, const tEnumerateProcs& procs) {
  return ok(index->enumerate(procs.longProc, procs.context));
}
int enumerateOf(IRealIndex* index, const tEnumerateProcs& procs) {
  return ok(index->enumerate(procs.realProc, procs.context));
}
int enumerateOf(IStringIndex* index, const tEnumerateProcs& procs) {
  return ok(index->enumerate(0, procs.stringProc, procs.context));
}

// Compares only the member that the index kind uses, because the others are not filled by
// readRecordValue. The default branch covers both 32-bit kinds, enumeration value IDs included.
int sameValue(const tSortValue& a, const tSortValue& b, tSortIndexType type) {
  switch (type) {
    case kSortIndexString:
      return a.text == b.text;
    case kSortIndexReal:
      return a.key.realKey == b.key.realKey;
    case kSortIndexUnsigned64:
    case kSortIndexSigned64:
      return a.key.longKey == b.key.longKey;
    default:
      return a.key.integerKey == b.key.integerKey;
  }
}

// The list's calls want every out-parameter.
int listIndexOf(IIDList* list, int id, int* index) {
  int present = 0;
  return ok(list->hasID(id, &present, index));
}
int addListID(IIDList* list, int id, int* index) {
  int present = 0;
  return ok(list->addID(id, &present, index));
}
int removeListID(IIDList* list, int id) {
  int present = 0, index = -1;
  return ok(list->removeID(id, &present, &index));
}

int countOf(IIDList* list, unsigned* count) {
  int n = 0;
  if (!ok(list->countIDs(&n))) return 0;
  *count = unsigned(n);
  return 1;
}

// `ids` reversed when descending.
void orient(int direction, int* ids, int count) {
  // Any nonzero direction means descending. The caller must already have read the mirrored range,
  // since this only turns the IDs around within it.
  if (direction) std::reverse(ids, ids + count);
}

}  // namespace

// The new object comes with the creator's reference, which the caller has to release. When memory
// runs out, the out-parameter is null and the error is raised.
int CCollectionSorting::newObject(ITempFile* tempFile, unsigned fieldID, CCollectionSorting** out) {
  *out = new (std::nothrow) CCollectionSorting(tempFile, fieldID);
  return *out ? 1 : uerNoError(kdbeErrOutOfMemory);
}

CCollectionSorting::CCollectionSorting(ITempFile* file, unsigned field)
    : CObjectHeap("CollectionSorting"), tempFile(file), fieldID(field) {}

CCollectionSorting::~CCollectionSorting() = default;

// Lets go of the temporary file only; the index and list pointers stay. From here on
// checkConsistency, and with it sortIDs, fails with kdbeErrTempFileGone until initialize supplies
// a file again.
void CCollectionSorting::reset() {
  tGuard guard(lock);
  tempFile = nullptr;
}

int CCollectionSorting::initialize(ITempFile* file, unsigned field) {
  tGuard guard(lock);
  tempFile = file;
  fieldID = field;
  return 1;
}

// For these two fields no value index is built: the collection's own record list serves as the
// order, and every record counts as valued.
int CCollectionSorting::isSpecialField() const { return fieldID == kRecordIDField || fieldID == kCatalogNameField; }

int CCollectionSorting::isStringEnum() const { return fieldType == kFieldCodeStringEnum; }

// For a field that is not a string enumeration both containers come back empty and the call still
// succeeds. A failure midway can leave them partly filled.
int CCollectionSorting::getStringEnumOrder(tStringEnumSortType* sortType, CStdVector<int>* valueIDs,
                                           CStdMap<int, CXString>* names) {
  tGuard guard(lock);
  *sortType = enumSortType;
  if (!valueIDs->clear() || !names->clear()) return 0;
  if (!isStringEnum()) return 1;
  if (!valueIDs->addAll(enumOrder)) return 0;
  CStdMap<int, CXString>::CIterator it;
  enumNames.iterator(&it);
  int id = 0;
  for (CXString name; it.next(&id, &name);) {
    if (!names->put(id, name)) return 0;
  }
  return 1;
}

// Calls the operation with the index pointer of the current kind. The operation is a generic
// lambda compiled once for each index interface, so its body must be valid for all four. It takes
// no lock itself; callers hold it.
template <class Operation>
int CCollectionSorting::withIndex(Operation&& operation) {
  switch (indexType) {
    case kSortIndexUnsigned32:
    case kSortIndexSigned32:
      return operation(integerIndex.operator->());
    case kSortIndexString:
      return operation(stringIndex.operator->());
    case kSortIndexReal:
      return operation(realIndex.operator->());
    case kSortIndexUnsigned64:
    case kSortIndexSigned64:
      return operation(longIndex.operator->());
    default:
      return uerNoError(kdbeErrNoSortIndex);
  }
}

int CCollectionSorting::createValueIndex(ITempFile* file, tSortIndexType type) {
  int made = 0;
  switch (type) {
    case kSortIndexUnsigned32:
    case kSortIndexSigned32:
      made = ok(file->createIntegerIndexFile(&integerIndex)) &&
             ok(integerIndex->setCompareUnsigned(type == kSortIndexUnsigned32));
      break;
    case kSortIndexString:
      made = ok(file->createStringIndexFile(&stringIndex));
      break;
    case kSortIndexReal:
      made = ok(file->createRealIndexFile(&realIndex));
      break;
    case kSortIndexUnsigned64:
    case kSortIndexSigned64:
      made = ok(file->createLongIntegerIndexFile(&longIndex)) &&
             ok(longIndex->setCompareUnsigned(type == kSortIndexUnsigned64));
      break;
    default:
      return uerNoError(kdbeErrNoSortIndex);
  }
  // Set only after success, so that withIndex does not pick an index whose creation or setup
  // failed.
  if (made) indexType = type;
  return made;
}

// Succeeds while the temporary file is attached. The file handed out carries an added reference
// that the caller must release; the second out-parameter is not written.
int CCollectionSorting::checkConsistency(ITempFile** file, ITableBrowsing**) {
  tGuard guard(lock);
  if (!tempFile) return uerNoError(kdbeErrTempFileGone);
  if (file) {
    *file = tempFile.operator->();
    (*file)->AddRef();
  }
  return 1;
}

// Builds the order for the given records. Afterwards the value index holds the valued ones,
// noValueIDs the others, and both counts are set.
int CCollectionSorting::sortIDs(ITableBrowsing* table, IIDList* ids) {
  CInterfacePtr<ITempFile> file;
  if (!checkConsistency(&file, nullptr)) return 0;
  tGuard guard(lock);
  if (isSpecialField()) {
    // The caller's list is kept, not copied, so later changes to it show up in the order.
    // addRecord and updateRecord depend on this when they look up an ID here.
    allIDs = ids;
    noValueCount = 0;
    return countOf(ids, &valueCount);
  }
  CInterfacePtr<ITableBrowsingPrivate> info;
  if (comFailed(table->QueryInterface(IID_ITableBrowsingPrivate, reinterpret_cast<void**>(&info))) || !info) {
    return uerNoError(kdbeErrNoInterface);
  }
  tFieldType type;
  tSortIndexType sortType{};
  if (!ok(info->getSortIndexInfo_alreadyLocked(fieldID, &type, &sortType, &enumSortType, &enumOrder, &enumNames))) {
    return 0;
  }
  fieldType = int32(type.type);
  // An index made by an earlier call is used again instead of being replaced.
  if (!isSortIndexType(indexType) && !createValueIndex(file, sortType)) return 0;
  CInterfacePtr<IIDList> without;
  int count = 0;
  if (!withIndex([&](auto* index) {
        return ok(table->sortIDs(ids, fieldID, indexType, index, &without)) && ok(index->getCount(&count));
      })) {
    return 0;
  }
  noValueIDs = without;
  valueCount = unsigned(count);
  // The order matters: buildStringEnumCounts may move records into noValueIDs, so that list is
  // counted last.
  return (!isStringEnum() || buildStringEnumCounts()) && countWithoutValue();
}

// The index holds value IDs in key order: each value's entries form one
// block. Blocks of values the list has lost leave the index for the list of
// records without a value, so that the index describes exactly the valued
// records.
int CCollectionSorting::buildStringEnumCounts() {
  enumCounts.clear();
  for (unsigned i = 0; i < enumOrder.size(); ++i) {
    // Each listed value starts with a count of 0, so a value that no record uses still has an
    // entry.
    int value = 0;
    if (!enumOrder.get(i, &value) || !enumCounts.put(value, 0)) return uerNoError(kStdContainerError);
  }
  int first = 0;
  // With keys 3, 3, 5, 9 and an order of 9, 3, the first block ends at position 1 and gives value
  // 3 a count of 2. Key 5 is not in the order and is dropped, after which key 9 stands at position
  // 2 and gets a count of 1.
  while (first < int(valueCount)) {
    u32 key = 0;
    int one = 1, last = -1;
    if (!ok(integerIndex->getKeys(first, &one, &key)) || one != 1 ||
        !ok(integerIndex->findLessEqual(key, nullptr, &last, nullptr))) {
      return 0;
    }
    if (!enumOrder.contains(int(key))) {
      if (!dropStaleValue(key, first, last)) return 0;
      // The position does not advance: deleting the block has moved the next one to it, and
      // valueCount has shrunk to match, so the loop still ends.
      continue;
    }
    if (!enumCounts.put(int(key), unsigned(last - first + 1))) return uerNoError(kStdContainerError);
    first = last + 1;
  }
  return 1;
}

// Moves the block from first to last out of the index. The record IDs are copied to noValueIDs
// before the entries are deleted, as they could not be read afterwards. The caller must refresh
// noValueCount.
int CCollectionSorting::dropStaleValue(u32 value, int first, int last) {
  CInterfacePtr<IIDListExtension> extension;
  if (comFailed(noValueIDs->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension))) ||
      !extension) {
    return uerNoError(kdbeErrNoInterface);
  }
  std::vector<int> ids(kMoveChunk);
  for (int position = first; position <= last; position += kMoveChunk) {
    // A block of 2500 entries is moved as 1000, 1000 and 500. The IDs are merged as a sorted
    // buffer, which relies on entries of equal key standing in record ID order.
    int got = std::min(kMoveChunk, last - position + 1);
    if (!ok(integerIndex->getValues(position, &got, ids.data())) ||
        !ok(extension->mergeBuffer(ids.data(), got, kIDBufferSorted))) {
      return 0;
    }
  }
  if (!ok(integerIndex->deleteByKey(value, nullptr))) return 0;
  valueCount -= unsigned(last - first + 1);
  return 1;
}

int CCollectionSorting::countWithoutValue() { return countOf(noValueIDs, &noValueCount); }

// Reads up to count IDs from a position in the combined order, valued records first. Fewer come
// back at the end, and none past it, which is not an error.
int CCollectionSorting::getIDs(int from, int count, int* ids, int* got) {
  tGuard guard(lock);
  *got = 0;
  const int valued = int(valueCount), without = int(noValueCount);
  int written = 0;
  if (from < valued) {
    const int n = std::min(count, valued - from);
    // Descending positions are mirrored. With 10 valued records, from 2 and n 3, ascending
    // positions 5 to 7 are read and then reversed to 7, 6, 5.
    if (!readValued(direction ? valued - from - n : from, n, ids)) return 0;
    orient(direction, ids, n);
    written = n;
  }
  // The start within the records without a value. If the valued part ended before the request was
  // filled, from + written equals valued and this is 0; if the request is already filled, m is 0
  // and nothing more is read.
  const int k = from + written - valued;
  const int m = std::min(count - written, without - k);
  if (m > 0 && k >= 0) {
    if (!readWithoutValue(direction ? without - k - m : k, m, ids + written)) return 0;
    orient(direction, ids + written, m);
    written += m;
  }
  *got = written;
  return 1;
}

// Takes ascending positions and needs the whole range to exist: a short read counts as failure.
// For enumerations, positions follow enumOrder, not the keys of the index.
int CCollectionSorting::readValued(int first, int count, int* ids) {
  if (isSpecialField()) {
    int got = 0;
    return ok(allIDs->getIDs(first, count, ids, &got)) && got == count;
  }
  if (!isStringEnum()) {
    int got = count;
    return withIndex([&](auto* index) { return ok(index->getValues(first, &got, ids)); }) && got == count;
  }
  // The blocks of the values in their order, from the one holding `first`.
  int start = 0, done = 0;
  for (unsigned i = 0; done < count && i < enumOrder.size(); ++i) {
    int value = 0, block = 0;
    unsigned inBlock = 0;
    enumOrder.get(i, &value);
    enumCounts.get(value, &inBlock);
    const int position = first + done;
    if (position < start + int(inBlock)) {
      int take = std::min(start + int(inBlock) - position, count - done);
      const int want = take;
      if (!getEnumIndexInIndex(value, &block) ||
          !ok(integerIndex->getValues(block + position - start, &take, ids + done)) || take != want) {
        return 0;
      }
      done += take;
    }
    start += int(inBlock);
  }
  // Running out of blocks early means that the enumeration counts add up to less than the range
  // that valueCount promised.
  return done == count ? 1 : uerNoError(kdbeErrTempFileDamaged);
}

int CCollectionSorting::readWithoutValue(int first, int count, int* ids) {
  int got = 0;
  return ok(noValueIDs->getIDs(first, count, ids, &got)) && got == count;
}

int CCollectionSorting::getRecordValue(IRecord* record, int* hasValue, tAnyIndexKey* key, CXString* text) {
  tGuard guard(lock);
  tSortValue value;
  if (!readRecordValue(record, &value)) return 0;
  *hasValue = value.has;
  if (key) *key = value.key;
  if (text) *text = value.text;
  return 1;
}

// Reads the field in the form that the index stores. A record without the field succeeds with has
// at 0 and no value read.
int CCollectionSorting::readRecordValue(IRecord* record, tSortValue* value) {
  value->key.keyType = u32(indexType);
  if (!ok(record->hasFieldEntry(fieldID, &value->has))) return 0;
  if (!value->has) return 1;
  switch (indexType) {
    case kSortIndexUnsigned32:
    case kSortIndexSigned32: {
      int number = 0;
      if (!ok(record->getEntryIntegerValue(fieldID, &number))) return 0;
      value->key.integerKey = u32(number);
      // A value ID that the enumeration no longer lists counts as no value, just as
      // buildStringEnumCounts treats such entries. Otherwise the index would gain a block that no
      // position maps to.
      if (isStringEnum()) value->has = enumOrder.contains(number);
      return 1;
    }
    case kSortIndexString:
      return ok(record->getString(fieldID, &value->text));
    case kSortIndexReal:
      return ok(record->getReal(fieldID, &value->key.realKey));
    case kSortIndexUnsigned64:
    case kSortIndexSigned64: {
      unsigned long long number = 0;
      if (!ok(record->getLongInteger(fieldID, &number))) return 0;
      value->key.longKey = number;
      return 1;
    }
    default:
      return uerNoError(kdbeErrNoSortIndex);
  }
}

// A value without an entry counts as 0 before the change. Callers change the index first, so a
// failed index call leaves the count alone.
int CCollectionSorting::adjustCount(int valueID, int delta) {
  unsigned count = 0;
  enumCounts.get(valueID, &count);
  return enumCounts.put(valueID, unsigned(int(count) + delta)) ? 1 : uerNoError(kStdContainerError);
}

// Reports the raw index position, which valuedPosition turns into the sorted one. The caller has
// to adjust valueCount itself.
int CCollectionSorting::addValue(int id, const tSortValue& value, int* index) {
  return withIndex([&](auto* valueIndex) { return addEntryOf(valueIndex, value, id, index); }) &&
         (!isStringEnum() || adjustCount(int(value.key.integerKey), 1));
}

int CCollectionSorting::removeValue(int id, const tSortValue& value) {
  return withIndex([&](auto* valueIndex) { return deleteEntryOf(valueIndex, value, id); }) &&
         (!isStringEnum() || adjustCount(int(value.key.integerKey), -1));
}

int CCollectionSorting::valueIndex(int id, const tSortValue& value, int* index) {
  return withIndex([&](auto* valueIndex) { return findEntryOf(valueIndex, value, id, index); });
}

// Turns an index position into one in the sort order. The descending case needs valueCount to
// include the record in question: with 4 valued records, ascending position 1 becomes 4 - 1 - 1 =
// 2.
int CCollectionSorting::valuedPosition(int index, int* position) {
  int ascending = index;
  if (isStringEnum() && !mapEnumIndexToSorting(index, &ascending)) return 0;
  put(position, direction ? int(valueCount) - ascending - 1 : ascending);
  return 1;
}

// Mirrors only within the tail, which starts at valueCount either way. With 10 valued records and
// 4 without a value, list index 0 gives 10 ascending and 13 descending.
int CCollectionSorting::withoutValuePosition(int index) const {
  return int(valueCount) + (direction ? int(noValueCount) - index - 1 : index);
}

// For a special field the ID is only looked up, not added: the shared list belongs to the
// collection. Otherwise the record goes into the index or the list, and the new position is
// reported.
int CCollectionSorting::addRecord(int id, IRecord* record, int* position) {
  tGuard guard(lock);
  if (isSpecialField()) {
    ++valueCount;
    int index = -1;
    if (!listIndexOf(allIDs, id, &index)) return 0;
    put(position, index);
    return 1;
  }
  tSortValue value;
  int index = -1;
  if (!readRecordValue(record, &value)) return 0;
  if (value.has) {
    if (!addValue(id, value, &index)) return 0;
    // Counted before the position is computed, since the mirrored position must take the new
    // record into account.
    ++valueCount;
    return valuedPosition(index, position);
  }
  // The list is counted again before withoutValuePosition uses noValueCount.
  if (!addListID(noValueIDs, id, &index) || !countWithoutValue()) return 0;
  put(position, withoutValuePosition(index));
  return 1;
}

// The position reported is the one the record had before it left.
int CCollectionSorting::removeRecord(int id, IRecord* record, int* position) {
  tGuard guard(lock);
  if (isSpecialField()) {
    --valueCount;
    // No position is looked up for a special field; the caller gets -1.
    put(position, -1);
    return 1;
  }
  tSortValue value;
  int index = -1;
  if (!readRecordValue(record, &value)) return 0;
  if (value.has) {
    // The record must still carry the value it was indexed under, or its entry is not found. The
    // position is taken before the entry goes, while the index, the enumeration counts and
    // valueCount still include it.
    if (!valueIndex(id, value, &index) || !valuedPosition(index, position) || !removeValue(id, value)) return 0;
    --valueCount;
    return 1;
  }
  if (!listIndexOf(noValueIDs, id, &index)) return 0;
  put(position, withoutValuePosition(index));
  return removeListID(noValueIDs, id) && countWithoutValue();
}

// oldRecord must hold the value that the index has now, because the existing entry is searched by
// it. Both positions are reported, each valid for its own state of the order.
int CCollectionSorting::updateRecord(int id, IRecord* oldRecord, IRecord* newRecord, int* oldPosition,
                                     int* newPosition) {
  tGuard guard(lock);
  if (isSpecialField()) {
    int index = -1;
    if (!listIndexOf(allIDs, id, &index)) return 0;
    put(oldPosition, index);
    put(newPosition, index);
    return 1;
  }
  tSortValue before, after;
  if (!readRecordValue(oldRecord, &before) || !readRecordValue(newRecord, &after)) return 0;
  // The record changes between index and list, so both counts change too; removal comes first, and
  // the new position is that of the order without the old entry.
  if (before.has != after.has) return removeRecord(id, oldRecord, oldPosition) && addRecord(id, newRecord, newPosition);
  int index = -1;
  if (!before.has) {
    if (!listIndexOf(noValueIDs, id, &index)) return 0;
    put(oldPosition, withoutValuePosition(index));
    put(newPosition, withoutValuePosition(index));
    return 1;
  }
  if (!valueIndex(id, before, &index) || !valuedPosition(index, oldPosition)) return 0;
  // With an unchanged value the entry stays where it is, and the index in the temporary file is
  // not written.
  if (sameValue(before, after, indexType)) return valuedPosition(index, newPosition);
  // valueCount needs no change: one entry leaves and one enters before the new position is
  // computed.
  return removeValue(id, before) && addValue(id, after, &index) && valuedPosition(index, newPosition);
}

// Nothing is sorted again. The flag takes effect at the next read or position, and positions
// reported earlier no longer apply.
int CCollectionSorting::setSortDirection(int newDirection) {
  tGuard guard(lock);
  direction = newDirection;
  return 1;
}

int CCollectionSorting::countItemsWithValues(unsigned* count) {
  tGuard guard(lock);
  *count = valueCount;
  return 1;
}

// Looks for the first record at or above the value in ascending order, whatever the direction.
// recordID is written only on a match or a greater entry, nextKey only for a greater one, so
// callers check state first.
int CCollectionSorting::findItemByValue(const tAnyIndexKey& key, tItemStateInIndex* state, int* recordID,
                                        const CXString& text, tAnyIndexKey* nextKey) {
  tGuard guard(lock);
  if (isStringEnum()) return findEnumValue(key, state, recordID, nextKey);
  tSortValue value;
  value.key = key;
  value.text = text;
  tFound found;
  found.key.keyType = u32(indexType);
  int count = 0;
  if (!withIndex([&](auto* index) { return ok(index->getCount(&count)) && firstAtOrAbove(index, value, &found); })) {
    return 0;
  }
  // A position equal to the entry count means that every key is below the value; there is no
  // record or key to hand back.
  if (found.position >= count) {
    *state = kItemStateAfterAll;
    return 1;
  }
  *state = found.exact ? kItemStateEqual : kItemStateGreater;
  *recordID = found.recordID;
  if (!found.exact && nextKey) *nextKey = found.key;
  return 1;
}

// Here "greater" means later in enumOrder, not a larger ID. With order 9, 3, 5 and counts 1, 0, 2,
// a search for 3 skips its empty block, reports the first record of 5 as greater and puts 5 in
// nextKey. A value missing from the order yields the state after all.
int CCollectionSorting::findEnumValue(const tAnyIndexKey& key, tItemStateInIndex* state, int* recordID,
                                      tAnyIndexKey* nextKey) {
  int start = -1;
  *state = kItemStateAfterAll;
  if (!enumOrder.indexOf(int(key.integerKey), &start) || start < 0) return 1;
  for (unsigned i = unsigned(start); i < enumOrder.size(); ++i) {
    int value = 0, first = 0, one = 1;
    unsigned count = 0;
    enumOrder.get(i, &value);
    enumCounts.get(value, &count);
    if (count == 0) continue;
    if (!getEnumIndexInIndex(value, &first) || !ok(integerIndex->getValues(first, &one, recordID))) return 0;
    *state = i == unsigned(start) ? kItemStateEqual : kItemStateGreater;
    if (*state == kItemStateGreater && nextKey) {
      nextKey->keyType = kAnyIndexKeySigned32;
      nextKey->integerKey = u32(value);
    }
    return 1;
  }
  return 1;
}

// A special field succeeds with a null iterator, so callers must test the pointer as well as the
// result. The sort direction is not passed on to the iterator.
int CCollectionSorting::indexIterator(IIndexIterator** iterator) {
  tGuard guard(lock);
  *iterator = nullptr;
  if (isSpecialField()) return 1;
  if (!isStringEnum()) return withIndex([&](auto* index) { return ok(index->iterator(iterator)); });
  if (!integerIndex) return uerNoError(kdbeErrNoSortIndex);
  // An iterator of the index itself would go by value ID; this one also gets the order and the
  // counts, which it needs to visit the blocks in enumeration order.
  CEnumSortIndexIterator* walker = new (std::nothrow) CEnumSortIndexIterator(integerIndex, enumOrder, enumCounts);
  if (!walker) return uerNoError(kdbeErrOutOfMemory);
  // The creator's reference passes to the caller.
  *iterator = static_cast<IIndexIterator*>(walker->GetInterface(IID_IIndexIterator));
  return 1;
}

// The callbacks run with the lock held, so other threads wait for the sort index until the
// enumeration ends. Only the callback of the current index kind is used.
int CCollectionSorting::enumerateIndex(tBTreeEntryProc stringProc, tIntegerIndexEnumProc integerProc,
                                       tLongIntegerIndexEnumProc longProc, tRealIndexEnumProc realProc,
                                       void* context) {
  tGuard guard(lock);
  const tEnumerateProcs procs{stringProc, integerProc, longProc, realProc, context};
  return withIndex([&](auto* index) { return enumerateOf(index, procs); });
}

// Finds the block that holds the index position and shifts it to where enumOrder puts that block.
// With index keys 3, 3, 9 and order 9, 3, index position 0 belongs to 3, whose block starts at
// sorted position 1, so the result is 1. enumCounts must be current.
int CCollectionSorting::mapEnumIndexToSorting(int index, int* position) {
  tGuard guard(lock);
  int start = 0;
  for (unsigned i = 0; i < enumOrder.size(); ++i) {
    int value = 0, first = 0;
    unsigned count = 0;
    enumOrder.get(i, &value);
    enumCounts.get(value, &count);
    // An empty value must be skipped: getEnumIndexInIndex would give the start of another value's
    // block.
    if (count == 0) continue;
    if (!getEnumIndexInIndex(value, &first)) return 0;
    if (index >= first && index < first + int(count)) {
      *position = start + index - first;
      return 1;
    }
    start += int(count);
  }
  return uerNoError(kdbeErrIndexOutOfRange);
}

// Gives the position of the value's first entry. For a value without entries it gives the place of
// the next greater key, so callers make sure first that the count is not zero.
int CCollectionSorting::getEnumIndexInIndex(int valueID, int* index) {
  tGuard guard(lock);
  if (!integerIndex) return uerNoError(kdbeErrNoSortIndex);
  return ok(integerIndex->findGreaterEqual(u32(valueID), nullptr, index, nullptr));
}

// Both objects must have the same index kind, and the index here must exist already; clone ensures
// this by calling createValueIndex with its own type.
int CCollectionSorting::copyValueIndexFrom(CCollectionSorting& source) {
  switch (indexType) {
    case kSortIndexUnsigned32:
    case kSortIndexSigned32:
      return ok(integerIndex->copyFrom(source.integerIndex));
    case kSortIndexString:
      return ok(stringIndex->copyFrom(source.stringIndex));
    case kSortIndexReal:
      return ok(realIndex->copyFrom(source.realIndex));
    case kSortIndexUnsigned64:
    case kSortIndexSigned64:
      return ok(longIndex->copyFrom(source.longIndex));
    default:
      return uerNoError(kdbeErrNoSortIndex);
  }
}

// Copies the sorted state into another temporary file, so that the two can change independently. A
// sorting without a value index is refused, which includes one that sortIDs has only set up for a
// special field.
int CCollectionSorting::clone(ITempFile* target, CCollectionSorting** out) {
  tGuard guard(lock);
  *out = nullptr;
  if (!isSortIndexType(indexType)) return uerNoError(kdbeErrNoSortIndex);
  PtrReference<CCollectionSorting> copy;
  CCollectionSorting* made = nullptr;
  if (!newObject(target, fieldID, &made)) return 0;
  copy = made;
  // The smart pointer now holds its own reference, so the creator's is dropped. On a later failure
  // the half-filled copy is thereby freed on return.
  made->Release();
  copy->direction = direction;
  copy->fieldType = fieldType;
  copy->valueCount = valueCount;
  copy->noValueCount = noValueCount;
  copy->enumSortType = enumSortType;
  if (!copy->enumOrder.addAll(enumOrder) || !copy->enumCounts.putAll(enumCounts)) {
    return uerNoError(kStdContainerError);
  }
  // Target structures are created before contents are copied into them. Without a source list of
  // records lacking a value, the copy keeps its new empty list.
  if (!copy->createValueIndex(target, indexType) || !copy->copyValueIndexFrom(*this) ||
      !ok(target->createIDListFile(&copy->noValueIDs)) || (noValueIDs && !ok(copy->noValueIDs->copyFrom(noValueIDs)))) {
    return 0;
  }
  // This reference is the caller's; the smart pointer gives up its own when the method returns.
  copy->AddRef();
  *out = copy;
  return 1;
}
