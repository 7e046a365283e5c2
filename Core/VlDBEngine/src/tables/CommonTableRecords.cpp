// The record operations of a record table that take the catalog's write
// lock themselves (CommonTable.h): each converts the caller's dates, does
// its work through the table kind's _func_alreadyLocked form, runs the
// triggers of add and update inside the lock, and tells the listeners and
// the database after the lock is released.

#include "tables/CommonTable.h"

#include "FieldIdentifiers.h"
#include "IMasterTable.h"
#include "common/UncheckedChangeScope.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"

namespace {

constexpr unsigned kFirstSpecialField = 0xFFFFFFF0;
constexpr unsigned kCategoriesField = 0xFFFFFFFF;

int permissionRefused() {
  unsigned error = 0;
  uerGetError(&error);
  return error == unsigned(kdbeErrPermissionDenied);
}

}  // namespace

IPack** CCommonTable::positionsWanted(IPack** positions) {
  // Only the record listeners are handed the positions; the pack of every
  // index's position is not made for none. One that registers meanwhile
  // gets this change without it, as a change made without notices has it.
  return m_recordsSource.countUpdateInterfaces() ? positions : nullptr;
}

int CCommonTable::announceAdded(IRecord* record, int id, IPack* positions) {
  // A notice copies the list of listeners first: with none, an add of a
  // table nobody watches is spared the copies.
  if (m_itemsSource.countUpdateInterfaces()) {
    m_itemsSource.notifyTableItemAdded(this, m_database ? m_database->getDatabaseID() : 0, id);
  }
  if (m_recordsSource.countUpdateInterfaces()) m_recordsSource.notifyRecordAdded(id, record, positions);
  CStdSet<int> categories;
  return getCategories(record, &categories) &&
         (!m_database || m_database->notifyCategoryRecordAssignmentChanged(categories));
}

int CCommonTable::addRecord(IRecord* record, int* newID, IRecord** formulaValues) {
  if (!writeLock()) return 0;
  CInterfacePtr<IPack> positions;
  int id = 0;
  const int added = checkOpen() && adjustDateValues(record, 0) &&
                    addRecord_func_alreadyLocked(record, &id, positionsWanted(&positions), -2,
                                                 CUncheckedChangeScope::active(), formulaValues) &&
                    fireRecordAdded(record, id);
  if (!writeUnlock(added, __FILE__, __LINE__) || !added || !announceAdded(record, id, positions)) return 0;
  if (newID) *newID = id;
  return 1;
}

int CCommonTable::updateRecord(int id, IRecord* changes, IRecord** formulaValues) {
  return changeRecord(id, changes, 0, formulaValues, 1);
}

int CCommonTable::updateRecordByQuery(int id, IRecord* changes) { return changeRecord(id, changes, 1, nullptr, 0); }

int CCommonTable::updateFormulaFields(int id, CStdSet<unsigned>* fields, int touchModificationDate) {
  CInterfacePtr<IRecord> changes;
  if (comFailed(createRecordInstance(&changes))) return 0;
  if (touchModificationDate) {
    unsigned field = 0;
    int found = 0;
    if (!getByGlobalID(g_fidRecordModificationDate, &field, nullptr, nullptr, nullptr, &found)) return 0;
    if (found && comFailed(changes->putDate(field, oiuCurrentTime()))) return 0;
  }
  return changeRecord(id, changes, 1, nullptr, 0, fields);
}

int CCommonTable::changeRecord(int id, IRecord* changes, int quiet, IRecord** formulaValues, int convertDates,
                               CStdSet<unsigned>* formulaFields) {
  if (!writeLock()) return 0;
  CInterfacePtr<IRecord> previous, updated;
  CInterfacePtr<IPack> positions;
  int existed = 0;
  const int changed = checkOpen() && (!convertDates || adjustDateValues(changes, 0)) &&
                      updateRecord_func_alreadyLocked(id, changes, &previous, &existed, &updated, &positions, quiet,
                                                      CUncheckedChangeScope::active(), formulaFields, formulaValues) &&
                      fireRecordUpdated(previous, updated, id);
  if (!writeUnlock(changed, __FILE__, __LINE__) || !changed) return 0;
  if (!existed) return 1;
  CStdSet<_GUID> fields;
  const int converted = convertRecordContentIntoSetOfFieldUIDs(changes, &fields);
  m_itemsSource.notifyTableItemUpdated(this, m_database ? m_database->getDatabaseID() : 0, id, fields);
  m_recordsSource.notifyRecordUpdated(id, previous, updated, positions, fields);
  updateCategoryAssignment(id, previous, updated);
  return converted;
}

int CCommonTable::deleteRecord(int id) { return removeRecord(id, 0); }

int CCommonTable::deleteRecordByQuery(int id) { return removeRecord(id, 1); }

int CCommonTable::removeRecord(int id, int byQuery) {
  if (!writeLock()) return 0;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<IPack> positions;
  CStdSet<int> categories;
  int existed = 0;
  int deleted = checkOpen() && deleteRecord_func_alreadyLocked(id, &record, &existed, &positions, byQuery,
                                                               CUncheckedChangeScope::active());
  deleted = deleted && (byQuery || !record || !existed || getCategories(record, &categories));
  const int refused = !deleted && permissionRefused();
  if (!writeUnlock(deleted || refused, __FILE__, __LINE__) || !deleted) return 0;
  if (!record) return 1;
  const int32 catalog = m_database ? m_database->getDatabaseID() : 0;
  if (existed) {
    m_itemsSource.notifyTableItemDeleted(this, catalog, id);
    m_recordsSource.notifyRecordDeleted(id, record, positions);
  }
  if (byQuery) return fireRecordDeleted(record, id);
  const int announced =
      categories.isEmpty() || !m_database || m_database->notifyCategoryRecordAssignmentChanged(categories);
  fireRecordDeleted(record, id);
  return announced;
}

int CCommonTable::convertRecordContentIntoSetOfFieldUIDs(IRecord* record, CStdSet<_GUID>* fields) {
  IMasterTable* const master = masterTable();
  if (!master) return checkOpen();
  CStdSet<unsigned> ids;
  int count = 0;
  if (comFailed(record->getUndefinedEntries(&ids)) || comFailed(record->countEntries(&count))) return 0;
  for (int index = 0; index < count; ++index) {
    unsigned field = 0;
    if (comFailed(record->getIndEntry(index, &field)) || !ids.add(field)) return 0;
  }
  CStdSet<unsigned>::CIterator it;
  unsigned field = 0;
  if (!ids.iterator(&it)) return 0;
  while (it.next(&field)) {
    _GUID guid;
    int has = 0;
    // Special fields have no master-table entry; of them only the
    // categories field has a GUID.
    if (field >= kFirstSpecialField) {
      if (field == kCategoriesField && !fields->add(g_fidCategories)) return 0;
      continue;
    }
    if (comFailed(master->getGlobalID(tableName(), field, &guid, &has))) return 0;
    if (has && !fields->add(guid)) return 0;
  }
  return 1;
}
