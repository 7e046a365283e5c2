// Sorting record IDs by a field (VleTable.h): the kind of a field's sort
// index with the order of a string-enumeration field's values, and the copy
// of the sort-index entries of given records into a caller's temporary
// index. Records are never compared: the index already holds them in key
// order, so sorting is copying the entries that belong to the given IDs.

#include "tables/VleTable.h"

#include <algorithm>
#include <vector>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CLayout.h"
#include "common/ResultFlags.h"
#include "schema/FieldTypeCodes.h"
#include "FourCharCode.h"
#include "IIndexIterator.h"
#include "indexes/IIndexRecordIDs.h"
#include "uiuLanguage.h"

namespace {

// Record IDs of the table's index are subtracted from the result list this
// many at a time (4 MiB of IDs).
constexpr int kSubtractRun = 1 << 20;
// An index of at most this many entries hands its IDs over in the order
// of its pages, all at once (16 MiB of IDs).
constexpr int kUnorderedMost = 4 * kSubtractRun;
// A list of IDs is compared with the table's this many at a time.
constexpr int kCompareChunk = 1024;
// A field's additional properties: the flag of a field that holds texts of
// several languages, and the language of such a field.
constexpr u32 kMultiLanguageKey = "MlFT"_4cc;
constexpr u32 kLanguageKey = "Lang"_4cc;

// The sort index of one index type: how the table's index is opened and
// copied whole into the target, and the compare mode the target needs.
struct tIntegerSort {
  typedef IIntegerIndex Index;
  static const _GUID& iid() { return IID_IIntegerIndex; }
  static int open(CTableIndexFiles* files, unsigned field, unsigned, Index** index, int* found) {
    return files->getIntegerIndexFile(field, index, found);
  }
  static int prepare(Index* target, tSortIndexType type) {
    return ok(target->setCompareUnsigned(type == kSortIndexUnsigned32));
  }
  static int copyWhole(Index* index, Index* target) { return ok(target->copyFrom(index)); }
};

struct tLongIntegerSort {
  typedef ILongIntegerIndex Index;
  static const _GUID& iid() { return IID_ILongIntegerIndex; }
  static int open(CTableIndexFiles* files, unsigned field, unsigned, Index** index, int* found) {
    return files->getLongIntegerIndexFile(field, index, found);
  }
  static int prepare(Index* target, tSortIndexType type) {
    return ok(target->setCompareUnsigned(type == kSortIndexUnsigned64));
  }
  static int copyWhole(Index* index, Index* target) { return ok(target->copyFrom(index)); }
};

struct tRealSort {
  typedef IRealIndex Index;
  static const _GUID& iid() { return IID_IRealIndex; }
  static int open(CTableIndexFiles* files, unsigned field, unsigned, Index** index, int* found) {
    return files->getRealIndexFile(field, index, found);
  }
  static int prepare(Index*, tSortIndexType) { return 1; }
  static int copyWhole(Index* index, Index* target) { return ok(index->copyTo(target)); }
};

// The sort index of the language, else the language-neutral one.
struct tStringSort {
  typedef IStringIndex Index;
  static const _GUID& iid() { return IID_IStringIndex; }
  static int open(CTableIndexFiles* files, unsigned field, unsigned language, Index** index, int* found) {
    return files->getStringIndexFile(field, (language << 16) | 1, index, found) &&
           (*found || files->getStringIndexFile(field, 1, index, found));
  }
  static int prepare(Index*, tSortIndexType) { return 1; }
  static int copyWhole(Index* index, Index* target) { return ok(target->copyFrom(index)); }
};

// Puts the record IDs in ascending order, each once: through a bitmap over
// their range when it is dense enough, else by sorting.
void ascendingOnce(std::vector<int>* ids) {
  if (ids->empty()) return;
  const auto [low, high] = std::minmax_element(ids->begin(), ids->end());
  const long long first = *low, span = static_cast<long long>(*high) - first + 1;
  if (span > 32 * static_cast<long long>(ids->size()) + 65536) {
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    return;
  }
  std::vector<bool> present(static_cast<size_t>(span));
  for (int id : *ids) present[static_cast<size_t>(id - first)] = true;
  ids->clear();
  for (long long k = 0; k < span; ++k) {
    if (present[static_cast<size_t>(k)]) ids->push_back(int(first + k));
  }
}

// Hands `ids`, ascending, to the list being subtracted from, in runs of up
// to kSubtractRun.
int subtractAscending(IIDListExtension* extension, std::vector<int>* ids) {
  for (size_t at = 0; at < ids->size(); at += kSubtractRun) {
    const int run = int(std::min(ids->size() - at, size_t(kSubtractRun)));
    if (!ok(extension->subtractBufferPartial(ids->data() + at, run, kIDBufferSorted))) return 0;
  }
  return 1;
}

// Removes from `list` every record ID that `index` holds. An index that can
// (IIndexRecordIDs.h) hands them over in the order of its pages, which
// reads each page once. Otherwise the index gives its IDs in key order,
// which is no order of IDs: they are handed to the list ascending, in runs
// of up to kSubtractRun, as a list matches a sorted run against its
// entries in one pass.
template <class Index>
int subtractIndexIDs(Index* index, IIDList* list) {
  CInterfacePtr<IIDListExtension> extension;
  int count = 0;
  if (comFailed(list->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension))) || !extension) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (!ok(index->getCount(&count)) || !ok(extension->beginSubtract())) return 0;
  std::vector<int> ids;
  CInterfacePtr<IIndexRecordIDs> unordered;
  if (count <= kUnorderedMost &&
      !comFailed(index->QueryInterface(IID_IIndexRecordIDs, reinterpret_cast<void**>(&unordered))) && unordered) {
    int complete = 0;
    if (!ok(unordered->getRecordIDsUnordered(&ids, &complete))) {
      extension->endSubtract();
      return 0;
    }
    if (complete) {
      ascendingOnce(&ids);
      const int done = subtractAscending(extension, &ids);
      return ok(extension->endSubtract()) && done;
    }
  }
  int done = 1;
  for (int position = 0; done && position < count; position += kSubtractRun) {
    int got = std::min(kSubtractRun, count - position);
    ids.resize(size_t(got));
    done = ok(index->getValues(position, &got, ids.data()));
    ids.resize(size_t(std::max(0, std::min(got, int(ids.size())))));
    ascendingOnce(&ids);
    done = done && subtractAscending(extension, &ids);
  }
  return ok(extension->endSubtract()) && done;
}

