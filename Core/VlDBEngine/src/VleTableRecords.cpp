// The record table of a catalog file (VleTable.h) as a set of records:
// counting (all records, or those of one host item), the read-only ID list
// of its record IDs, enumeration of the stored records, the relation IDs,
// and the free-space and file-size guards of the write operations.

#include "VleTable.h"

#include <algorithm>

#include "FieldIdentifiers.h"
#include "IFileRef.h"
#include "IIDPairTable.h"
#include "ITable.h"
#include "comsComponentsFactory.h"

namespace {

// The logical-file count at or above which a catalog file holds its
// tables' files; a stripped catalog keeps fewer.
constexpr int kStrippedLogicalFiles = 8;

// Pages kept free beyond one per logical file, before a write.
constexpr unsigned long long kSparePages = 16;

}  // namespace

// ---- Counting

int CVleTable::databaseIsStripped(int* stripped) {
  // The count is asked for again as long as the last one known is below the limit, so a catalog
  // that gains its files later is noticed; once the limit is reached, the kept count serves
  // without another call.
  if (m_logicalFileCount < kStrippedLogicalFiles) {
    if (!m_files || comFailed(m_files->countLogicalFiles(&m_logicalFileCount))) return 0;
  }
  *stripped = m_logicalFileCount < kStrippedLogicalFiles;
  return 1;
}

// A hostItemID of -2 stands for all records and is answered by the record file; any other value is
// looked up in the index of the host item field.
int CVleTable::countRecords_alreadyLocked(int hostItemID, unsigned* count) {
  int stripped = 0;
  if (!checkState() || !databaseIsStripped(&stripped)) return 0;
  // A stripped catalog answers zero with success, and it must do so before logicalFilesOpen is
  // asked for the tables' files.
  if (stripped) {
    *count = 0;
    return 1;
  }
  if (!logicalFilesOpen()) return 0;
  if (hostItemID != -2) return countHostItems(hostItemID, count);
  CInterfacePtr<IRecordFile> records;
  int all = 0;
  if (!standardRecordFile(&records) || comFailed(records->countRecords(&all))) return 0;
  *count = unsigned(all);
  return 1;
}

int CVleTable::countHostItems(int hostItemID, unsigned* count) {
  *count = 0;
  unsigned field = 0;
  int found = 0;
  if (comFailed(masterTable()->getByGlobalID(tableName(), g_fidHostItemID, &field, &found))) return 0;
  // A table without a host item field has no hosted records: the count stays 0 and the call
  // succeeds.
  return !found || countIndexKey(field, hostItemID, count);
}

// Counts by position instead of walking the entries: the index is sorted, so those with equal keys
// lie side by side. For keys 3, 7, 7, 7, 9 and key 7, first is 1 and last is 3, which gives 3 - 1
// + 1 = 3.
int CVleTable::countIndexKey(unsigned fieldID, int key, unsigned* count) {
  *count = 0;
  CInterfacePtr<IIntegerIndex> index;
  int found = 0;
  if (!logicalFilesOpen() || !m_indexFiles->getIntegerIndexFile(fieldID, &index, &found)) return 0;
  // A field without an integer index counts as zero, not as an error.
  if (!found) return 1;
  int exact = 0, first = 0, last = -1;
  if (comFailed(index->findGreaterEqual(u32(key), &exact, &first, nullptr))) return 0;
  // Without an exact match `first` is the position of some larger key, so the count stays 0.
  if (!exact) return 1;
  if (comFailed(index->findLessEqual(u32(key), nullptr, &last, nullptr))) return 0;
  *count = unsigned(last - first + 1);
  return 1;
}

// ---- The ID list

int CVleTable::countIDs(int* count) {
  if (!readLock()) return 0;
  const int counted = countIDs_alreadyLocked(count);
  // The unlock stands first in the expression so that it also runs when the count failed; the
  // other way round, && would skip it and leave the table locked. getIDs, hasID and readNextRecord
  // end the same way.
  return readUnlock() && counted;
}

int CVleTable::countIDs_alreadyLocked(int* count) {
  // -2 asks for all records, so the list's length is the table's record count.
  unsigned all = 0;
  if (!countRecords_alreadyLocked(-2, &all)) return 0;
  *count = int(all);
  return 1;
}

