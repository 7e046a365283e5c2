// Trigger condition checkers: one per kind of catalog event. The trigger
// manager (TriggerManager.h) builds the checker of an event and runs the
// trigger lists through it; for each trigger the checker answers whether its
// condition holds and, when it does, hands out the runtime data, a record
// pack that describes the event and goes to the action handler:
//
//   'Ctlg' catalog name, 'CtgI' catalog ID (every checker);
//   'nRec' the record's values after the event ('RCAd', 'FVal'), 'oRec' its
//   values before the update ('FVal'), 'Reco' the values of the deleted
//   record ('RCDl'); 'Tabl' the table's name; 'FTyp' and 'FNam' the changed
//   field's type code and names by language ('FVal'); 'ctID' (table
//   "Categories") or 'rcID' the record ID; 'CNam' or 'RNam' the record's
//   name ("?" without one); 'CPID' and 'CPth' the IDs and names of the
//   categories above a deleted category, the top-most first.
//
// A checker answers only for its own condition type, never on a catalog
// that is a mirroring slave, and never raises an error of its own: anything
// that fails makes it answer 0. The runtime data is built once per checker
// (per changed field for 'FVal') and shared by the triggers that pass.
// Checkers live on the stack of the thread that handles one event.

#ifndef TRIGGER_CONDITION_CHECKER_H
#define TRIGGER_CONDITION_CHECKER_H

#include "CInterfacePtr.h"
#include "IDatabase.h"
#include "IPack.h"
#include "ITable.h"

class CTriggerConditionChecker {
 public:
  // Non-zero when the action of a trigger of `conditionType` with
  // `conditionData` (its 'TypD', or an empty record pack) is to be
  // performed; *runtimeData then receives the runtime data with one
  // reference. On 0 *runtimeData is left untouched.
  virtual int shouldPerformAction(int conditionType, IPack* conditionData, IPack** runtimeData) = 0;

 protected:
  // Checkers are destroyed through their own classes.
  ~CTriggerConditionChecker() = default;
};

// Non-zero only when the catalog offers IDBMirroring2 and reports the slave
// state.
int isMirroringSlave(IDatabase* catalog);

// What a record event's runtime data is built from.
struct tRecordEvent {
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<ITable> table;
  int recordID = 0;
};

class CCatalogSettingsChangedTrigger : public CTriggerConditionChecker {
 public:
  explicit CCatalogSettingsChangedTrigger(IDatabase* catalog);
  int shouldPerformAction(int conditionType, IPack* conditionData, IPack** runtimeData) override;

 private:
  CInterfacePtr<IPack> m_runtimeData;
  CInterfacePtr<IDatabase> m_catalog;
};

// 'RCAd' (a record was added, `recordData` its values) and 'RCDl' (a record
// was deleted, `recordData` its values as stored).
class CRecordEventTrigger : public CTriggerConditionChecker {
 public:
  int shouldPerformAction(int conditionType, IPack* conditionData, IPack** runtimeData) override;

 protected:
  CRecordEventTrigger(int ownType, IDatabase* catalog, ITable* table, int recordID, IPack* recordData);
  ~CRecordEventTrigger() = default;

 private:
  int m_ownType;
  tRecordEvent m_event;
  CInterfacePtr<IPack> m_recordData;
  CInterfacePtr<IPack> m_runtimeData;
};

class CRecordAddedTrigger : public CRecordEventTrigger {
 public:
  CRecordAddedTrigger(IDatabase* catalog, ITable* table, int recordID, IPack* recordData);
};

class CRecordDeletedTrigger : public CRecordEventTrigger {
 public:
  CRecordDeletedTrigger(IDatabase* catalog, ITable* table, int recordID, IPack* recordData);
};

// 'FVal': a record was updated. Its condition data: 'DNUF' (any field
// counts), else 'Fild' (the field ID watched), 'Wait' (the field must have
// a value after the update) and 'Cond' ('Oper' 1 equal, 2 different, 3 less,
// 4 greater, 5 contains, applied to the new value and 'Valu').
class CFieldValueChangedTrigger : public CTriggerConditionChecker {
 public:
  CFieldValueChangedTrigger(IDatabase* catalog, ITable* table, int recordID, IPack* oldData, IPack* newData);
  int shouldPerformAction(int conditionType, IPack* conditionData, IPack** runtimeData) override;

 private:
  int findChangedField(unsigned* fieldID);
  int valueChanged(unsigned fieldID);
  int newValueSatisfies(unsigned fieldID, IPack* condition);
  int createRuntimeData(unsigned fieldID);

  tRecordEvent m_event;
  CInterfacePtr<IPack> m_oldData;
  CInterfacePtr<IPack> m_newData;
  CInterfacePtr<IPack> m_runtimeData;
  unsigned m_fieldID = 0;
};

#endif  // TRIGGER_CONDITION_CHECKER_H
