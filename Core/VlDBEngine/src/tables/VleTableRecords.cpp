// The record table of a catalog file (VleTable.h) as a set of records:
// counting (all records, or those of one host item), the read-only ID list
// of its record IDs, enumeration of the stored records, the relation IDs,
// the free-space and file-size guards of the write operations, reading one
// record with the fields a caller asks for, and the conversion of its
// dates between the catalog's and the caller's time base.

#include "tables/VleTable.h"

#include <algorithm>
#include <vector>

#include "common/EngineEvents.h"
#include "FieldIdentifiers.h"
#include "IFileRef.h"
#include "IIDPairTable.h"
#include "ITable.h"
#include "IUserInfo.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "scSessionContext.h"
#include "upkPack.h"

namespace {

// The logical-file count at or above which a catalog file holds its
// tables' files; a stripped catalog keeps fewer.
constexpr int kStrippedLogicalFiles = 8;

// Pages kept free beyond one per logical file, before a write.
constexpr unsigned long long kSparePages = 16;

}  // namespace

// ---- Counting

int CVleTable::databaseIsStripped(int* stripped) {
  if (m_logicalFileCount < kStrippedLogicalFiles) {
    if (!m_files || comFailed(m_files->countLogicalFiles(&m_logicalFileCount))) return 0;
  }
  *stripped = m_logicalFileCount < kStrippedLogicalFiles;
  return 1;
}

int CVleTable::countRecords_alreadyLocked(int hostItemID, unsigned* count) {
  int stripped = 0;
  if (!checkState() || !databaseIsStripped(&stripped)) return 0;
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
  return !found || countIndexKey(field, hostItemID, count);
}

int CVleTable::countIndexKey(unsigned fieldID, int key, unsigned* count) {
  *count = 0;
  CInterfacePtr<IIntegerIndex> index;
  int found = 0;
  if (!logicalFilesOpen() || !m_indexFiles->getIntegerIndexFile(fieldID, &index, &found)) return 0;
  if (!found) return 1;
  int exact = 0, first = 0, last = -1;
  if (comFailed(index->findGreaterEqual(u32(key), &exact, &first, nullptr))) return 0;
  if (!exact) return 1;
  if (comFailed(index->findLessEqual(u32(key), nullptr, &last, nullptr))) return 0;
  *count = unsigned(last - first + 1);
  return 1;
}

// ---- The ID list

int CVleTable::countIDs(int* count) {
  if (!readLock()) return 0;
  const int counted = countIDs_alreadyLocked(count);
  return readUnlock() && counted;
}

int CVleTable::countIDs_alreadyLocked(int* count) {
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
  for (int position = count - 1; position >= 0; --position) {
    int id = 0, got = 0, present = 0;
    if (comFailed(ids->getIDs(position, 1, &id, &got))) return 0;
    if (got != 1) return uerNoError(kdbeErrInternal);
    if (comFailed(relatedIDs->hasID_alreadyLocked(id, &present, nullptr))) return 0;
    if (!present && comFailed(ids->removeID(id, nullptr, nullptr))) return 0;
  }
  return !remaining || !comFailed(ids->countIDs(remaining));
}

int CVleTable::restoreRelationIDs(int id, IIDList* relatedIDs) {
  int count = 0;
  if (!relatedIDs) return 1;
  if (comFailed(relatedIDs->countIDs(&count))) return 0;
  if (count == 0) return 1;
  CInterfacePtr<IIDPairTable> relation;
  int isFirst = 0;
  CXString relatedTable;
  if (!findFirstRelation(&relation, &isFirst, &relatedTable)) return 0;
  // A table in no relation has nowhere to keep the IDs.
  if (!relation) return 1;
  return verifyRelationIDs(relatedIDs, relatedTable, nullptr) &&
         !comFailed(isFirst ? relation->putByLeftID(id, relatedIDs) : relation->putByRightID(relatedIDs, id));
}

// ---- Guards of the write operations

int CVleTable::checkRoomToWrite() {
  CInterfacePtr<IPhysicalFile> file;
  return physicalFile(&file) && checkDiskSpace(file) && checkDatabaseFileSize(file);
}

int CVleTable::checkDiskSpace() {
  CInterfacePtr<IPhysicalFile> file;
  return physicalFile(&file) && checkDiskSpace(file);
}

