// The upkeep of a record's index entries (TableIndexFiles.h): the values a
// record holds turned into the entries of each index kind and type, on add,
// remove and update, and the positions of its values in the sort indexes
// reported to the caller. Relies on the record (IRecord.h), the asset
// cross-reference value of the class library (CAssetXRefFieldValue.h) and
// the component registry's GUID texts (comRegistry.h).

#include <algorithm>
#include <new>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "common/ResultFlags.h"
#include "tables/CustomIndexer.h"
#include "FieldIdentifiers.h"
#include "schema/FieldTypeCodes.h"
#include "FourCharCode.h"
#include "IComponentRegistry.h"
#include "IPack.h"
#include "schema/Int32FieldValues.h"
#include "ModuleIdentity.h"
#include "schema/TableIndexFiles.h"
#include "common/VlDBEngineErrors.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Public adds, removals and updates each walk a file map, either the set's own or that of a
// CTempIndex, and hand every file to addToFile, removeFromFile or updateInFile. Those three choose
// the index object and the entry form from the file's kind and index type, and a combination they
// do not know passes as success. Sort kinds also yield a position, which reportPosition filters
// and putIndexInfo stores under the field in the caller's pack. A walk stops at the first file
// that fails, and the files visited before it keep their changes, so undoing them is left to the
// caller.
constexpr u32 kNewPositionKey = "nIdx"_4cc;
constexpr u32 kOldPositionKey = "oIdx"_4cc;
// The categories field is the exception to the first-value rule of integer sort indexes: addToFile
// and updateInFile enter all of its values there.
constexpr unsigned kCategoriesField = 0xFFFFFFFF;
constexpr unsigned kContainKind = 2;
constexpr unsigned kWordKind = 4;
constexpr unsigned kContainWithoutBreaksKind = 10;
// Only the first custom kind is compared against. The indexer called for it works on all custom
// files of the field in the map, so files of kind 2048, 3072 and so on must fall through without
// work, or the record would be entered more than once.
constexpr unsigned kCustomKind = 1024;

// The low 16 bits decide, so sort indexes in a language match too: language 9 gives (9 << 16) | 1
// = 589825, whose low half is 1. A test for kind == 1 would miss the text sort indexes.
bool isSortKind(unsigned kind) { return (kind & 0xFFFF) == 1; }

bool isIntegerType(tSortIndexType type) { return type == kSortIndexUnsigned32 || type == kSortIndexSigned32; }

// The result tells whether the question could be answered, *has what the answer is. On failure
// *has keeps its former value, so callers test the result first.
int hasEntry(IRecord* record, unsigned field, bool* has) {
  int value = 0;
  if (!ok(record->hasFieldEntry(field, &value))) return 0;
  *has = value != 0;
  return 1;
}

bool contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The relation kinds of an asset cross-reference value; none for null.
int relationsOf(unsigned char* bytes, CStdSet<_GUID>* relations) {
  // Clearing comes before the null test, so a missing value gives an empty set and not the former
  // content of the caller's set.
  if (!relations->clear()) return 0;
  if (!bytes) return 1;
  CStdArray<unsigned char> copy;
  // The length is taken from the memory block itself, so `bytes` must be the start of a pointer
  // block, as getBinaryFieldValue makes it; a pointer into the middle of a buffer will not do.
  const u32 size = ommGetPtrSize(bytes);
  if (!copy.initialize(size)) return uerNoError(kdbeErrOutOfMemory);
  std::copy(bytes, bytes + size, copy.elements);
  CAssetXRefFieldValue* value = nullptr;
  if (!CAssetXRefFieldValue::newObject(copy, &value)) return 0;
  // The result is kept in a variable so that the value object is released whether or not the
  // relations could be read.
  const int read = value->getRelations(relations);
  value->Release();
  return read;
}

// This text is the key in the content index. Adds and deletes both build it here; a change of its
// form would leave the stored keys out of reach of later deletes.
CXString guidText(const _GUID& guid) {
  char text[64] = {};
  com_getComponentRegistryInterface()->GUIDtoString(guid, text);
  return CXString(text);
}

