// Adding, updating and deleting the records of a record table (VleTable.h)
// for a caller that holds the catalog's write lock. Each change is one
// transaction of the standard record file that keeps the indexes, a
// running field rebuild, the category assignments, the view-permission
// index and the mirror in step with the stored record. A failure inside
// the transaction reports kdbeErrDamaged and marks the catalog damaged;
// the transaction is left pending, so that the catalog's next open sees it.

#include "tables/VleTable.h"

#include <algorithm>
#include <optional>

#include "DBMirrorManager.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "common/UncheckedChangeScope.h"
#include "database/MirrorTextFilter.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kLongItem = "Long"_4cc;

}  // namespace

int CVleTable::transactionFailed() {
  uerNoError(kdbeErrDamaged);
  notifyDBDamaged(__FILE__, __LINE__);
  return 0;
}

int CVleTable::mirrorRecord(int id, IPack* pack, int added) {
  _GUID mirror;
  if (!m_database || !m_database->useMirroring(&mirror)) return 1;
  CDBMirrorManager* const manager = CDBMirrorManager::getInstance();
  if (!pack) return manager->deleteTableEntry(mirror, kMirrorRecord, tableName(), id);
  CInterfacePtr<IPack> filtered;
  if (!copyRecordPackForMirror(pack, &filtered)) return 0;
  return added ? manager->addTableEntry(mirror, kMirrorRecord, tableName(), id, filtered)
               : manager->updateTableEntry(mirror, kMirrorRecord, tableName(), id, filtered);
}

int CVleTable::readStoredRecord(int id, int quiet, int forUser, IRecord** record) {
  std::optional<CuerSilentScope> silent;
  if (quiet) silent.emplace();
  return forUser ? readVisibleRecord_alreadyLocked(id, nullptr, record) : getRecord_alreadyLocked(id, nullptr, record, 0);
}

int CVleTable::fieldRebuildPending(int id) const {
  return m_fieldRebuildPending &&
         std::find(m_fieldRebuildPending->begin(), m_fieldRebuildPending->end(), id) != m_fieldRebuildPending->end();
}

// ---- Add

int CVleTable::addRecord_func_alreadyLocked(IRecord* record, int* newID, IPack** indexInfo, int id,
                                            int skipPermissionCheck, IRecord** formulaValues) {
  if (!checkState() || !checkRoomToWrite()) return 0;
  if (!skipPermissionCheck && !checkAddPermission(record)) return 0;
  CInterfacePtr<IRecordFile> records;
  CInterfacePtr<IPack> pack;
  tPermissionsChange permissions;
  // Checked before a new ID is taken: a refused add leaves the file as it
  // was.
  if (!readPermissionsChange(nullptr, record, &permissions) || !logicalFilesOpen() || !standardRecordFile(&records)) {
    return 0;
  }
  if (id == -2 && comFailed(records->makeRecordID(&id))) return 0;
  if (!calculateFormulaFields(record, nullptr, id, nullptr, formulaValues) || comFailed(record->getDataPack(&pack)) ||
      comFailed(record->setID(id)) || comFailed(records->beginTransaction())) {
    return 0;
  }
  const int stored = !comFailed(records->addRecord(id, pack)) && m_indexFiles->addRecord(record, indexInfo) &&
                     (!m_fieldRebuildIndex || m_indexFiles->addRecord(record, m_fieldRebuildIndex)) &&
                     addAssignedCategories(record, id) && addViewPermissionIndex(permissions.after, id) &&
                     mirrorRecord(id, pack, 1) && !comFailed(records->endTransaction());
  if (!stored) return transactionFailed();
  if (newID) *newID = id;
  return 1;
}

// ---- Update

int CVleTable::mergeChanges(IRecord* previous, IRecord* changes, IRecord** updated) {
  CInterfacePtr<IRecord> merged;
  CStdSet<unsigned> undefined;
  if (comFailed(createRecordInstance(&merged)) || comFailed(merged->merge(previous)) ||
      comFailed(merged->merge(changes)) || comFailed(changes->getUndefinedEntries(&undefined))) {
    return 0;
  }
  CStdSet<unsigned>::CIterator it;
  unsigned field = 0;
  if (!undefined.iterator(&it)) return 0;
  while (it.next(&field)) {
    int has = 0;
    if (comFailed(merged->hasFieldEntry(field, &has))) return 0;
    if (has && comFailed(merged->deleteEntry(field))) return 0;
  }
  *updated = merged.detach();
  return 1;
}