int CVleTable::checkDiskSpace(IPhysicalFile* file) {
  int pageSize = 0, logicalFiles = 0;
  unsigned freeKB = 0;
  if (comFailed(m_files->getPageSize(&pageSize)) ||
      comFailed(m_files->countLogicalFiles(&logicalFiles)) || comFailed(file->getFreeDBSpace(&freeKB))) {
    return 0;
  }
  const unsigned long long shortfall = spaceShortfall(freeKB, logicalFiles, pageSize);
  if (shortfall == 0) return 1;
  unsigned long long fileSize = 0;
  const double now = m_spaceClock();
  if (comFailed(file->getFileSize(&fileSize))) return 0;
  if (m_volumeSpace.covers(shortfall, fileSize, now)) return 1;
  CInterfacePtr<IFileRef> ref;
  unsigned volumeFree = 0;
  // Only a volume whose free space is known, with a temporary file that
  // has room, can refuse the write.
  if (comFailed(file->getFileRef(&ref)) || !ref || comFailed(ref->getDiskSpace(&volumeFree))) return 1;
  m_volumeSpace.remember(volumeFree, fileSize, now);
  if (!m_tempFile || comFailed(m_tempFile->checkTempSpace(-1))) return 1;
  return shortfall > volumeFree ? uerNoError(kdbeErrDiskFull) : 1;
}

unsigned long long CVleTable::spaceShortfall(unsigned freeKB, int logicalFiles, int pageSize) {
  const unsigned long long needed =
      (static_cast<unsigned long long>(std::max(logicalFiles, 0)) + kSparePages) * unsigned(std::max(pageSize, 0));
  const unsigned long long available = static_cast<unsigned long long>(freeKB) * 1024;
  return available >= needed ? 0 : needed - available;
}

int CVleTable::checkDatabaseFileSize() {
  CInterfacePtr<IPhysicalFile> file;
  return physicalFile(&file) && checkDatabaseFileSize(file);
}

int CVleTable::checkDatabaseFileSize(IPhysicalFile* file) {
  unsigned long long size = 0;
  if (comFailed(file->getFileSize(&size))) return 0;
  if (size <= CVleDatabase::getMaxDatabaseSize(m_version)) return 1;
  CInterfacePtr<IFileRef> ref;
  CXString name;
  if (!comFailed(file->getFileRef(&ref)) && ref) ref->getFileName(&name);
  return uerNoErrorParam(kdbeErrFileTooLarge, &name);
}

// ---- Reading records

namespace {

// Requested-field IDs that ask for something besides stored fields.
constexpr unsigned kWithoutCategories = 0xFFFFFFF3;
constexpr unsigned kRecordIDField = 0xFFFFFFFE;
constexpr unsigned kCatalogNameField = 0xFFFFFFFB;
constexpr unsigned kCategoriesField = 0xFFFFFFFF;

// The IDs of a requested-field list, in ascending order.
int requestedIDs(IIDList* requested, std::vector<int>* ids) {
  int count = 0, got = 0;
  if (comFailed(requested->countIDs(&count))) return 0;
  ids->resize(size_t(std::max(count, 0)));
  if (count > 0 && comFailed(requested->getIDs(0, count, ids->data(), &got))) return 0;
  ids->resize(size_t(std::max(got, 0)));
  std::sort(ids->begin(), ids->end());
  return 1;
}

// Takes `field` out of the sorted IDs; whether it was there.
int takeOut(std::vector<int>* ids, unsigned field) {
  const auto at = std::lower_bound(ids->begin(), ids->end(), int(field));
  if (at == ids->end() || *at != int(field)) return 0;
  ids->erase(at);
  return 1;
}

}  // namespace

int CVleTable::reportUnreadableRecord(int id) {
  CXString file("???");
  CInterfacePtr<IPhysicalFile> catalog;
  CInterfacePtr<IFileRef> ref;
  {
    CuerSilentScope silent;
    if (!physicalFile(&catalog) || comFailed(catalog->getFileRef(&ref)) || !ref || comFailed(ref->getFileName(&file))) {
      file = "???";
    }
  }
  dbeReportUnreadableRecord(CXString("Error in catalog \"") + file + "\", table \"" + tableName() + "\", record ID " +
                            CXString(id));
  return 0;
}

int CVleTable::readStoredPack(int id, IPack** pack) {
  CInterfacePtr<IRecordFile> records;
  if (!standardRecordFile(&records)) return 0;
  return !comFailed(records->getRecord(id, pack)) || reportUnreadableRecord(id);
}

int CVleTable::fieldRequestOf(IIDList* requested, tFieldRequest* request) {
  *request = tFieldRequest();
  if (!requested) return 1;
  request->all = 0;
  // The categories come with the extras: asked for by ID, they are no field
  // left without a value.
  std::vector<int>* const ids = &request->ids;
  if (!requestedIDs(requested, ids)) return 0;
  request->extras.categories = !takeOut(ids, kWithoutCategories);
  takeOut(ids, kCategoriesField);
  request->extras.recordID = takeOut(ids, kRecordIDField);
  request->extras.catalogName = takeOut(ids, kCatalogNameField);
  return 1;
}