int CVleTable::getIDs(int start, int maxCount, int* ids, int* gotCount) {
  if (!readLock()) return 0;
  const int read = getIDs_alreadyLocked(start, maxCount, ids, gotCount);
  return readUnlock() && read;
}

int CVleTable::getIDs_alreadyLocked(int start, int maxCount, int* ids, int* gotCount) {
  CInterfacePtr<IRecordFile> records;
  return checkState() && logicalFilesOpen() && standardRecordFile(&records) &&
         !comFailed(records->getIDs(start, maxCount, ids, gotCount));
}

int CVleTable::hasID(int id, int* present, int* position) {
  if (!readLock()) return 0;
  const int answered = hasID_alreadyLocked(id, present, position);
  return readUnlock() && answered;
}

// The list's callers may leave out the position; the record file always
// reports it.
int CVleTable::hasID_alreadyLocked(int id, int* present, int* position) {
  CInterfacePtr<IRecordFile> records;
  int unused = 0;
  return checkState() && standardRecordFile(&records) &&
         !comFailed(records->hasID(id, present, position ? position : &unused));
}

// A table changes its records only through the record operations.
int CVleTable::removeID(int, int*, int*) { return uerNoError(kdbeErrInternal); }
int CVleTable::removeID_alreadyLocked(int, int*, int*) { return uerNoError(kdbeErrInternal); }
int CVleTable::addID(int, int*, int*) { return uerNoError(kdbeErrInternal); }
int CVleTable::intersect(IIDList*) { return uerNoError(kdbeErrInternal); }
int CVleTable::subtract(IIDList*) { return uerNoError(kdbeErrInternal); }
int CVleTable::merge(IIDList*) { return uerNoError(kdbeErrInternal); }
int CVleTable::removeAllIDs() { return uerNoError(kdbeErrInternal); }
int CVleTable::copyFrom(IIDList*) { return uerNoError(kdbeErrInternal); }

// ---- Enumeration

int CVleTable::getFirstRecord(unsigned* cursor, IRecord** record) { return readNextRecord(cursor, record, 1); }

int CVleTable::getNextRecord(unsigned* cursor, IRecord** record) { return readNextRecord(cursor, record, 0); }

// The read lock is held for one step only, and the position between steps lives in the caller's
// cursor. The chain stops at the first step that fails.
int CVleTable::readNextRecord(unsigned* cursor, IRecord** record, int first) {
  *record = nullptr;
  if (!readLock()) return 0;
  CInterfacePtr<IRecordFile> records;
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IRecord> read;
  int id = 0;
  const int found = checkState() && logicalFilesOpen() && standardRecordFile(&records) &&
                    !comFailed(first ? records->getFirstRecordPack(cursor, &pack, &id)
                                     : records->getNextRecordPack(cursor, &pack, &id)) &&
                    !comFailed(createRecordInstance(&read)) && !comFailed(read->putDataPack(pack)) &&
                    !comFailed(read->setID(id));
  // The reference passes to the caller only once the record has both its data and its ID; if a
  // step fails, *record stays null and the partly built record is released.
  if (found) *record = read.detach();
  return readUnlock() && found;
}

// ---- Relation IDs

int CVleTable::verifyRelationIDs(IIDList* ids, const CXString& relatedTable, int* remaining) {
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<ITable> related;
  CInterfacePtr<IIDListPrivate> relatedIDs;
  if (!catalogDatabase(&catalog) || comFailed(catalog->getTable(relatedTable, &related))) return 0;
  if (comFailed(related->QueryInterface(IID_IIDListPrivate, reinterpret_cast<void**>(&relatedIDs))) || !relatedIDs) {
    return uerNoError(kdbeErrNoInterface);
  }
  int count = 0;
  if (comFailed(ids->countIDs(&count))) return 0;
  // Runs from the end because a removal moves the later IDs down. With IDs 4, 5, 6 of which 5 and
  // 6 are gone, a forward walk would remove 5 at position 1, find 6 moved there and pass it over.
  for (int position = count - 1; position >= 0; --position) {
    int id = 0, got = 0, present = 0;
    if (comFailed(ids->getIDs(position, 1, &id, &got))) return 0;
    if (got != 1) return uerNoError(kdbeErrInternal);
    // In this class the _alreadyLocked variant takes no read lock, so locking is left to the
    // caller.
    if (comFailed(relatedIDs->hasID_alreadyLocked(id, &present, nullptr))) return 0;
    if (!present && comFailed(ids->removeID(id, nullptr, nullptr))) return 0;
  }
  // `remaining` is optional; the list itself is changed in place either way.
  return !remaining || !comFailed(ids->countIDs(remaining));
}