int CVleTable::updateViewPermissions(const tPermissionsChange& change, int id) {
  return !change.touched || updateViewPermissionIndex(change.before, change.after, id);
}

int CVleTable::updateRecord_func_alreadyLocked(int id, IRecord* changes, IRecord** previous, int* existed,
                                               IRecord** updated, IPack** indexInfo, int quiet,
                                               int skipPermissionCheck, CStdSet<unsigned>* formulaFields,
                                               IRecord** formulaValues) {
  if (existed) *existed = 0;
  CInterfacePtr<IRecordFile> records;
  if (!checkState() || !checkRoomToWrite() || !logicalFilesOpen() ||
      !standardRecordFile(&records)) {
    return 0;
  }
  CInterfacePtr<IRecord> before, after;
  const int read = readStoredRecord(id, quiet, !skipPermissionCheck, &before);
  if (existed) *existed = read;
  if (!read) return 0;
  tPermissionsChange permissions;
  if (!readPermissionsChange(before, changes, &permissions)) return 0;
  if (!skipPermissionCheck && (!checkPermission(CXString("$ModifyItem"), static_cast<IRecord*>(before)) ||
                               !checkPermissionsChange(before, changes, permissions))) {
    return 0;
  }
  CInterfacePtr<IPack> pack;
  if (!mergeChanges(before, changes, &after) || (!skipPermissionCheck && !applyTriggersChange(before, changes, after)) ||
      !calculateFormulaFields(after, changes, id, formulaFields, formulaValues) ||
      comFailed(after->getDataPack(&pack)) || comFailed(records->beginTransaction())) {
    return 0;
  }
  const int stored =
      !comFailed(records->updateRecord(id, pack)) && m_indexFiles->updateRecord(before, changes, indexInfo) &&
      (!m_fieldRebuildIndex || fieldRebuildPending(id) ||
       m_indexFiles->updateRecord(before, changes, m_fieldRebuildIndex)) &&
      updateAssignedCategories(changes, id) && updateViewPermissions(permissions, id) &&
      mirrorRecord(id, pack, 0) && !comFailed(records->endTransaction());
  if (!stored) return transactionFailed();
  if (previous) *previous = before.detach();
  if (updated) *updated = after.detach();
  return 1;
}

// ---- Delete

int CVleTable::isSubTableName(const CXString& name) const {
  const CXString prefix = tableName() + "/";
  if (name.length() <= prefix.length() || !(name.substring(0, prefix.length()) == prefix)) return 0;
  return name.indexOf(CXString("/"), prefix.length()) < 0;
}

int CVleTable::deleteSubTableRecords(int id) {
  CStdSet<CXString> names;
  if (!m_database || !m_database->getAllTableNames(&names)) return 0;
  CStdSet<CXString>::CIterator it;
  CXString name;
  if (!names.iterator(&it)) return 0;
  while (it.next(&name)) {
    if (isSubTableName(name) && !deleteHostedRecords(name, id)) return 0;
  }
  return 1;
}

int CVleTable::deleteHostedRecords(const CXString& subTable, int id) {
  unsigned field = 0;
  int found = 0;
  if (comFailed(masterTable()->getByGlobalID(subTable, g_fidHostItemID, &field, &found))) return 0;
  if (!found) return 1;
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<ITable> table;
  int value = id;
  if (comFailed(createQueryInstance(&query)) || comFailed(query->setTable(subTable)) ||
      comFailed(query->appendCondition(kQueryOr, field, nullptr, kQueryFindEqual, kLongItem,
                                       reinterpret_cast<unsigned char*>(&value), sizeof value))) {
    return 0;
  }
  if (comFailed(masterTable()->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog))) || !catalog) {
    return uerNoError(kdbeErrNoInterface);
  }
  // The right to delete the host covers the records it hosts.
  const CUncheckedChangeScope hostsOwn;
  return !comFailed(catalog->getTable(subTable, &table)) && !comFailed(table->deleteRecordsByQuery(query));
}