int CVleTable::selectFields(IPack* stored, const tFieldRequest& request, std::vector<int>* left) {
  left->clear();
  if (request.all) return downgradePermissionsPack(stored);
  const std::vector<int>& ids = request.ids;
  // The stored items asked for stay, in their order, each moved once; the
  // others go without being read.
  std::vector<char> found(ids.size(), 0);
  unsigned size = 0;
  unsigned char* bytes = nullptr;
  u32 length = 0;
  int permissions = 0;
  // The stored pack is this read's own: its bytes are reworked in place.
  if (comFailed(stored->getSize(&size)) || comFailed(stored->allocPtr(size, &bytes))) return 0;
  const int kept = upkRecKeepItemsWith(bytes, size, [&](u32 key) {
    if (key == kCategoriesField) return request.extras.categories;
    if (key == kPermissionsField) return permissions = 1;
    const auto at = std::lower_bound(ids.begin(), ids.end(), int(key));
    if (at == ids.end() || *at != int(key)) return 0;
    found[size_t(at - ids.begin())] = 1;
    return 1;
  }, &length);
  stored->releasePtr();
  if (!kept || comFailed(stored->allocPtr(length, &bytes))) return 0;
  stored->releasePtr();
  if (permissions && !downgradePermissionsPack(stored)) return 0;
  for (size_t index = 0; index < ids.size(); ++index) {
    if (!found[index]) left->push_back(ids[index]);
  }
  return 1;
}

int CVleTable::addRecordExtras(IRecord* record, int id, const std::vector<int>& left, const tRecordExtras& extras) {
  for (const int field : left) {
    if (comFailed(record->putUndefined(unsigned(field)))) return 0;
  }
  if (extras.categories && !getAssignedCategories(record, id)) return 0;
  if (extras.recordID && comFailed(record->putInteger(kRecordIDField, id))) return 0;
  CXString name;
  return !extras.catalogName || (catalogName(&name) && !comFailed(record->putString(kCatalogNameField, name)));
}

int CVleTable::recordOfPack(int id, IPack* stored, IIDList* fields, IRecord** record, int searchInProgress) {
  tFieldRequest request;
  if (searchInProgress) return recordOf(id, stored, nullptr, record);
  return fieldRequestOf(fields, &request) && recordOf(id, stored, &request, record);
}

int CVleTable::recordOf(int id, IPack* stored, const tFieldRequest* request, IRecord** record) {
  *record = nullptr;
  CInterfacePtr<IRecord> made;
  std::vector<int> left;
  if (request && !selectFields(stored, *request, &left)) return 0;
  if (comFailed(createRecordInstance(&made)) || comFailed(made->putDataPack(stored))) return 0;
  if (request && !addRecordExtras(made, id, left, request->extras)) return 0;
  if (comFailed(made->setID(id))) return 0;
  *record = made.detach();
  return 1;
}

int CVleTable::getRecord_alreadyLocked(int id, IIDList* fields, IRecord** record, int searchInProgress) {
  *record = nullptr;
  CInterfacePtr<IPack> stored;
  return readStoredPack(id, &stored) && recordOfPack(id, stored, fields, record, searchInProgress);
}

int CVleTable::readVisibleRecord_alreadyLocked(int id, IIDList* fields, IRecord** record) {
  *record = nullptr;
  CInterfacePtr<IPack> stored;
  return readStoredPack(id, &stored) && checkVisible(stored, id) && recordOfPack(id, stored, fields, record, 0);
}

int CVleTable::getRecord(int id, IIDList* fields, IRecord** record, int searchInProgress) {
  *record = nullptr;
  if (!readLock()) return 0;
  CInterfacePtr<IRecord> read;
  // A caller's read shows only a record the user may view, and of its
  // triggers only those the user may read: the view permission and the
  // fields are both taken from one read of the stored record.
  const int got = checkState() &&
                  (searchInProgress ? getRecord_alreadyLocked(id, fields, &read, 1)
                                    : logicalFilesOpen() && readVisibleRecord_alreadyLocked(id, fields, &read) &&
                                          hideForeignTriggers(read)) &&
                  adjustDateValues(read, 1);
  if (!readUnlock() || !got) return 0;
  *record = read.detach();
  return 1;
}

int CVleTable::getRecord(int id, IIDList* fields, IRecord** record) { return getRecord(id, fields, record, 0); }

