// CTriggerList: the operations on one trigger list. A trigger list is a
// record pack whose keys are trigger IDs (unique in the list, new ones
// starting from the current time in seconds) and whose items are trigger
// packs:
//
//   'Cond' {'Type' condition type ('RCAd', 'RCDl', 'FVal', 'CSCh'),
//           'TypD' condition data}
//   'Actn' {'Actn' the action's GUID, 'ActD' the action's data}
//   'Info' descriptive information; 'Ownr' the owner's unique user ID
//
// A CTriggerList is a short-lived object on its user's stack: the caller
// reads the list, wraps it, operates, takes the list back with
// getTriggerList (walks and filters convert it once into a change-tracking
// pack) and stores it. The acting user may remove or replace a trigger he
// owns; an administrator any trigger. Results are success flags.

#ifndef TRIGGER_LIST_H
#define TRIGGER_LIST_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPack.h"

class CTriggerConditionChecker;

class CTriggerList {
 public:
  // The current time in seconds since 1970, from which new IDs start.
  typedef u32 (*tClock)();

  // Takes a reference on `list`; `userUID` (may be null: no user) is the
  // acting user.
  CTriggerList(IPack* list, CXString* userUID, int isAdministrator);
  virtual ~CTriggerList();
  CTriggerList(const CTriggerList&) = delete;
  CTriggerList& operator=(const CTriggerList&) = delete;

  // The list with one reference; fails when there is none.
  virtual int getTriggerList(IPack** list);
  // Runs every trigger of the list against the event `checker` describes,
  // in list order; a damaged trigger ends the walk.
  virtual void process(CTriggerConditionChecker& checker);
  // Builds a trigger pack from its parts (null packs are left out) and
  // installs it.
  virtual int installTrigger(IPack* info, unsigned conditionType, IPack* conditionData, const _GUID& action,
                             IPack* actionData, int* succeeded, unsigned* triggerID);
  // Adds the trigger under a new ID. Out-arguments may be null.
  virtual int installTrigger(IPack* trigger, int* succeeded, unsigned* triggerID);
  // Removes the first trigger equal to `trigger` (same items in any order)
  // as removeTrigger by ID does; *removed 0 when there is none.
  virtual int removeTrigger(IPack* trigger, int* removed, unsigned* triggerID);
  // Removes the trigger when the user may; *removed (may be null) tells
  // whether he was allowed. A missing ID succeeds with *removed 0.
  virtual int removeTrigger(unsigned triggerID, int* removed);
  // For a user who is no administrator, drops every trigger he does not
  // own; a trigger without an owner counts as foreign (the result then
  // reports the failure to read it).
  virtual int removeForeignTriggers();
  // Stores the trigger under the ID. An existing trigger is replaced only
  // for an administrator or its owner; otherwise nothing changes and the
  // call succeeds.
  virtual int saveTrigger(unsigned triggerID, IPack* trigger);

  // Replaces the clock of new IDs (null: the system clock again).
  static void setClock(tClock clock);

 private:
  int findTrigger(IPack* trigger, unsigned* triggerID);
  // *owner tells whether the information pack names the acting user; 0
  // when it has no owner.
  int isOwner(IPack* info, int* owner);
  // Whether the user may remove or replace the trigger under the ID.
  int mayChange(unsigned triggerID, int* allowed);
  int assureFastCopy();

  CInterfacePtr<IPack> m_list;
  int m_isAdministrator;
  CXString m_userUID;
};

#endif  // TRIGGER_LIST_H