// Calls `call` with the text of every relation kind of `relations` not in
// `except`.
template <class Call>
int forEachRelationText(const CStdSet<_GUID>& relations, const CStdSet<_GUID>* except, Call&& call) {
  CStdSet<_GUID>::CIterator it;
  _GUID relation = {};
  if (!relations.iterator(&it)) return 0;
  while (it.next(&relation)) {
    // With `except` the walk yields a set difference: {A, B} except {B, C} calls for A alone. A
    // null `except` yields the whole set.
    if (except && except->contains(relation)) continue;
    if (!call(guidText(relation))) return 0;
  }
  return 1;
}

// Frees a pointer block at the end of a scope.
struct tBlock {
  // Null means nothing to free, which is also the state after a failed getBinaryFieldValue. The
  // struct owns its block and must not be copied, since both copies would dispose of the same
  // block.
  unsigned char* bytes = nullptr;
  ~tBlock() {
    if (bytes) ommDisposePtr(bytes);
  }
};

}  // namespace

int getBinaryFieldValue(IRecord* record, unsigned field, unsigned char** bytes) {
  int size = 0;
  void* block = nullptr;
  // The first call passes no buffer and only asks for the size. A negative size is refused here
  // because the cast to u32 below would turn it into a huge allocation.
  if (!ok(record->getBinary(field, nullptr, &size)) || size < 0) return 0;
  if (!ommNewPtr(u32(size), &block)) return 0;
  int read = size;
  if (!ok(record->getBinary(field, static_cast<unsigned char*>(block), &read))) {
    // The block is still owned here when the read fails. *bytes is set only after a successful
    // read, so a caller never has to free anything after a failure.
    ommDisposePtr(block);
    return 0;
  }
  *bytes = static_cast<unsigned char*>(block);
  return 1;
}

// ---- Positions

int CTableIndexFiles::putIndexInfo(IPack** info, unsigned field, unsigned key, int position) {
  // Position -1 is the callers' way of saying that there is nothing to report. Together with a
  // null `info` it counts as success, so callers need not test for either.
  if (position < 0 || !info) return 1;
  if (!*info && !ok(createRecPackInstance(info))) return 0;
  CInterfacePtr<IPack> entry;
  int has = 0;
  if (!ok((*info)->hasKey(field, &has))) return 0;
  // The field's pack is fetched when there is one and extended, so that the old and the new
  // position can stand side by side: an update from position 12 to 15 ends as info[field] = {oIdx:
  // 12, nIdx: 15}. Starting from a new pack each time would lose the first of the two.
  if (has ? !ok((*info)->getPack(field, &entry)) : !ok(createRecPackInstance(&entry))) return 0;
  return ok(entry->putLong(key, position)) && ok((*info)->putPack(field, entry));
}

int CTableIndexFiles::reportPosition(IPack** info, CIndexFile* file, unsigned key, int position) {
  const unsigned field = file->getFieldID();
  if (position < 0 || !info || !isSortKind(file->getIndexKind())) return 1;
  // A text field can have one sort index per language but has one slot per key in the pack. The
  // default language always writes; another language writes only while the slot is empty. With
  // default 9 and files in languages 7, 9 and 12, the position from 7 is stored, 9 replaces it and
  // 12 leaves it, so the outcome does not hang on the order of the files.
  if (file->getIndexType() == kSortIndexString && *info && (file->getIndexKind() >> 16) != getModuleDefaultLanguage()) {
    CInterfacePtr<IPack> entry;
    int has = 0;
    if (!ok((*info)->hasKey(field, &has))) return 0;
    // `has` is used twice: first for the field's pack, then for the key within it. A pack that
    // holds only the old position therefore does not stop the new one from being stored.
    if (has && (!ok((*info)->getPack(field, &entry)) || !ok(entry->hasKey(key, &has)))) return 0;
    if (has) return 1;
  }
  return putIndexInfo(info, field, key, position);
}

// ---- Asset relations

int CTableIndexFiles::addAssetRelationsToContentIndex(unsigned char* bytes, int recordID, IStringIndex* index) {
  // An add is an update from no value: the null side gives an empty set, so each relation of the
  // new value is added.
  return updateAssetRelationsInContentIndex(nullptr, bytes, recordID, index);
}

