// The triggers of the records of a record table (VleTable.h): each record
// keeps its trigger list (TriggerList.h) in its own field, read and changed
// for the acting user under the catalog's lock.

#include "tables/VleTable.h"

#include <vector>

#include "CPackUtils.h"
#include "IUserInfo.h"
#include "TriggerList.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"

namespace {

constexpr const char* kTriggerAdmin = "$TriggerAdmin";
constexpr const char* kModifyTriggers = "$ModifyItemTriggers";

int hasCurrentUser() {
  CInterfacePtr<IUserInfo> user;
  return scGetCurrentUserInfo(&user) && user;
}

int emptyList(IPack** list) { return !comFailed(createRecPackInstance(list)); }

// The trigger list that `wanted` (null: none) makes of `stored` (null:
// none) for a user who is no trigger administrator: his own triggers that
// `wanted` leaves out go, and each trigger of `wanted` is saved as
// saveTrigger saves it, so that foreign triggers stay as they are.
int mergeOwnTriggers(IPack* stored, IPack* wanted, CXString* user, IPack** result) {
  CInterfacePtr<IPack> base;
  if (comFailed(stored ? stored->createCopy(&base) : createRecPackInstance(&base))) return 0;
  CTriggerList list(base, user, 0);
  unsigned count = 0;
  if (comFailed(base->countItems(&count))) return 0;
  std::vector<unsigned> keys(count, 0);
  for (unsigned index = 0; index < count; ++index) {
    if (comFailed(base->getIndKey(index, &keys[index]))) return 0;
  }
  for (const unsigned key : keys) {
    int kept = 0;
    if (wanted && comFailed(wanted->hasKey(key, &kept))) return 0;
    // A trigger whose owner cannot be read is foreign and stays.
    const CuerSilentScope silent;
    if (!kept) list.removeTrigger(key, nullptr);
  }
  if (wanted && comFailed(wanted->countItems(&count))) return 0;
  for (unsigned index = 0; wanted && index < count; ++index) {
    unsigned key = 0;
    CInterfacePtr<IPack> trigger;
    if (comFailed(wanted->getIndKey(index, &key)) || comFailed(wanted->getPack(key, &trigger)) ||
        !list.saveTrigger(key, trigger)) {
      return 0;
    }
  }
  return list.getTriggerList(result);
}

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

int CVleTable::hideForeignTriggers(IRecord* record) {
  int has = 0;
  if (comFailed(record->hasFieldEntry(kTriggersField, &has))) return 0;
  if (!has || !hasCurrentUser()) return 1;
  CXString user;
  const int known = scGetUserUID(nullptr, &user);
  if (known && hasCatalogPermission(CXString(kTriggerAdmin))) return 1;
  CInterfacePtr<IPack> stored, own;
  {
    const CuerSilentScope silent;
    // A list that cannot be read, or a trigger whose owner cannot be,
    // is nobody's to see.
    if (!getPackFromRecord(record, kTriggersField, &stored) || !stored) {
      return !comFailed(record->deleteEntry(kTriggersField));
    }
    CTriggerList list(stored, known ? &user : nullptr, 0);
    list.removeForeignTriggers();
    if (!list.getTriggerList(&own)) return 0;
  }
  return putPackToRecord(record, kTriggersField, own);
}

int CVleTable::applyTriggersChange(IRecord* previous, IRecord* changes, IRecord* updated) {
  int removed = 0, given = 0;
  if (comFailed(changes->isEntryUndefined(kTriggersField, &removed)) ||
      comFailed(changes->hasFieldEntry(kTriggersField, &given))) {
    return 0;
  }
  if (!removed && !given) return 1;
  CInterfacePtr<IPack> wanted, stored, result;
  if (!removed) {
    int read = 0;
    {
      const CuerSilentScope silent;
      read = getPackFromRecord(changes, kTriggersField, &wanted);
    }
    if (!read) return uerNoError(kdbeErrBadArgument);
  }
  // The engine's own changes are stored as given.
  if (!hasCurrentUser()) return 1;
  CXString user;
  if (!scGetUserUID(nullptr, &user)) return 0;
  const int administrator = hasCatalogPermission(CXString(kTriggerAdmin));
  if (!getPackFromRecord(previous, kTriggersField, &stored) || (!stored && !emptyList(&stored))) return 0;
  if (administrator) {
    result = wanted;
  } else if (!mergeOwnTriggers(stored, wanted, &user, &result)) {
    return 0;
  }
  if (!result && !emptyList(&result)) return 0;
  if (!administrator && !putPackToRecord(updated, kTriggersField, result)) return 0;
  // Triggers written back as the user read them change nothing.
  if (isSameRecordPack(stored, result)) return 1;
  CInterfacePtr<IPack> permissions;
  return administrator || (getPermissionsPackFromRecord(previous, &permissions) &&
                           checkPermission(CXString(kModifyTriggers), static_cast<IPack*>(permissions)));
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
