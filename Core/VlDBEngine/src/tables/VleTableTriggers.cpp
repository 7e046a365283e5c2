// The triggers of the records of a record table (VleTable.h): each record
// keeps its trigger list (TriggerList.h) in its own field, read and changed
// for the acting user under the catalog's lock.

#include "tables/VleTable.h"

#include "TriggerList.h"
#include "scSessionContext.h"

namespace {

constexpr const char* kTriggerAdmin = "$TriggerAdmin";
constexpr const char* kModifyTriggers = "$ModifyItemTriggers";

}  // namespace

int CVleTable::getRecordTriggers_alreadyLocked(int id, IPack** recordPack, IPack** triggers) {
  CInterfacePtr<IRecordFile> records;
  CInterfacePtr<IPack> pack, list;
  if (!standardRecordFile(&records) || comFailed(records->getRecord(id, &pack)) ||
      !getPackFromRecordPack(pack, kTriggersField, &list)) {
    return 0;
  }
  if (recordPack) *recordPack = pack.detach();
  *triggers = list.detach();
  return 1;
}

int CVleTable::updateRecordTriggers_alreadyLocked(int id, IPack* recordPack, IPack* triggers) {
  CInterfacePtr<IRecordFile> records;
  if (!putPackToRecordPack(recordPack, kTriggersField, triggers) || !standardRecordFile(&records) ||
      comFailed(records->updateRecord(id, recordPack))) {
    return 0;
  }
  return mirrorRecord(id, recordPack, 0);
}

int CVleTable::getTriggers(int id, IPack** triggers) {
  *triggers = nullptr;
  CXString user;
  if (!scGetUserUID(nullptr, &user)) return 0;
  const int administrator = hasCatalogPermission(CXString(kTriggerAdmin));
  if (!readLock()) return 0;
  CInterfacePtr<IPack> stored;
  const int read = checkState() && logicalFilesOpen() && getRecordTriggers_alreadyLocked(id, nullptr, &stored);
  if (!readUnlock() || !read) return 0;
  CTriggerList list(stored, &user, administrator);
  return list.removeForeignTriggers() && list.getTriggerList(triggers);
}

template <class Change>
int CVleTable::changeTriggers(int id, Change&& change) {
  // A change that cannot be stored is refused rather than reported done.
  if (!hasWriteAccess()) return uerNoError(kdbeErrReadOnly);
  CXString user;
  if (!scGetUserUID(nullptr, &user)) return 0;
  if (!writeLock()) return 0;
  const int administrator = hasCatalogPermission(CXString(kTriggerAdmin));
  CInterfacePtr<IPack> permissions, recordPack, stored, changedList;
  int done = checkState() && logicalFilesOpen() &&
             (administrator || (getRecordPermissions_alreadyLocked(id, nullptr, &permissions) &&
                                checkPermission(CXString(kModifyTriggers), static_cast<IPack*>(permissions)))) &&
             getRecordTriggers_alreadyLocked(id, &recordPack, &stored);
  if (done) {
    CTriggerList list(stored, &user, administrator);
    int changed = 0;
    done = change(list, &changed) &&
           (!changed || (list.getTriggerList(&changedList) &&
                         updateRecordTriggers_alreadyLocked(id, recordPack, changedList)));
  }
  return writeUnlock(done, __FILE__, __LINE__) && done;
}

int CVleTable::installTrigger(int id, IPack* trigger, unsigned* triggerID) {
  return changeTriggers(id, [&](CTriggerList& list, int* changed) {
    return list.installTrigger(trigger, changed, triggerID);
  });
}

int CVleTable::saveTrigger(int id, int triggerID, IPack* trigger) {
  return changeTriggers(id, [&](CTriggerList& list, int* changed) {
    *changed = 1;
    return list.saveTrigger(unsigned(triggerID), trigger);
  });
}

int CVleTable::removeTriggerByID(int id, unsigned triggerID) {
  return changeTriggers(id, [&](CTriggerList& list, int* changed) { return list.removeTrigger(triggerID, changed); });
}

int CVleTable::removeTrigger(int id, IPack* trigger) {
  return changeTriggers(id, [&](CTriggerList& list, int* changed) {
    return list.removeTrigger(trigger, changed, nullptr);
  });
}