int CTableIndexFiles::removeAssetRelationsFromContentIndex(unsigned char* bytes, int recordID, IStringIndex* index) {
  return updateAssetRelationsInContentIndex(bytes, nullptr, recordID, index);
}

int CTableIndexFiles::updateAssetRelationsInContentIndex(unsigned char* oldBytes, unsigned char* newBytes, int recordID,
                                                         IStringIndex* index) {
  CStdSet<_GUID> before, after;
  if (!relationsOf(oldBytes, &before) || !relationsOf(newBytes, &after)) return 0;
  // Only the differences reach the index. From {A, B} to {B, C}, A is deleted, C is added and B
  // stays untouched.
  if (!forEachRelationText(before, &after,
                           [&](const CXString& text) {
                             int found = 0, position = -1;
                             return ok(index->deleteEntry(text, recordID, &found, &position));
                           }) ||
      !forEachRelationText(after, &before, [&](const CXString& text) {
        int existed = 0, position = -1;
        return ok(index->addEntry(text, recordID, &existed, &position));
      })) {
    return 0;
  }
  // The have-value state follows the relation sets and not the presence of the field: a value
  // without relations counts like no value. It changes only when the set turns from empty to
  // filled or back, so {A} to {B} leaves it alone.
  if (before.isEmpty() && !after.isEmpty()) return ok(index->valueDefined(recordID));
  if (!before.isEmpty() && after.isEmpty()) return ok(index->valueUndefined(recordID));
  return 1;
}

// ---- One file

int CTableIndexFiles::withCustomIndexer(tIndexFileMap& map, unsigned field,
                                        const std::function<int(CCustomIndexer*)>& use) {
  CCustomIndexer* indexer = nullptr;
  // A field that yields no indexer counts as done, so the walk goes on to the remaining files. An
  // indexer that is handed out belongs to this method, which deletes it after use whatever the
  // result.
  if (!getCustomIndexer(map, field, &indexer)) return 1;
  const int used = use(indexer);
  delete indexer;
  return used;
}

// `map` must be the map that `file` belongs to, since a custom indexer collects its sibling
// indexes from it. With the set's map in place of the temporary one, entries meant for the files
// being built would go into those in use.
int CTableIndexFiles::addToFile(IRecord* record, tIndexFileMap& map, CIndexFile* file, IPack** info) {
  const unsigned field = file->getFieldID();
  const unsigned kind = file->getIndexKind();
  const tSortIndexType type = file->getIndexType();
  int id = 0;
  bool has = false;
  if (!ok(record->getID(&id)) || !hasEntry(record, field, &has)) return 0;
  // A record without the field has nothing to index, which is success and not an error.
  if (!has) return 1;
  int position = -1;
  if (kind == kCustomKind) {
    return withCustomIndexer(map, field, [&](CCustomIndexer* indexer) { return indexer->addRecord(record); });
  }
  if (isIntegerType(type) && (isSortKind(kind) || kind == kContainKind)) {
    std::vector<int> values;
    CInterfacePtr<IIntegerIndex> index;
    if (!readPresentInt32FieldValues(record, field, &values) || !file->getIntegerIndex(&index)) return 0;
    // For the values {7, 3} a content index gets both entries, while a sort index gets 7 only, so
    // that a record stands once in the sort order. The categories field gets both in either kind.
    const bool every = kind == kContainKind || field == kCategoriesField;
    for (size_t i = 0; i < values.size() && (every || i == 0); ++i) {
      // The cast keeps the bits, so -1 is passed as 4294967295; the order of signed values is a
      // matter of the index's compare mode. A position is requested only when it can be reported,
      // otherwise the index gets a null pointer.
      if (!ok(index->addEntry(u32(values[i]), id, info && isSortKind(kind) ? &position : nullptr))) return 0;
    }
    return !isSortKind(kind) || reportPosition(info, file, kNewPositionKey, position);
  }
  if (isSortKind(kind) && type == kSortIndexReal) {
    CInterfacePtr<IRealIndex> index;
    double value = 0;
    return file->getRealIndex(&index) && ok(record->getReal(field, &value)) &&
           ok(index->addEntry(value, id, info ? &position : nullptr)) &&
           reportPosition(info, file, kNewPositionKey, position);
  }
  if (isSortKind(kind) && (type == kSortIndexUnsigned64 || type == kSortIndexSigned64)) {
    CInterfacePtr<ILongIntegerIndex> index;
    unsigned long long value = 0;
    return file->getLongIntegerIndex(&index) && ok(record->getLongInteger(field, &value)) &&
           ok(index->addEntry(value, id, info ? &position : nullptr)) &&
           reportPosition(info, file, kNewPositionKey, position);
  }
  // What is left by now is text. Other types reach this line only in a kind that has no entries
  // for them, and are skipped.
  if (type != kSortIndexString) return 1;
  CInterfacePtr<IStringIndex> index;
  if (!file->getStringIndex(&index)) return 0;
  // This test must stand before the text is read: an asset cross-reference is binary, and its
  // content index holds whole relation keys instead of word parts.
  if (kind == kContainKind && dbeIsAssetRelationField(file->getFieldUID())) {
    tBlock bytes;
    return getBinaryFieldValue(record, field, &bytes.bytes) && addAssetRelationsToContentIndex(bytes.bytes, id, index);
  }
  CXString text;
  if (!ok(record->getEntryStringValue(field, &text))) return 0;
  if (isSortKind(kind)) {
    return ok(index->addEntry(text, id, nullptr, info ? &position : nullptr)) && ok(index->valueDefined(id)) &&
           reportPosition(info, file, kNewPositionKey, position);
  }
  switch (kind) {
    case kContainKind:
      return ok(index->addEntryAsWordSubstrings(text, id)) && ok(index->valueDefined(id));
    case kContainWithoutBreaksKind:
      // The set's catalog version goes along with the text. The deletes in removeFromFile and
      // updateText pass the same m_version, and the two sides have to stay in step.
      return ok(index->addEntryAsSubstrings(text, id, int(m_version))) && ok(index->valueDefined(id));
    case kWordKind:
      return ok(index->addEntryAsWords(text, id)) && ok(index->valueDefined(id));
    default:
      return 1;
  }
}