// One sort: `ids` (n of the table's `all` records; `whole` when they are
// all of them) by the field's index of `type` into `target`;
// `withoutValue` starts as a copy of the IDs.
struct tSortJob {
  CTableIndexFiles* files;
  IIDList* ids;
  int n;
  int all;
  int whole;
  unsigned field;
  unsigned language;
  tSortIndexType type;
  IUnknown* target;
  IIDList* withoutValue;
};

// Copies the sort-index entries of the job's IDs into the target and leaves
// in the result list the IDs that have none. A small share of the table is
// copied entry by entry; a large one (or one the target cannot trim) is
// copied whole and trimmed to the IDs afterwards.
template <class Sort>
int copySortEntries(const tSortJob& job) {
  typedef typename Sort::Index Index;
  CInterfacePtr<Index> target;
  if (comFailed(job.target->QueryInterface(Sort::iid(), reinterpret_cast<void**>(&target))) || !target) {
    return uerNoError(kdbeErrNoInterface);
  }
  CInterfacePtr<Index> index;
  int found = 0;
  if (!ok(target->resetFile()) || !Sort::prepare(target, job.type) ||
      !Sort::open(job.files, job.field, job.language, &index, &found)) {
    return 0;
  }
  if (!found) return uerNoError(kdbeErrNoSortIndex);
  const int whole = job.whole;
  CInterfacePtr<IAdvancedIndex> trimmable;
  if (!whole && comFailed(job.target->QueryInterface(IID_IAdvancedIndex, reinterpret_cast<void**>(&trimmable)))) {
    trimmable = nullptr;
  }
  if (!whole && (job.n <= job.all / 10 || !trimmable)) return ok(index->partialCopy(job.withoutValue, target));
  return Sort::copyWhole(index, target) && (whole || ok(trimmable->retainAll(job.ids))) &&
         subtractIndexIDs(index.operator->(), job.withoutValue);
}

