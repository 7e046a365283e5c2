// The relation table of a catalog file (VleIDPairTable.h): pair operations
// on the two index files, projections, copying and repair.

#include "schema/VleIDPairTable.h"

#include <algorithm>
#include <new>

#include "common/ResultFlags.h"
#include "IDatabase.h"
#include "IIDListExtension.h"
#include "database/ProgressShare.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// IDs of the left projection read per step.
constexpr int kChunkIDs = 1024;

// `object`'s interface `iid` into *out; 8016 when it has none.
template <class Interface>
int queryRequired(IUnknown* object, const _GUID& iid, Interface** out) {
  *out = nullptr;
  // A null object and a call that succeeds without giving a pointer both count as a missing
  // interface, so callers may use *out unchecked after success.
  if (object && ok(object->QueryInterface(iid, reinterpret_cast<void**>(out))) && *out) return 1;
  return uerNoError(kdbeErrNoInterface);
}

// Sorted when the IDs ascend strictly as signed numbers. Index keys and
// values ascend as unsigned numbers, so negative IDs (and a damaged index)
// make a buffer that the list has to sort itself.
tIDBufferSortState sortStateOf(const int* ids, int n) {
  // Equal neighbours count as unsorted too. The unsigned order 5, 0xFFFFFFFF reads as 5, -1 in
  // signed numbers and is therefore unsorted; a buffer of no or one ID is sorted.
  for (int i = 1; i < n; ++i) {
    if (ids[i - 1] >= ids[i]) return kIDBufferUnsorted;
  }
  return kIDBufferSorted;
}

// Adds the `n` IDs to the list: in one bulk call when it can take one,
// else one by one from the last.
int addIDs(IIDList* list, int* ids, int n) {
  CInterfacePtr<IIDListExtension> extension;
  if (ok(list->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension))) && extension) {
    return ok(extension->mergeBuffer(ids, n, sortStateOf(ids, n)));
  }
  for (int i = n - 1; i >= 0; --i) {
    if (!ok(list->addID(ids[i], nullptr, nullptr))) return 0;
  }
  return 1;
}

// Adds the values of every entry of `key` to the list.
int addPartners(IIntegerIndex* index, int key, IIDList* list) {
  int first = 0, last = -1;
  // The entries of one key lie side by side, so its first and last positions bound them. With the
  // keys 3, 3, 5, key 3 gives positions 0 to 1 and two values.
  if (!ok(index->findGreaterEqual(u32(key), nullptr, &first, nullptr)) ||
      !ok(index->findLessEqual(u32(key), nullptr, &last, nullptr))) {
    return 0;
  }
  // The key is absent: with the keys 3, 3, 5, key 4 gives first 2 and last 1. That is a success
  // which adds nothing.
  if (first > last) return 1;
  const int wanted = last - first + 1;
  const std::unique_ptr<int[]> values(new (std::nothrow) int[unsigned(wanted)]);
  if (!values) return uerNoError(kdbeErrOutOfMemory);
  int got = wanted;
  if (!ok(index->getValues(first, &got, values.get()))) return 0;
  // The index itself named this range, so a short read is an internal error and the partial values
  // are not added.
  return got == wanted ? addIDs(list, values.get(), got) : uerNoError(kdbeErrInternal);
}

// The number of distinct IDs left at the front of the ascending `ids`.
int distinct(int* ids, int n) { return int(std::unique(ids, ids + n) - ids); }

}  // namespace

CVleIDPairTable::CVleIDPairTable(CVleDatabase* database, IMasterTable* master, ILogicalFileMgr* files,
                                 ITempFile* tempFile)
    : CCommonIDPairTable(database, master), m_tempFile(tempFile), m_files(files) {}

CVleIDPairTable::~CVleIDPairTable() = default;

void CVleIDPairTable::OnFinalRelease() {
  // The pair files were made with the master table and the logical-file manager, so they are let
  // go before the base class does its own final release.
  m_pairFiles.reset();
  CCommonIDPairTable::OnFinalRelease();
}

int CVleIDPairTable::load(int*) {
  // A repeated load keeps the existing object. Until the first one succeeds, files() fails and
  // with it the operations that need an index.
  if (m_pairFiles) return 1;
  CXString name;
  getName_alreadyLocked(&name);
  m_pairFiles.reset(new (std::nothrow) CIDPairTableFiles(masterTable(), name, m_files));
  return m_pairFiles ? 1 : uerNoError(kdbeErrOutOfMemory);
}