// The inverse of addToFile, with its branches in the same order. A kind or type added to one needs
// its counterpart in the other, or entries stay behind after the record is gone. The text to
// delete is computed from `record`, which must therefore still hold the values that were indexed.
int CTableIndexFiles::removeFromFile(IRecord* record, int id, tIndexFileMap& map, CIndexFile* file, IPack** info) {
  const unsigned field = file->getFieldID();
  const unsigned kind = file->getIndexKind();
  const tSortIndexType type = file->getIndexType();
  bool has = false;
  if (!hasEntry(record, field, &has)) return 0;
  if (!has) return 1;
  int position = -1;
  if (kind == kCustomKind) {
    return withCustomIndexer(map, field, [&](CCustomIndexer* indexer) { return indexer->removeRecord(record); });
  }
  if (isIntegerType(type) && (isSortKind(kind) || kind == kContainKind)) {
    std::vector<int> values;
    CInterfacePtr<IIntegerIndex> index;
    if (!readPresentInt32FieldValues(record, field, &values) || !file->getIntegerIndex(&index)) return 0;
    for (const int value : values) {
      if (!ok(index->deleteEntry(u32(value), id, &position))) return 0;
    }
    return !isSortKind(kind) || reportPosition(info, file, kOldPositionKey, position);
  }
  if (isSortKind(kind) && type == kSortIndexReal) {
    CInterfacePtr<IRealIndex> index;
    double value = 0;
    return file->getRealIndex(&index) && ok(record->getReal(field, &value)) &&
           ok(index->deleteEntry(value, id, &position)) && reportPosition(info, file, kOldPositionKey, position);
  }
  if (isSortKind(kind) && (type == kSortIndexUnsigned64 || type == kSortIndexSigned64)) {
    CInterfacePtr<ILongIntegerIndex> index;
    unsigned long long value = 0;
    return file->getLongIntegerIndex(&index) && ok(record->getLongInteger(field, &value)) &&
           ok(index->deleteEntry(value, id, &position)) && reportPosition(info, file, kOldPositionKey, position);
  }
  if (type != kSortIndexString) return 1;
  CInterfacePtr<IStringIndex> index;
  if (!file->getStringIndex(&index)) return 0;
  if (kind == kContainKind && dbeIsAssetRelationField(file->getFieldUID())) {
    tBlock bytes;
    return getBinaryFieldValue(record, field, &bytes.bytes) &&
           removeAssetRelationsFromContentIndex(bytes.bytes, id, index);
  }
  CXString text;
  if (!ok(record->getEntryStringValue(field, &text))) return 0;
  int found = 0;
  if (isSortKind(kind)) {
    if (!ok(index->deleteEntry(text, id, &found, &position))) return 0;
    // When the text was not in the index, -1 is passed on, so no old position is reported.
    return reportPosition(info, file, kOldPositionKey, found ? position : -1);
  }
  switch (kind) {
    case kContainKind:
      return ok(index->deleteEntryAsWordSubstrings(text, id)) && ok(index->valueUndefined(id));
    case kContainWithoutBreaksKind:
      return ok(index->deleteEntryAsSubstrings(text, id, int(m_version))) && ok(index->valueUndefined(id));
    case kWordKind:
      return ok(index->deleteEntryAsWords(text, id)) && ok(index->valueUndefined(id));
    default:
      return 1;
  }
}