int CVleTable::restoreRelationIDs(int id, IIDList* relatedIDs) {
  int count = 0;
  // With a null or empty list nothing is written, and pairs already stored for the record stay as
  // they are.
  if (!relatedIDs) return 1;
  if (comFailed(relatedIDs->countIDs(&count))) return 0;
  if (count == 0) return 1;
  CInterfacePtr<IIDPairTable> relation;
  int isFirst = 0;
  CXString relatedTable;
  if (!findFirstRelation(&relation, &isFirst, &relatedTable)) return 0;
  // A table in no relation has nowhere to keep the IDs.
  if (!relation) return 1;
  // IDs of records that no longer exist are taken out first, also from the caller's own list, so
  // that the relation gets no pairs pointing at them. isFirst tells on which side of the pair this
  // table's ID belongs.
  return verifyRelationIDs(relatedIDs, relatedTable, nullptr) &&
         !comFailed(isFirst ? relation->putByLeftID(id, relatedIDs) : relation->putByRightID(relatedIDs, id));
}

// ---- Guards of the write operations

int CVleTable::checkDiskSpace() {
  CInterfacePtr<IPhysicalFile> file;
  int pageSize = 0, logicalFiles = 0;
  unsigned freeKB = 0;
  if (!physicalFile(&file) || comFailed(m_files->getPageSize(&pageSize)) ||
      comFailed(m_files->countLogicalFiles(&logicalFiles)) || comFailed(file->getFreeDBSpace(&freeKB))) {
    return 0;
  }
  // Free space inside the catalog file counts first; only what it cannot cover has to come from
  // the volume.
  const unsigned long long shortfall = spaceShortfall(freeKB, logicalFiles, pageSize);
  if (shortfall == 0) return 1;
  CInterfacePtr<IFileRef> ref;
  unsigned volumeFree = 0;
  // Only a volume whose free space is known, with a temporary file that
  // has room, can refuse the write.
  if (comFailed(file->getFileRef(&ref)) || !ref || comFailed(ref->getDiskSpace(&volumeFree)) || !m_tempFile ||
      comFailed(m_tempFile->checkTempSpace(-1))) {
    return 1;
  }
  return shortfall > volumeFree ? uerNoError(kdbeErrDiskFull) : 1;
}

// 20 logical files with pages of 4096 bytes need (20 + 16) * 4096 = 147456 bytes; with 100 KB
// free, 102400 are there and 45056 are short.
unsigned long long CVleTable::spaceShortfall(unsigned freeKB, int logicalFiles, int pageSize) {
  // Negative counts are raised to 0, since converting them to unsigned would yield a huge need.
  // The 64-bit arithmetic matters below too: from 4194304 KB on, the free bytes no longer fit in
  // 32 bits.
  const unsigned long long needed =
      (static_cast<unsigned long long>(std::max(logicalFiles, 0)) + kSparePages) * unsigned(std::max(pageSize, 0));
  const unsigned long long available = static_cast<unsigned long long>(freeKB) * 1024;
  // The comparison comes first because the unsigned difference would wrap around when there is
  // more than enough.
  return available >= needed ? 0 : needed - available;
}

int CVleTable::checkDatabaseFileSize() {
  CInterfacePtr<IPhysicalFile> file;
  unsigned long long size = 0;
  if (!physicalFile(&file) || comFailed(file->getFileSize(&size))) return 0;
  // The limit depends on the catalog's format version, and a file of exactly the maximum size
  // still passes.
  if (size <= CVleDatabase::getMaxDatabaseSize(m_version)) return 1;
  CInterfacePtr<IFileRef> ref;
  CXString name;
  // The name only serves the error's text: when the file reference cannot be had, the size error
  // is raised all the same.
  if (!comFailed(file->getFileRef(&ref)) && ref) ref->getFileName(&name);
  return uerNoErrorParam(kdbeErrFileTooLarge, &name);
}