int copySortEntries(const tSortJob& job) {
  switch (job.type) {
    case kSortIndexUnsigned32:
    case kSortIndexSigned32:
      return copySortEntries<tIntegerSort>(job);
    case kSortIndexString:
      return copySortEntries<tStringSort>(job);
    case kSortIndexReal:
      return copySortEntries<tRealSort>(job);
    case kSortIndexUnsigned64:
    case kSortIndexSigned64:
      return copySortEntries<tLongIntegerSort>(job);
    default:
      return uerNoError(kdbeErrOutOfRange);
  }
}

// Whether `ids` holds the same IDs as the table, whose count it has: both
// are read in order, a piece at a time, through `readTable` (getIDs of the
// table). A list in another order counts as different, which only costs
// the sort its whole-index copy.
template <class ReadTable>
int holdsTheTableIDs(IIDList* ids, int count, ReadTable readTable, int* same) {
  std::vector<int> listed(kCompareChunk), own(kCompareChunk);
  *same = 1;
  for (int position = 0; *same && position < count; position += kCompareChunk) {
    int got = kCompareChunk, ownGot = kCompareChunk;
    if (!ok(ids->getIDs(position, kCompareChunk, listed.data(), &got)) ||
        !readTable(position, kCompareChunk, own.data(), &ownGot)) {
      return 0;
    }
    *same = got == ownGot && got > 0 && std::equal(listed.begin(), listed.begin() + got, own.begin());
  }
  return 1;
}

// Whether `ids` is the ID list of `table` itself.
int isIDListOf(CVleTable* table, IIDList* ids) {
  CInterfacePtr<IIDList> own;
  return !comFailed(table->ExternalQueryInterface(IID_IIDList, reinterpret_cast<void**>(&own))) &&
         static_cast<IIDList*>(own) == ids;
}

int isSortIndexType(tSortIndexType type) { return type >= kSortIndexUnsigned32 && type <= kSortIndexSigned64; }

// The value IDs of a string-enumeration field in the order of the module's
// language, and their names, from the field's definition in `catalog`.
int readStringEnumOrder(CCatalog* catalog, const CXString& table, const _GUID& field,
                        tStringEnumSortType* enumSortType, CStdVector<int>* valueIDs,
                        CStdMap<int, CXString>* valueNames) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  CStdVector<int> ids;
  tStringEnumSortType sortType = 0;
  if (!catalog->getLayout(table, &layout) || !layout->getFieldDefinition(field, &definition) ||
      !definition->getStringEnumIDs(uiuGetModuleDefaultLanguage(), &sortType, &ids)) {
    return 0;
  }
  if (enumSortType) *enumSortType = sortType;
  if (valueIDs && !(valueIDs->clear() && valueIDs->addAll(ids))) return 0;
  if (!valueNames) return 1;
  valueNames->clear();
  for (unsigned i = 0; i < ids.size(); ++i) {
    int id = 0;
    CXString name;
    if (!ids.get(i, &id) || !definition->getStringEnumName(id, &name) || !valueNames->put(id, name)) return 0;
  }
  return 1;
}

}  // namespace

int CVleTable::sortLanguage(unsigned fieldID, unsigned* language) {
  *language = uiuGetModuleDefaultLanguage();
  CInterfacePtr<IPack> properties;
  if (!getFieldAdditionalProperties_alreadyLocked(fieldID, &properties)) return 0;
  int multiLanguage = 0, fieldLanguage = 0;
  // Both settings are optional: a missing one must not leave an error on
  // the thread, where it would hide the next real one.
  const CuerSilentScope silent;
  if (properties && ok(properties->getLong(kMultiLanguageKey, &multiLanguage)) && multiLanguage &&
      ok(properties->getLong(kLanguageKey, &fieldLanguage))) {
    *language = unsigned(fieldLanguage);
  }
  return 1;
}