CIDPairTableFiles* CVleIDPairTable::files() {
  // A null result means that the operation must stop and return 0. A table that is open but was
  // not loaded raises the internal error here.
  if (!checkOpen()) return nullptr;
  if (!m_pairFiles) uerNoError(kdbeErrInternal);
  return m_pairFiles.get();
}

int CVleIDPairTable::sideIndex(tSide side, IIntegerIndex** index, int* exists) {
  CIDPairTableFiles* const set = files();
  if (!set) return 0;
  // Lookups pass `exists` and test it before they use the index. putPair, removePair and
  // putAllWith pass null and use the index at once.
  return side == kLeftSide ? set->getLeftKeysIndex(index, exists) : set->getRightKeysIndex(index, exists);
}

int CVleIDPairTable::remove() {
  CIDPairTableFiles* const set = files();
  // The index files go first; when deleting them fails, the base class's removal is not run.
  return set && set->deleteAllFiles() && CCommonIDPairTable::remove();
}

int CVleIDPairTable::cloneFrom_alreadyLocked(ITablePrivate*) { return 1; }

int CVleIDPairTable::copyFrom_alreadyLocked(ITablePrivate* source, IProgress* progress, int* canceled) {
  int stop = 0;
  // The loop below needs a flag to test even when the caller gave none.
  int* const cancel = canceled ? canceled : &stop;
  *cancel = 0;
  CInterfacePtr<IIDPairTable> pairs;
  CInterfacePtr<IIDPairTableExtension> positions;
  int count = 0;
  // The source needs both interfaces: one counts its pairs, the other reads them by position.
  if (!queryRequired(source, IID_IIDPairTable, &pairs) ||
      !queryRequired(source, IID_IIDPairTableExtension, &positions) || !ok(pairs->countEntries(&count))) {
    return 0;
  }
  // Cancelling ends the copy with success; the pairs put so far stay, and the caller learns of it
  // from *canceled.
  for (int position = 0; position < count && !*cancel; ++position) {
    int left = 0, right = 0;
    if (!ok(positions->getIndPair(position, &left, &right)) || !putPair(left, right)) return 0;
    if (progress) {
      progress->addValue(1);
      progress->getCanceled(cancel);
    }
  }
  return 1;
}

// ---- Counting and pairs

int CVleIDPairTable::countEntries(int* count) {
  *count = 0;
  CInterfacePtr<IIntegerIndex> left, right;
  int leftExists = 0, rightExists = 0;
  if (!sideIndex(kLeftSide, &left, &leftExists) || !sideIndex(kRightSide, &right, &rightExists)) return 0;
  // A table with one of its indexes missing counts as empty, without an error.
  if (!leftExists || !rightExists) return 1;
  int rightCount = 0;
  if (!ok(left->getCount(count)) || !ok(right->getCount(&rightCount))) return 0;
  // Every pair is stored once in each index, so differing counts mean that the two no longer
  // mirror each other.
  return *count == rightCount ? 1 : notifyDBDamaged(__FILE__, __LINE__);
}

int CVleIDPairTable::countRecords_alreadyLocked(int, unsigned* count) {
  int pairs = 0;
  // The count is handed over even after a failure, so callers must look at the result first.
  const int counted = countEntries(&pairs);
  *count = unsigned(pairs);
  return counted;
}

// One step per pair, which matches the addValue(1) that copyFrom_alreadyLocked reports for each
// pair it puts.
int CVleIDPairTable::getCopyProgressTotal_alreadyLocked(unsigned* total) { return countRecords_alreadyLocked(0, total); }

int CVleIDPairTable::putPair(int left, int right) {
  CInterfacePtr<IIntegerIndex> lefts, rights;
  // The pair (3, 7) becomes the entry 3 -> 7 in the left-keys index and 7 -> 3 in the right-keys
  // index. Both indexes are fetched before the first write, so a failure to get one leaves both
  // unchanged.
  return sideIndex(kLeftSide, &lefts, nullptr) && sideIndex(kRightSide, &rights, nullptr) &&
         ok(lefts->addEntry(u32(left), right, nullptr)) && ok(rights->addEntry(u32(right), left, nullptr));
}