int CTableIndexFiles::updateText(IRecord* oldRecord, IRecord* newRecord, int id, bool hasOld, bool hasNew,
                                 CIndexFile* file, int* oldPosition, int* newPosition) {
  const unsigned field = file->getFieldID();
  const unsigned kind = file->getIndexKind();
  CInterfacePtr<IStringIndex> index;
  CXString before, after;
  // Both texts are read before anything is deleted, so a failed read leaves the index as it was.
  if (!file->getStringIndex(&index) || (hasNew && !ok(newRecord->getEntryStringValue(field, &after))) ||
      (hasOld && !ok(oldRecord->getEntryStringValue(field, &before)))) {
    return 0;
  }
  // Keys keep their letter case: a change of case changes the entries, or
  // a later removal would miss the stored ones.
  if (hasOld && hasNew && before == after) return 1;
  // `remove` and `add` choose their calls by kind in the same way. The default case is the sort
  // index, the only one with a position; updateInFile lets no other kind get this far.
  auto remove = [&]() -> int {
    int found = 0;
    switch (kind) {
      case kContainKind:
        return ok(index->deleteEntryAsWordSubstrings(before, id));
      case kContainWithoutBreaksKind:
        return ok(index->deleteEntryAsSubstrings(before, id, int(m_version)));
      case kWordKind:
        return ok(index->deleteEntryAsWords(before, id));
      default:
        if (!ok(index->deleteEntry(before, id, &found, oldPosition))) return 0;
        // Resets the caller's position when there was no such entry, so that it is not reported as
        // an old position.
        if (!found) *oldPosition = -1;
        return 1;
    }
  };
  auto add = [&]() -> int {
    int existed = 0;
    switch (kind) {
      case kContainKind:
        return ok(index->addEntryAsWordSubstrings(after, id));
      case kContainWithoutBreaksKind:
        return ok(index->addEntryAsSubstrings(after, id, int(m_version)));
      case kWordKind:
        return ok(index->addEntryAsWords(after, id));
      default:
        return ok(index->addEntry(after, id, &existed, newPosition));
    }
  };
  // The old entries go first. Two texts can share words or substrings, and deleting the old ones
  // after the add could take away keys that the new text needs.
  if (hasOld && !remove()) return 0;
  if (hasNew && !add()) return 0;
  // Only gaining or losing the value changes the have-value state; replacing one text by another
  // does not.
  if (hasNew && !hasOld) return ok(index->valueDefined(id));
  if (hasOld && !hasNew) return ok(index->valueUndefined(id));
  return 1;
}