int CVleTable::sortIDs(IIDList* ids, unsigned fieldID, tSortIndexType type, IUnknown* target, IIDList** withoutValue) {
  *withoutValue = nullptr;
  if (!readLock()) return 0;
  CInterfacePtr<IIDList> result;
  tSortJob job{m_indexFiles.get(), ids, 0, 0, 0, fieldID, 0, type, target, nullptr};
  int sorted = checkState() && logicalFilesOpen() && ok(ids->countIDs(&job.n)) && countIDs_alreadyLocked(&job.all);
  // A list of as many IDs as the table has records is all of them only
  // when it is the table itself or holds the same IDs; any other list is
  // sorted as a part, whatever its length.
  if (sorted && job.n == job.all) {
    job.whole = isIDListOf(this, ids);
    sorted = job.whole || holdsTheTableIDs(
                              ids, job.n,
                              [&](int start, int most, int* out, int* got) {
                                return getIDs_alreadyLocked(start, most, out, got);
                              },
                              &job.whole);
  }
  if (sorted && !isSortIndexType(type)) sorted = uerNoError(kdbeErrOutOfRange);
  if (sorted && !target) sorted = uerNoError(kdbeErrNoInterface);
  sorted = sorted && (type != kSortIndexString || sortLanguage(fieldID, &job.language)) &&
           newTempList(&result) && ok(result->copyFrom(ids));
  job.withoutValue = result;
  sorted = sorted && copySortEntries(job);
  if (!readUnlock() || !sorted) return 0;
  *withoutValue = result.detach();
  return 1;
}

int CVleTable::getSortIndexType(unsigned fieldID, tSortIndexType* type) {
  if (!readLock()) return 0;
  const int answered = getSortIndexInfo_alreadyLocked(fieldID, nullptr, type, nullptr, nullptr, nullptr);
  return readUnlock() && answered;
}

int CVleTable::getSortIndexInfo_alreadyLocked(unsigned fieldID, tFieldType* type, tSortIndexType* sortType,
                                              tStringEnumSortType* enumSortType, CStdVector<int>* valueIDs,
                                              CStdMap<int, CXString>* valueNames) {
  // A running index rebuild leaves the field's type and its enumeration
  // order readable.
  if (!checkState(0)) return 0;
  IMasterTable* const master = masterTable();
  tFieldType fieldType;
  if ((sortType && !ok(master->getIndexType(tableName(), fieldID, 1, sortType))) ||
      !ok(master->getField(tableName(), fieldID, nullptr, &fieldType))) {
    return 0;
  }
  if (type) *type = fieldType;
  if (fieldType.type != kFieldCodeStringEnum || (!enumSortType && !valueIDs && !valueNames)) return 1;
  return stringEnumOrder(fieldID, enumSortType, valueIDs, valueNames);
}

int CVleTable::stringEnumOrder(unsigned fieldID, tStringEnumSortType* enumSortType, CStdVector<int>* valueIDs,
                               CStdMap<int, CXString>* valueNames) {
  _GUID guid{};
  int hasGUID = 0;
  CStdPtrSet<CCatalog*> catalogs;
  if (!ok(masterTable()->getGlobalID(tableName(), fieldID, &guid, &hasGUID)) ||
      !CCatalog::getAllOpenCatalogs(1, 0, &catalogs)) {
    return 0;
  }
  const int databaseID = m_database ? m_database->getDatabaseID() : -1;
  CStdPtrSet<CCatalog*>::CIterator it;
  CInterfacePtr<CCatalog> catalog;
  for (catalogs.iterator(&it); it.next(&catalog);) {
    int id = -1;
    if (catalog->getID(&id) && id == databaseID) {
      return readStringEnumOrder(catalog, tableName(), guid, enumSortType, valueIDs, valueNames);
    }
  }
  // The catalog is not open in this process: the caller's values stay.
  return 1;
}