int CVleTable::removeFromIndexes(IRecord* record, int id, IPack** indexInfo) {
  if (!m_indexFiles->removeRecord(record, indexInfo)) return 0;
  if (!m_fieldRebuildIndex) return 1;
  if (!fieldRebuildPending(id)) return m_indexFiles->removeRecord(record, m_fieldRebuildIndex);
  m_fieldRebuildPending->erase(std::find(m_fieldRebuildPending->begin(), m_fieldRebuildPending->end(), id));
  return 1;
}

int CVleTable::deleteRecord_func_alreadyLocked(int id, IRecord** deleted, int* existed, IPack** indexInfo, int quiet,
                                               int skipPermissionCheck) {
  if (existed) *existed = 0;
  CInterfacePtr<IRecordFile> records;
  int present = 0, position = 0;
  if (!checkState() || !logicalFilesOpen() || !standardRecordFile(&records) ||
      comFailed(records->hasID(id, &present, &position))) {
    return 0;
  }
  if (!present) return 1;
  // A record the user may not view fails as a read and an update of it
  // fail (kdbeErrNotFound); a batch passes it by, as it passes by a record
  // deleted since its search.
  if (!skipPermissionCheck) {
    int visible = 1;
    if (!quiet) {
      if (!checkVisible(id)) return 0;
    } else {
      if (!mayViewRecord(id, &visible)) return 0;
      if (!visible) return 1;
    }
  }
  CInterfacePtr<IRecord> record;
  const int read = readStoredRecord(id, quiet, 0, &record);
  if (existed) *existed = read;
  // A record that cannot be read carries no permissions of its own: only
  // the right on the table lets it go.
  if (!skipPermissionCheck &&
      !checkPermission(CXString("$DeleteItem"), read ? static_cast<IRecord*>(record) : nullptr)) {
    return 0;
  }
  if (comFailed(records->beginTransaction())) return 0;
  const int removed = deleteSubTableRecords(id) && !comFailed(records->deleteRecord(id)) &&
                      (!read || removeFromIndexes(record, id, indexInfo)) && removeAssignedCategories(id) &&
                      removeAssignedRecords(id) && (!read || removeViewPermissionIndex(record, id)) &&
                      mirrorRecord(id, nullptr, 0) && !comFailed(records->endTransaction());
  if (!removed) {
    unsigned error = 0;
    uerGetError(&error);
    return error == unsigned(kdbeErrPermissionDenied) ? 0 : transactionFailed();
  }
  if (deleted && read) *deleted = record.detach();
  return 1;
}

// ---- The server's add and the batches

int CVleTable::addRecord(IRecord* record, int id, int notify) {
  if (!writeLock()) return 0;
  CInterfacePtr<IPack> positions;
  const int added = addRecord_func_alreadyLocked(record, nullptr, notify ? &positions : nullptr, id,
                                                 CUncheckedChangeScope::active(), nullptr);
  if (!writeUnlock(added, __FILE__, __LINE__) || !added) return 0;
  return !notify || announceAdded(record, id, positions);
}

int CVleTable::findForBatch(IQuery* query, IIDList** found) {
  *found = nullptr;
  if (!readLock()) return 0;
  CInterfacePtr<IIDList> list;
  const int searched = checkState() && m_tempFile && !comFailed(m_tempFile->createIDListFile(&list)) &&
                       search_alreadyLocked(query, list);
  if (!readUnlock() || !searched) return 0;
  *found = list.detach();
  return 1;
}

template <class Change>
int CVleTable::forEachFound(IQuery* query, Change&& change) {
  CInterfacePtr<IIDList> found;
  int count = 0;
  if (!findForBatch(query, &found) || comFailed(found->countIDs(&count))) return 0;
  for (int position = 0; position < count; ++position) {
    int id = 0, got = 0;
    if (comFailed(found->getIDs(position, 1, &id, &got)) || !change(id)) return 0;
  }
  return 1;
}

int CVleTable::updateRecordsByQuery(IQuery* query, IRecord* changes) {
  int converted = 0;
  return forEachFound(query, [&](int id) {
    if (!converted && !adjustDateValues(changes, 0)) return 0;
    converted = 1;
    return updateRecordByQuery(id, changes);
  });
}

int CVleTable::deleteRecordsByQuery(IQuery* query) {
  return forEachFound(query, [&](int id) { return deleteRecordByQuery(id); });
}