// Brings one file from the old record's value to the new one's. `id` comes from the old record and
// serves for both the deletes and the adds, so the two records must stand for the same row.
int CTableIndexFiles::updateInFile(IRecord* oldRecord, IRecord* newRecord, int id, const CStdSet<unsigned>& undefined,
                                   tIndexFileMap& map, CIndexFile* file, IPack** info) {
  const unsigned field = file->getFieldID();
  const unsigned kind = file->getIndexKind();
  const tSortIndexType type = file->getIndexType();
  bool hasOld = false, hasNew = false;
  if (!hasEntry(oldRecord, field, &hasOld) || !hasEntry(newRecord, field, &hasNew)) return 0;
  // The new record may be partial. A field it neither holds nor marks undefined stays as indexed;
  // a field marked undefined goes on with hasNew false, which makes the branches below delete the
  // old value.
  if (!hasNew && !undefined.contains(field)) return 1;
  int oldPosition = -1, newPosition = -1;
  int done = 1;
  if (kind == kCustomKind) {
    // Both values: the indexer's update passes on only a difference.
    return withCustomIndexer(map, field, [&](CCustomIndexer* indexer) -> int {
      if (hasOld && hasNew) return indexer->updateRecord(oldRecord, newRecord);
      if (hasOld) return indexer->removeRecord(oldRecord);
      // A field marked undefined that had no value before ends here as success, without a call.
      return !hasNew || indexer->addRecord(newRecord);
    });
  }
  if (isIntegerType(type) && (isSortKind(kind) || kind == kContainKind)) {
    std::vector<int> before, after;
    CInterfacePtr<IIntegerIndex> index;
    // Unlike addToFile and removeFromFile, this reads without a prior test for presence, since
    // either record may lack the field. The loops below rely on an empty list for the missing
    // side.
    if (!readInt32FieldValues(oldRecord, field, &before) || !readInt32FieldValues(newRecord, field, &after) ||
        !file->getIntegerIndex(&index)) {
      return 0;
    }
    // A sort index holds the first value only, as an add makes it (the
    // categories field holds them all).
    if (isSortKind(kind) && field != kCategoriesField) {
      before.resize(std::min<size_t>(before.size(), 1));
      after.resize(std::min<size_t>(after.size(), 1));
    }
    // From {3, 5} to {5, 8} a content index deletes 3 and adds 8, while 5 is left alone. A sort
    // index compares the first values only, so it deletes 3 and adds 5.
    for (const int value : before) {
      if (!contains(after, value) && !ok(index->deleteEntry(u32(value), id, &oldPosition))) return 0;
    }
    for (const int value : after) {
      if (!contains(before, value) && !ok(index->addEntry(u32(value), id, &newPosition))) return 0;
    }
  } else if (isSortKind(kind) && type == kSortIndexReal) {
    CInterfacePtr<IRealIndex> index;
    double before = 0, after = 0;
    if (!file->getRealIndex(&index) || (hasOld && !ok(oldRecord->getReal(field, &before))) ||
        (hasNew && !ok(newRecord->getReal(field, &after)))) {
      return 0;
    }
    // A value missing on one side counts as a difference, since its variable only holds the preset
    // 0: going from no value to 0.0 must still add an entry. Equal values leave both positions at
    // -1, so nothing is reported.
    const bool differ = !hasOld || !hasNew || before != after;
    // The add runs before the delete here, unlike in the integer and text branches. Each position
    // is thus the one given while both entries are in the index, and swapping the calls could
    // change the reported numbers.
    done = (!hasNew || !differ || ok(index->addEntry(after, id, &newPosition))) &&
           (!hasOld || !differ || ok(index->deleteEntry(before, id, &oldPosition)));
  } else if (isSortKind(kind) && (type == kSortIndexUnsigned64 || type == kSortIndexSigned64)) {
    CInterfacePtr<ILongIntegerIndex> index;
    unsigned long long before = 0, after = 0;
    if (!file->getLongIntegerIndex(&index) || (hasOld && !ok(oldRecord->getLongInteger(field, &before))) ||
        (hasNew && !ok(newRecord->getLongInteger(field, &after)))) {
      return 0;
    }
    const bool differ = !hasOld || !hasNew || before != after;
    done = (!hasNew || !differ || ok(index->addEntry(after, id, &newPosition))) &&
           (!hasOld || !differ || ok(index->deleteEntry(before, id, &oldPosition)));
  } else if (type == kSortIndexString && kind == kContainKind && dbeIsAssetRelationField(file->getFieldUID())) {
    CInterfacePtr<IStringIndex> index;
    // The blocks start as null and stay so for a missing side, which
    // updateAssetRelationsInContentIndex takes as no value. They are freed at the end of this
    // branch on success and failure alike.
    tBlock before, after;
    done = file->getStringIndex(&index) && (!hasOld || getBinaryFieldValue(oldRecord, field, &before.bytes)) &&
           (!hasNew || getBinaryFieldValue(newRecord, field, &after.bytes)) &&
           updateAssetRelationsInContentIndex(before.bytes, after.bytes, id, index);
  } else if (type == kSortIndexString &&
             (isSortKind(kind) || kind == kContainKind || kind == kContainWithoutBreaksKind || kind == kWordKind)) {
    done = updateText(oldRecord, newRecord, id, hasOld, hasNew, file, &oldPosition, &newPosition);
  }
  // Reached by all kinds but the custom one. Positions are reported only after the index work
  // succeeded, and a side that was not touched still holds -1 and is dropped.
  return done && (!isSortKind(kind) || (reportPosition(info, file, kOldPositionKey, oldPosition) &&
                                        reportPosition(info, file, kNewPositionKey, newPosition)));
}