int CVleIDPairTable::removePair(int left, int right) {
  CInterfacePtr<IIntegerIndex> lefts, rights;
  // The two entries that putPair wrote go again, in the same order. If the second deletion fails,
  // the first is not undone here.
  return sideIndex(kLeftSide, &lefts, nullptr) && sideIndex(kRightSide, &rights, nullptr) &&
         ok(lefts->deleteEntry(u32(left), right, nullptr)) && ok(rights->deleteEntry(u32(right), left, nullptr));
}

int CVleIDPairTable::removeAllOf(tSide side, int id) {
  CInterfacePtr<IIntegerIndex> own, mirror;
  int ownExists = 0, mirrorExists = 0;
  if (!sideIndex(side, &own, &ownExists)) return 0;
  if (!ownExists) return 1;
  CInterfacePtr<IIDList> partners;
  // Deleting by key also collects the values of the deleted entries. They are the keys to clean in
  // the other index, so this side has to come first.
  if (!ok(createMemIDListInstance(&partners)) || !ok(own->deleteByKey(u32(id), partners))) return 0;
  if (!sideIndex(side == kLeftSide ? kRightSide : kLeftSide, &mirror, &mirrorExists)) return 0;
  // For the pairs (3, 7) and (3, 9), removing left 3 collects 7 and 9; the mirror then loses 7 ->
  // 3 and 9 -> 3 but keeps other values of those keys.
  return !mirrorExists || ok(mirror->deleteKeysAndSingleValue(partners, id));
}

int CVleIDPairTable::removeLeft(int left) { return removeAllOf(kLeftSide, left); }

int CVleIDPairTable::removeRight(int right) { return removeAllOf(kRightSide, right); }

int CVleIDPairTable::putAllWith(tSide side, int id, IIDList* others) {
  CInterfacePtr<IIntegerIndex> own, mirror;
  int count = 0;
  // Checked before sideIndex is called, so a bad argument does not touch the index files.
  if (!others) return uerNoError(kdbeErrOutOfRange);
  if (!sideIndex(side, &own, nullptr) || !sideIndex(side == kLeftSide ? kRightSide : kLeftSide, &mirror, nullptr) ||
      !ok(others->countIDs(&count))) {
    return 0;
  }
  // The side of `id` takes the pairs one by one, the other side in one
  // pass for all keys; the left-keys index is written first either way.
  auto oneByOne = [&] {
    for (int i = 0; i < count; ++i) {
      int other = 0, got = 0;
      if (!ok(others->getIDs(i, 1, &other, &got))) return 0;
      // The list was counted just before, so a position without an ID is an internal error.
      if (got != 1) return uerNoError(kdbeErrInternal);
      if (!ok(own->addEntry(u32(id), other, nullptr))) return 0;
    }
    return 1;
  };
  auto allAtOnce = [&] { return ok(mirror->addKeysAndSingleValue(others, id)); };
  // `own` is the left-keys index in the first case and `mirror` in the second, hence the swapped
  // order. When the first part fails, the second is not started.
  return side == kLeftSide ? oneByOne() && allAtOnce() : allAtOnce() && oneByOne();
}

int CVleIDPairTable::putByLeftID(int left, IIDList* rights) { return putAllWith(kLeftSide, left, rights); }

int CVleIDPairTable::putByRightID(IIDList* lefts, int right) { return putAllWith(kRightSide, right, lefts); }

// ---- Lookups

int CVleIDPairTable::getBySide(tSide side, int id, IIDList** partners) {
  *partners = nullptr;
  CInterfacePtr<IIDList> list;
  CInterfacePtr<IIntegerIndex> index;
  int exists = 0;
  // Without an index the result is an empty list and success. *partners is set at the end, so a
  // failure leaves it null.
  if (!ok(createMemIDListInstance(&list)) || !sideIndex(side, &index, &exists) ||
      (exists && !addPartners(index, id, list))) {
    return 0;
  }
  *partners = list.detach();
  return 1;
}

int CVleIDPairTable::getByLeftID(int left, IIDList** rights) { return getBySide(kLeftSide, left, rights); }

int CVleIDPairTable::getByRightID(int right, IIDList** lefts) { return getBySide(kRightSide, right, lefts); }

