// Trigger lists (TriggerList.h).

#include "TriggerList.h"

#include <ctime>

#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IRefPack.h"
#include "RefPack.h"
#include "TriggerConditionChecker.h"
#include "notifications/TriggerManagerImpl.h"

namespace {

// Seconds since 1970 on the usual platforms, cut to 32 bits; new trigger IDs start from this
// value.
u32 systemClock() { return u32(std::time(nullptr)); }

// Shared by all trigger lists of the process, so replacing it affects every later installation.
CTriggerList::tClock g_clock = systemClock;

// The nested record under `key`, or a new empty one when `pack` lacks it.
int packOrEmpty(IPack* pack, u32 key, CInterfacePtr<IPack>& out) {
  // A missing key gives an empty record, but a failed query is an error: the caller must not
  // mistake an unreadable pack for an empty one.
  int has = 0;
  if (comFailed(pack->hasKey(key, &has))) return 0;
  return has ? !comFailed(pack->getPack(key, &out)) : CRefPack::createAsRecPack(&out);
}

}  // namespace

// Null brings back the system clock, so `g_clock` can always be called.
void CTriggerList::setClock(tClock clock) { g_clock = clock ? clock : systemClock; }

CTriggerList::CTriggerList(IPack* list, CXString* userUID, int isAdministrator)
    : m_list(list), m_isAdministrator(isAdministrator) {
  if (userUID) m_userUID = *userUID;
}

CTriggerList::~CTriggerList() = default;

int CTriggerList::getTriggerList(IPack** list) {
  if (!m_list) return 0;
  m_list->AddRef();
  *list = m_list;
  return 1;
}

// A list that already offers IRefPack stays as it is. Otherwise `m_list` is replaced by the
// converted pack, and from then on `getTriggerList` hands out that one and not the pack given to
// the constructor.
int CTriggerList::assureFastCopy() {
  if (!m_list) return 0;
  CInterfacePtr<IRefPack> tracking;
  if (!comFailed(m_list->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking)))) return 1;
  CInterfacePtr<IPack> converted;
  if (!CRefPack::createFromPack(m_list, &converted)) return 0;
  m_list = converted;
  return 1;
}

int CTriggerList::installTrigger(IPack* trigger, int* succeeded, unsigned* triggerID) {
  unsigned id = g_clock();
  // `taken` starts at 1 so that nothing is stored unless a query has reported the ID free. With a
  // clock of 1000 and IDs 1000 and 1001 in use, the trigger gets 1002.
  int taken = 1, installed = 0;
  while (m_list && !comFailed(m_list->hasKey(id, &taken)) && taken) ++id;
  if (m_list && !taken) installed = !comFailed(m_list->putPack(id, trigger));
  // The ID is reported even if nothing was installed, so callers have to look at the result first.
  if (triggerID) *triggerID = id;
  if (succeeded) *succeeded = installed;
  return installed;
}

// Nests the parts as `process` reads them: 'Cond' holds 'Type' and 'TypD', the outer 'Actn' holds
// the action's GUID under a second 'Actn' plus 'ActD'. Optional parts that are null are left out,
// and `process` replaces them with empty records.
int CTriggerList::installTrigger(IPack* info, unsigned conditionType, IPack* conditionData, const _GUID& action,
                                 IPack* actionData, int* succeeded, unsigned* triggerID) {
  CInterfacePtr<IPack> condition, actionPack, trigger;
  if (!CRefPack::createAsRecPack(&condition) || !CRefPack::createAsRecPack(&actionPack) ||
      !CRefPack::createAsRecPack(&trigger) || comFailed(condition->putLong("Type"_4cc, int(conditionType))) ||
      (conditionData && comFailed(condition->putPack("TypD"_4cc, conditionData))) ||
      comFailed(actionPack->putGUID("Actn"_4cc, action)) ||
      (actionData && comFailed(actionPack->putPack("ActD"_4cc, actionData))) ||
      (info && comFailed(trigger->putPack("Info"_4cc, info))) || comFailed(trigger->putPack("Cond"_4cc, condition)) ||
      comFailed(trigger->putPack("Actn"_4cc, actionPack))) {
    if (succeeded) *succeeded = 0;
    return 0;
  }
  return installTrigger(trigger, succeeded, triggerID);
}

int CTriggerList::isOwner(IPack* info, int* owner) {
  CXString ownerUID;
  if (!info || comFailed(info->getString("Ownr"_4cc, &ownerUID))) return 0;
  *owner = ownerUID == m_userUID;
  return 1;
}