// ---- Walks

int CTableIndexFiles::addRecord(IRecord* record, IPack** info) {
  return forEachFileOf(m_files,
                       [&](unsigned long long, CIndexFile* file) { return addToFile(record, m_files, file, info); });
}

// Fills the files being built aside. Their positions mean nothing to the caller yet, so no pack is
// passed and none is reported.
int CTableIndexFiles::addRecord(IRecord* record, CTempIndex* temp) {
  return forEachFileOf(temp->files(), [&](unsigned long long, CIndexFile* file) {
    return addToFile(record, temp->files(), file, nullptr);
  });
}

int CTableIndexFiles::addRecord(IRecord* record, CIndexFile* file, IPack** info) {
  return addToFile(record, m_files, file, info);
}

// `file` has to be one of the files of `temp`, whose map serves the custom indexer.
int CTableIndexFiles::addRecord(IRecord* record, CIndexFile* file, CTempIndex* temp) {
  return addToFile(record, temp->files(), file, nullptr);
}

// The ID is read once before the walk, so a record without a readable ID fails before any file is
// changed.
int CTableIndexFiles::removeRecord(IRecord* record, IPack** info) {
  int id = 0;
  return ok(record->getID(&id)) && forEachFileOf(m_files, [&](unsigned long long, CIndexFile* file) {
           return removeFromFile(record, id, m_files, file, info);
         });
}

int CTableIndexFiles::removeRecord(IRecord* record, CTempIndex* temp) {
  int id = 0;
  return ok(record->getID(&id)) && forEachFileOf(temp->files(), [&](unsigned long long, CIndexFile* file) {
           return removeFromFile(record, id, temp->files(), file, nullptr);
         });
}

// The set of undefined fields is also read once and shared by all files. `oldRecord` has to carry
// the values as they are indexed now, because the entries to delete are derived from it.
int CTableIndexFiles::updateRecord(IRecord* oldRecord, IRecord* newRecord, IPack** info) {
  int id = 0;
  CStdSet<unsigned> undefined;
  return ok(oldRecord->getID(&id)) && ok(newRecord->getUndefinedEntries(&undefined)) &&
         forEachFileOf(m_files, [&](unsigned long long, CIndexFile* file) {
           return updateInFile(oldRecord, newRecord, id, undefined, m_files, file, info);
         });
}

// Keeps the files being built in step with a record that changes meanwhile. It does not touch the
// set's own files, which need their own call with the same two records.
int CTableIndexFiles::updateRecord(IRecord* oldRecord, IRecord* newRecord, CTempIndex* temp) {
  int id = 0;
  CStdSet<unsigned> undefined;
  return ok(oldRecord->getID(&id)) && ok(newRecord->getUndefinedEntries(&undefined)) &&
         forEachFileOf(temp->files(), [&](unsigned long long, CIndexFile* file) {
           return updateInFile(oldRecord, newRecord, id, undefined, temp->files(), file, nullptr);
         });
}