int CVleIDPairTable::getBySideIDs(tSide side, const int* ids, int count, IIDList* partners) {
  CInterfacePtr<IIntegerIndex> index;
  int exists = 0;
  // Null pointers are accepted when there is nothing to look up.
  if (count > 0 && (!ids || !partners)) return uerNoError(kdbeErrOutOfRange);
  if (!sideIndex(side, &index, &exists)) return 0;
  for (int i = 0; exists && i < count; ++i) {
    // The partners of all the IDs gather in one list. After a failure it keeps what the earlier
    // IDs added.
    if (!addPartners(index, ids[i], partners)) return 0;
  }
  return 1;
}

int CVleIDPairTable::getByLeftIDs(const int* lefts, int count, IIDList* rights) {
  return getBySideIDs(kLeftSide, lefts, count, rights);
}

int CVleIDPairTable::getByRightIDs(const int* rights, int count, IIDList* lefts) {
  return getBySideIDs(kRightSide, rights, count, lefts);
}

int CVleIDPairTable::getIndPair(int position, int* left, int* right) {
  CInterfacePtr<IIntegerIndex> index;
  int exists = 0;
  if (!sideIndex(kLeftSide, &index, &exists)) return 0;
  if (!exists) return uerNoError(kdbeErrOutOfRange);
  u32 key = 0;
  int keys = 1, values = 1;
  // Key and value at the same position of the left-keys index form one pair, so positions follow
  // ascending left IDs and shift when pairs are put or removed.
  if (!ok(index->getKeys(position, &keys, &key)) || !ok(index->getValues(position, &values, right))) return 0;
  // A position behind the last entry shows up as a read of no items.
  if (keys != 1 || values != 1) return uerNoError(kdbeErrOutOfRange);
  *left = int(key);
  return 1;
}

int CVleIDPairTable::countByRightID(int right, unsigned* count) {
  *count = 0;
  CInterfacePtr<IIntegerIndex> index;
  int exists = 0, found = 0, first = 0, last = -1;
  if (!sideIndex(kRightSide, &index, &exists)) return 0;
  if (!exists) return 1;
  if (!ok(index->findGreaterEqual(u32(right), &found, &first, nullptr))) return 0;
  // Without an exact match `first` points to a larger key or past the end, so the range must not
  // be counted.
  if (!found) return 1;
  // With the right keys 4, 4, 4, 8, ID 4 has first 0 and last 2, which gives 3. The values
  // themselves are not read.
  if (!ok(index->findLessEqual(u32(right), nullptr, &last, nullptr))) return 0;
  *count = unsigned(last - first + 1);
  return 1;
}

// ---- The left projection

template <class Chunk>
int CVleIDPairTable::forEachLeftChunk(int* exists, Chunk&& chunk) {
  CInterfacePtr<IIntegerIndex> index;
  int count = 0;
  if (!sideIndex(kLeftSide, &index, exists)) return 0;
  if (!*exists) return 1;
  if (!ok(index->getCount(&count))) return 0;
  u32 keys[kChunkIDs];
  // Keys are the left IDs: the same 32 bits read as signed numbers.
  int* const ids = reinterpret_cast<int*>(keys);
  // An index of 2500 entries is read in steps of 1024, 1024 and 452, so the buffer on the stack is
  // enough for any size.
  for (int start = 0; start < count; start += kChunkIDs) {
    int got = std::min(kChunkIDs, count - start);
    if (!ok(index->getKeys(start, &got, keys))) return 0;
    if (got == 0) return uerNoError(kdbeErrInternal);
    // Repeats are dropped within one chunk. An ID whose entries cross a chunk border is passed in
    // both chunks, so `chunk` must cope with seeing it twice. Its returning 0 ends the walk as a
    // failure.
    if (!chunk(ids, distinct(ids, got))) return 0;
  }
  return 1;
}

int CVleIDPairTable::mergeLeftProjection(IIDList* list) {
  int exists = 0;
  if (!list) return uerNoError(kdbeErrOutOfRange);
  // A missing index adds nothing and is a success. A walk that fails midway leaves the IDs of the
  // earlier chunks in the list.
  return forEachLeftChunk(&exists, [list](int* ids, int n) { return addIDs(list, ids, n); });
}