// The return value tells whether the question could be answered, `allowed` holds the answer.
// Administrators are allowed without a look at the trigger, so theirs may even lack an owner.
int CTriggerList::mayChange(unsigned triggerID, int* allowed) {
  if (m_isAdministrator) {
    *allowed = 1;
    return 1;
  }
  CInterfacePtr<IPack> trigger, info;
  return !comFailed(m_list->getPack(triggerID, &trigger)) && !comFailed(trigger->getPack("Info"_4cc, &info)) &&
         isOwner(info, allowed);
}

int CTriggerList::removeTrigger(unsigned triggerID, int* removed) {
  int has = 0, allowed = 0;
  if (removed) *removed = 0;
  if (!m_list || comFailed(m_list->hasKey(triggerID, &has))) return 0;
  // Nothing to remove is a success with `removed` at 0, and so is a trigger that belongs to
  // someone else; 0 is returned for real failures.
  if (!has) return 1;
  if (!mayChange(triggerID, &allowed)) return 0;
  if (removed) *removed = allowed;
  return !allowed || !comFailed(m_list->deleteItem(triggerID));
}

// Compares by content and reports the first match; entries that cannot be read are passed over.
int CTriggerList::findTrigger(IPack* trigger, unsigned* triggerID) {
  unsigned count = 0;
  if (!assureFastCopy() || comFailed(m_list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    CInterfacePtr<IPack> candidate;
    if (!comFailed(m_list->getIndKey(i, &key)) && !comFailed(m_list->getPack(key, &candidate)) &&
        isSameRecordPack(candidate, trigger)) {
      *triggerID = key;
      return 1;
    }
  }
  return 0;
}

int CTriggerList::removeTrigger(IPack* trigger, int* removed, unsigned*) {
  unsigned id = 0;
  if (!findTrigger(trigger, &id)) {
    if (removed) *removed = 0;
    // No match counts as success as long as there is a list at all.
    return m_list != nullptr;
  }
  return removeTrigger(id, removed);
}

int CTriggerList::removeForeignTriggers() {
  if (m_isAdministrator) return 1;
  unsigned count = 0;
  if (!assureFastCopy() || comFailed(m_list->countItems(&count))) return 0;
  int succeeded = 1;
  // Runs backwards because a deletion moves the later items down. After deleting index 1 of three,
  // the former index 2 sits at 1 and has already been visited; a forward loop would skip it.
  for (unsigned i = count; i-- > 0;) {
    unsigned key = 0;
    int own = 0;
    if (comFailed(m_list->getIndKey(i, &key))) {
      succeeded = 0;
      continue;
    }
    // A trigger whose owner cannot be read is no trigger of this user.
    if (!mayChange(key, &own)) succeeded = 0;
    if (!own && comFailed(m_list->deleteItem(key))) succeeded = 0;
  }
  return succeeded;
}

int CTriggerList::saveTrigger(unsigned triggerID, IPack* trigger) {
  int has = 0, allowed = 0;
  if (!m_list || comFailed(m_list->hasKey(triggerID, &has))) return 0;
  // An ID not yet in the list needs no permission. For an existing trigger that this user may not
  // change, the stored one stays and the call still returns 1.
  if (has && !(mayChange(triggerID, &allowed) && allowed)) return 1;
  return !comFailed(m_list->putPack(triggerID, trigger));
}

void CTriggerList::process(CTriggerConditionChecker& checker) {
  unsigned count = 0;
  if (!assureFastCopy() || comFailed(m_list->countItems(&count))) return;
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    int type = 0;
    CInterfacePtr<IPack> trigger, condition, conditionData, runtimeData;
    // A trigger that cannot be read ends the whole pass, so those behind it are not checked; one
    // whose condition does not match is merely skipped.
    if (comFailed(m_list->getIndKey(i, &key)) || comFailed(m_list->getPack(key, &trigger)) ||
        comFailed(trigger->getPack("Cond"_4cc, &condition)) || comFailed(condition->getLong("Type"_4cc, &type)) ||
        !packOrEmpty(condition, "TypD"_4cc, conditionData))
      return;
    if (!checker.shouldPerformAction(type, conditionData, &runtimeData)) continue;

    // The handler gets a copy of the information, so that 'InUs' never
    // enters the list.
    CInterfacePtr<IPack> storedInfo, info, action, actionData;
    _GUID actionID{};
    if (!packOrEmpty(trigger, "Info"_4cc, storedInfo) || comFailed(storedInfo->createCopy(&info)) ||
        comFailed(info->putString("InUs"_4cc, m_userUID)) || comFailed(trigger->getPack("Actn"_4cc, &action)) ||
        comFailed(action->getGUID("Actn"_4cc, &actionID)) || !packOrEmpty(action, "ActD"_4cc, actionData))
      return;
    // Runs inside the loop, so actions follow the order of the list, and each gets the runtime
    // data the checker produced for its own trigger.
    CTriggerManagerImpl::instance().performAction(info, type, conditionData, actionID, actionData, runtimeData);
  }
}
