// The catalog's own triggers (VleDatabaseObject.h): one trigger list per
// source, kept in the catalog properties under 0xFFFFFFFD and rewritten
// whole on every change. The permission checks and the caller's ID are
// read before any lock is taken.

#include "CCthLockGuard.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TriggerList.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kTriggersKey = 0xFFFFFFFD;
constexpr const char* kTriggerAdmin = "$TriggerAdmin";
constexpr const char* kManageTriggers = "$ManageCatalogTriggers";

typedef CCthLockGuard<CCommonRecursiveLock> tObjectGuard;

}  // namespace

int getSourceTypePackKey(int sourceType, unsigned* key) {
  switch (sourceType) {
    case 2:
      *key = "Ctlg"_4cc;
      return 1;
    case 4:
      *key = "Recs"_4cc;
      return 1;
    case 6:
      *key = "Cats"_4cc;
      return 1;
    default:
      return uerNoError(kdbeErrUnknownTriggerSource);
  }
}

// ---- The lists in the properties

int CVleDatabaseObject::getTriggersFromPropertiesPack(int sourceType, IPack* properties, IPack** triggers) {
  unsigned key = 0;
  CInterfacePtr<IPack> all;
  return getSourceTypePackKey(sourceType, &key) && packItemOrNew(properties, kTriggersKey, &all) &&
         packItemOrNew(all, key, triggers);
}

int CVleDatabaseObject::setTriggersToPropertiesPack(int sourceType, IPack* properties, IPack* triggers) {
  unsigned key = 0, count = 0;
  int has = 0;
  CInterfacePtr<IPack> all;
  if (!getSourceTypePackKey(sourceType, &key) || !packItemOrNew(properties, kTriggersKey, &all) ||
      comFailed(triggers->countItems(&count)) || comFailed(all->hasKey(key, &has))) {
    return 0;
  }
  if (count == 0 ? has && comFailed(all->deleteItem(key)) : comFailed(all->putPack(key, triggers))) return 0;
  return !comFailed(properties->putPack(kTriggersKey, all));
}

// ---- Changes

int CVleDatabaseObject::changeTriggers(int sourceType, const tTriggerChange& change) {
  const int administrator = hasCatalogPermission(kTriggerAdmin);
  if (!administrator && !hasCatalogPermission(kManageTriggers)) {
    CXString parameter(kManageTriggers);
    return uerNoErrorParam(kdbeErrPermissionDenied, &parameter);
  }
  CXString caller;
  if (!scGetUserUID(nullptr, &caller) || !writeLock()) return 0;
  int changed = 0;
  {
    const tObjectGuard guard(m_objectLock);
    CInterfacePtr<IPack> properties, list, result;
    changed = guard.locked() && cachedProperties_alreadyLocked(&properties) &&
              getTriggersFromPropertiesPack(sourceType, properties, &list);
    if (changed) {
      CTriggerList triggers(list, &caller, administrator);
      changed = change(triggers) && triggers.getTriggerList(&result) &&
                setTriggersToPropertiesPack(sourceType, properties, result) &&
                setCatalogProperties_alreadyLocked(properties);
    }
  }
  return writeUnlock(changed, __FILE__, __LINE__) && changed;
}

int CVleDatabaseObject::installTrigger(int sourceType, IPack* trigger, unsigned* triggerID) {
  return changeTriggers(sourceType,
                        [&](CTriggerList& triggers) { return triggers.installTrigger(trigger, nullptr, triggerID); });
}

int CVleDatabaseObject::removeTrigger(int sourceType, IPack* trigger) {
  return changeTriggers(sourceType, [&](CTriggerList& triggers) {
    int removed = 0;
    unsigned id = 0;
    return triggers.removeTrigger(trigger, &removed, &id);
  });
}

int CVleDatabaseObject::removeTriggerByID(int sourceType, unsigned triggerID) {
  return changeTriggers(sourceType, [&](CTriggerList& triggers) { return triggers.removeTrigger(triggerID, nullptr); });
}

// Refused on a read-only catalog: reporting success there would tell the
// caller that a change was stored that was not.
int CVleDatabaseObject::saveTrigger(int sourceType, int triggerID, IPack* trigger) {
  int readOnly = 1;
  if (!isReadOnly(&readOnly, 0)) return 0;
  if (readOnly) return uerNoError(kdbeErrReadOnly);
  return changeTriggers(sourceType, [&](CTriggerList& triggers) {
    return triggers.saveTrigger(static_cast<unsigned>(triggerID), trigger);
  });
}

// ---- Reads

int CVleDatabaseObject::readTriggers(int sourceType, IPack** triggers) {
  if (!readLock()) return 0;
  int read = 0;
  {
    const tObjectGuard guard(m_objectLock);
    CInterfacePtr<IPack> properties, list;
    read = guard.locked() && cachedProperties_alreadyLocked(&properties) &&
           getTriggersFromPropertiesPack(sourceType, properties, &list) && !comFailed(list->createCopy(triggers));
  }
  return readUnlock() && read;
}

int CVleDatabaseObject::getTriggers(int sourceType, IPack** triggers) {
  CXString caller;
  if (!scGetUserUID(nullptr, &caller)) return 0;
  const int administrator = hasCatalogPermission(kTriggerAdmin);
  CInterfacePtr<IPack> list;
  if (!readTriggers(sourceType, &list)) return 0;
  CTriggerList own(list, &caller, administrator);
  return own.removeForeignTriggers() && own.getTriggerList(triggers);
}

int CVleDatabaseObject::getAllTriggers(int sourceType, IPack** triggers) { return readTriggers(sourceType, triggers); }

int CVleDatabaseObject::hasCatalogTriggers() {
  // A question, not a failure: nothing it meets is left on the thread.
  const CuerSilentScope silent;
  if (!readLock()) return 1;
  int has = 1;
  {
    const tObjectGuard guard(m_objectLock);
    CInterfacePtr<IPack> properties, all;
    int present = 1;
    unsigned count = 1;
    if (guard.locked() && cachedProperties_alreadyLocked(&properties) &&
        !comFailed(properties->hasKey(kTriggersKey, &present))) {
      // An emptied source's list goes (setTriggersToPropertiesPack), so an
      // empty pack of lists holds none.
      has = present && (comFailed(properties->getPack(kTriggersKey, &all)) || comFailed(all->countItems(&count)) ||
                        count > 0);
    }
  }
  readUnlock();
  return has;
}