int CVleIDPairTable::subtractLeftProjection(IIDList* list) {
  if (!list) return uerNoError(kdbeErrOutOfRange);
  CInterfacePtr<IIDListExtension> extension;
  int exists = 0;
  // A list without the bulk interface has its IDs removed one by one, and here a failed walk does
  // not bring back those already removed.
  if (!ok(list->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension))) || !extension) {
    return forEachLeftChunk(&exists, [list](int* ids, int n) {
      for (int i = n - 1; i >= 0; --i) {
        if (!ok(list->removeID(ids[i], nullptr, nullptr))) return 0;
      }
      return 1;
    });
  }
  // The subtraction is begun before the walk and ended only when every
  // chunk was marked: a failed walk leaves the list as it was.
  if (!ok(extension->beginSubtract())) return 0;
  const int marked = forEachLeftChunk(&exists, [&extension](int* ids, int n) {
    return ok(extension->subtractBufferPartial(ids, n, sortStateOf(ids, n)));
  });
  return marked && ok(extension->endSubtract());
}

// ---- Maintenance

int CVleIDPairTable::findRelation(CXString* left, CXString* right, int* found) {
  *found = 0;
  CInterfacePtr<IDatabasePrivate> database;
  CXString name;
  int count = 0;
  getName_alreadyLocked(&name);
  // The master table object is asked for the database interface, through which the relations are
  // listed.
  if (!queryRequired(masterTable(), IID_IDatabasePrivate, &database) || !ok(database->countRelations(&count))) {
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    CXString relation;
    if (!ok(database->getIndRelation(i, &relation, left, right))) return 0;
    // `left` and `right` are filled for each relation looked at, so without a match they hold the
    // names of the last one. Callers must test *found before using them.
    if (relation.equals(name, kStringCompareIgnoreCase)) {
      *found = 1;
      return 1;
    }
  }
  return 1;
}

int CVleIDPairTable::allRecordIDs(const CXString& table, IIDList* records) {
  CInterfacePtr<IDatabase> database;
  CInterfacePtr<ITable> opened;
  CInterfacePtr<ITableBrowsingPrivate> browsing;
  // The list receives the IDs of all records of `table`; a table that cannot be opened or lacks
  // the browsing interface fails the check.
  return queryRequired(masterTable(), IID_IDatabase, &database) && ok(database->getTable(table, &opened)) &&
         queryRequired(opened, IID_ITableBrowsingPrivate, &browsing) &&
         ok(browsing->findAll_alreadyLocked(records));
}

int CVleIDPairTable::checkOneHalf(const CXString& table, tSide side, int pairs, IProgress* progress) {
  // The list of records lives in the temporary file, whose users hold its
  // lock while they work with its structures. A failed check is no failed
  // write of that file, so its unlock is told the write succeeded.
  if (!ok(m_tempFile->writeLock())) return 0;
  // The check is a function of its own so that its list of records is released on return, while
  // the lock is still held.
  const int checked = checkAgainst(table, side, pairs, progress);
  return ok(m_tempFile->writeUnlock(1, __FILE__, __LINE__)) && checked;
}

int CVleIDPairTable::checkAgainst(const CXString& table, tSide side, int pairs, IProgress* progress) {
  CInterfacePtr<IIDList> records;
  CInterfacePtr<IIntegerIndex> index;
  CInterfacePtr<IInterrupt> interrupt;
  int exists = 0, count = 0;
  // The list of valid records is complete before the first key is compared; a partial one would
  // make existing records look missing and lose their pairs.
  if (!ok(m_tempFile->createIDListFile(&records)) || !allRecordIDs(table, records) ||
      !sideIndex(side, &index, &exists)) {
    return 0;
  }
  if (!exists) return 1;
  if (!ok(index->getCount(&count)) || !queryRequired(m_files, IID_IInterrupt, &interrupt)) return 0;
  // At least one element is allocated, so an empty index needs no special case.
  const std::unique_ptr<u32[]> keys(new (std::nothrow) u32[unsigned(std::max(count, 1))]);
  if (!keys) return uerNoError(kdbeErrOutOfMemory);
  int got = count;
  // All keys are copied before any pair is removed. Deleting shifts the positions in the index,
  // and a walk over the live index could skip keys.
  if (!ok(index->getKeys(0, &got, keys.get()))) return 0;
  if (got != count) return uerNoError(kdbeErrInternal);
  int* const ids = reinterpret_cast<int*>(keys.get());
  const int n = distinct(ids, count);
  // Each half reports a quarter of the pairs: with 1000 pairs its share is 250, spread over the
  // `n` distinct IDs.
  CProgressShare report(progress, double(pairs / 2 / 2), unsigned(n));
  for (int i = 0; i < n; ++i) {
    int present = 0;
    // An ID without a record loses all its pairs in both indexes. An interruption ends the check
    // as a failure, and the removals made so far are not undone here.
    if (!ok(interrupt->checkNotInterrupted()) || !ok(records->hasID(ids[i], &present, nullptr)) ||
        (!present && !removeAllOf(side, ids[i]))) {
      return 0;
    }
    report.step();
  }
  report.finish();
  return 1;
}