int CVleTable::getRecords(const int* ids, int count, IIDList* fields, IRecord** records) {
  if (count < 0 || (count > 0 && (!ids || !records))) return uerNoError(kdbeErrBadArgument);
  std::fill(records, records + count, nullptr);
  if (count == 0) return 1;
  std::vector<CInterfacePtr<IRecord>> read(static_cast<size_t>(count));
  if (!readLock()) return 0;
  const int got = checkState() && logicalFilesOpen() && readVisibleRecords_alreadyLocked(ids, count, fields, &read);
  if (!readUnlock() || !got) return 0;
  for (size_t i = 0; i < read.size(); ++i) records[i] = read[i].detach();
  return 1;
}

int CVleTable::readVisibleRecords_alreadyLocked(const int* ids, int count, IIDList* fields,
                                                std::vector<CInterfacePtr<IRecord>>* records) {
  // The IDs in the record file's order (unsigned), each once, with the
  // places the caller gave them.
  std::vector<std::pair<u32, size_t>> order(static_cast<size_t>(count));
  for (size_t i = 0; i < order.size(); ++i) order[i] = {u32(ids[i]), i};
  std::sort(order.begin(), order.end());
  std::vector<int> stored;
  for (const auto& [id, place] : order) {
    if (stored.empty() || u32(stored.back()) != id) stored.push_back(int(id));
  }
  // The fields asked for are the same for every record.
  tFieldRequest request;
  if (!fieldRequestOf(fields, &request)) return 0;
  std::vector<IPack*> packs(stored.size(), nullptr);
  CInterfacePtr<IRecordFile> file;
  if (!standardRecordFile(&file) || comFailed(file->getRecords(stored.data(), int(stored.size()), packs.data()))) {
    return 0;
  }
  // The packs' references pass to `owned`.
  std::vector<CInterfacePtr<IPack>> owned(packs.size());
  for (size_t i = 0; i < packs.size(); ++i) {
    IPack** slot = &owned[i];
    *slot = packs[i];
  }
  size_t at = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const auto [id, place] = order[k];
    if (k > 0 && order[k - 1].first != id) ++at;
    CInterfacePtr<IPack> pack = owned[at];
    if (!pack) continue;
    // Each record made reworks its pack in place: each of an ID asked for
    // more than once gets a copy of its own.
    const int repeated = (k > 0 && order[k - 1].first == id) || (k + 1 < order.size() && order[k + 1].first == id);
    if (repeated && comFailed(owned[at]->createCopy(&pack))) return 0;
    int visible = 0;
    if (!mayView(pack, &visible)) return 0;
    if (!visible) continue;
    CInterfacePtr<IRecord>& record = (*records)[place];
    if (!recordOf(int(id), pack, &request, &record) || !hideForeignTriggers(record) ||
        !adjustDateValues(record, 1)) {
      return 0;
    }
  }
  return 1;
}

int CVleTable::getRecord_searchInProgress(int id, IIDList* fields, IRecord** record) {
  return getRecord(id, fields, record, 1);
}

// ---- Dates between the catalog's and the caller's time base

int CVleTable::callerUsesUTC() {
  CInterfacePtr<IUserInfo> user;
  if (!scGetCurrentUserInfo(&user) || !user) return 1;
  unsigned version = 0;
  if (comFailed(user->getProductInfo(&version, nullptr, nullptr))) return 1;
  return version > kLastLocalTimeClient;
}

int CVleTable::adjustDateValues(IRecord* record, int outgoing) {
  const int catalogUTC = m_version > kLastLocalTimeFormat;
  const int callerUTC = callerUsesUTC();
  if (catalogUTC == callerUTC) return 1;
  const int targetUTC = outgoing ? callerUTC : catalogUTC;
  CStdSet<unsigned> dates;
  if (!m_database || !m_database->getDateFields(tableName(), &dates)) return 0;
  CStdSet<unsigned>::CIterator it;
  unsigned field = 0;
  if (!dates.iterator(&it)) return 0;
  while (it.next(&field)) {
    int has = 0, converted = 0;
    unsigned date = 0;
    if (comFailed(record->hasFieldEntry(field, &has))) return 0;
    if (!has) continue;
    if (comFailed(record->getDate(field, &date))) return 0;
    // The conversions answer the converted date itself, never a failure.
    if (targetUTC) {
      oiuConvertDateToUTC(date, &converted);
    } else {
      oiuConvertDateToLocal(date, &converted);
    }
    if (comFailed(record->putDate(field, unsigned(converted)))) return 0;
  }
  return 1;
}