int CVleIDPairTable::repair_alreadyLocked(IProgress* progress, int* canceled) {
  int stop = 0;
  int* const cancel = canceled ? canceled : &stop;
  *cancel = 0;
  int pairs = 0, found = 0;
  CIDPairTableFiles* const set = files();
  // Repairing the index files takes half of the progress, 500 of 1000 pairs; the two checks
  // against the tables share the other half.
  if (!set || !countEntries(&pairs) || !set->repair(unsigned(pairs) / 2, progress, cancel)) return 0;
  // Cancelling is a success, and the records are then not checked.
  if (*cancel) return 1;
  CXString left, right;
  if (!findRelation(&left, &right, &found)) return 0;
  if (!found) {
    // A table that belongs to no relation has no record tables to check against, so the second
    // half of the progress is reported at once.
    if (progress) progress->addValue(unsigned(pairs) / 2);
    return 1;
  }
  // The left check runs first. Since it removes pairs from both indexes, the right check sees just
  // the pairs that are left.
  return pairs < 1 || (checkOneHalf(left, kLeftSide, pairs, progress) && checkOneHalf(right, kRightSide, pairs, progress));
}

// ---- Interface map and parts

ORVAN_BEGIN_INTERFACE_MAP(CVleIDPairTable, COrvanTarget)
ORVAN_INTERFACE_PART(CVleIDPairTable, IID_IIDPairTable, IIDPairTable)
ORVAN_INTERFACE_PART(CVleIDPairTable, IID_ITablePrivate, ITablePrivate)
ORVAN_INTERFACE_PART(CVleIDPairTable, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CVleIDPairTable, IID_IIDPairTableExtension, IIDPairTableExtension)
ORVAN_INTERFACE_PART(CVleIDPairTable, IID_ITableMisc, ITableMisc)
ORVAN_INTERFACE_PART(CVleIDPairTable, IID_IIDPairTable2, IIDPairTable2)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CVleIDPairTable, IIDPairTableExtension)
ORVAN_IMPLEMENT_IUNKNOWN(CVleIDPairTable, ITableMisc)
ORVAN_IMPLEMENT_IUNKNOWN(CVleIDPairTable, IIDPairTable2)

#define CVLEIDPAIRTABLE_FORWARD(Part, name, parameters, arguments) \
  tResultCode CVleIDPairTable::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CVleIDPairTable, Part);                  \
    return comResultOf(pThis->name arguments);                     \
  }
#define CVLEIDPAIRTABLE_FORWARD_EXTENSION(name, parameters, arguments) \
  CVLEIDPAIRTABLE_FORWARD(IIDPairTableExtension, name, parameters, arguments)
#define CVLEIDPAIRTABLE_FORWARD_MISC(name, parameters, arguments) \
  CVLEIDPAIRTABLE_FORWARD(ITableMisc, name, parameters, arguments)
#define CVLEIDPAIRTABLE_FORWARD_2(name, parameters, arguments) \
  CVLEIDPAIRTABLE_FORWARD(IIDPairTable2, name, parameters, arguments)
IIDPAIRTABLEEXTENSION_OPERATIONS(CVLEIDPAIRTABLE_FORWARD_EXTENSION)
ITABLEMISC_OPERATIONS(CVLEIDPAIRTABLE_FORWARD_MISC)
IIDPAIRTABLE2_OPERATIONS(CVLEIDPAIRTABLE_FORWARD_2)
#undef CVLEIDPAIRTABLE_FORWARD_2
#undef CVLEIDPAIRTABLE_FORWARD_MISC
#undef CVLEIDPAIRTABLE_FORWARD_EXTENSION
#undef CVLEIDPAIRTABLE_FORWARD
