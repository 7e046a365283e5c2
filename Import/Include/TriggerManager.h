// CTriggerManager: the process-wide trigger manager. The catalog engine
// fires it after every record change of a catalog that is not a mirroring
// slave, the remote catalog server after catalog settings changed; it runs
// the trigger lists of the event (TriggerList.h) through the event's
// condition checker (TriggerConditionChecker.h) and hands every trigger
// whose condition holds to the installed action handler. It also answers
// the server's requests for the action catalogue, class names and resource
// data through that handler.
//
// The handler is installed by the host process, while no event can be
// fired: the manager takes no lock. Handlers run synchronously on the
// firing threads. Results are success flags.

#ifndef TRIGGER_MANAGER_H
#define TRIGGER_MANAGER_H

#include "CXString.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"

// The action handler the host installs; results of the int operations are
// non-zero for success.
class CTriggerActionHandler {
 public:
  // The manager now holds the handler, or no longer does.
  virtual void addRef() = 0;
  virtual void release() = 0;
  // Never called by the manager.
  virtual void reserved1() = 0;
  virtual void reserved2() = 0;
  // Runs the action of one trigger whose condition holds: its information
  // pack with 'InUs' (the user whose change fired it) added, its condition
  // type and data, its action GUID and data, and the checker's runtime
  // data. The result is not looked at.
  virtual int performAction(IPack* info, int conditionType, IPack* conditionData, const _GUID& action,
                            IPack* actionData, IPack* runtimeData) = 0;
  // Describes the actions available for a condition type.
  virtual int getActions(int conditionType, IPack** actions) = 0;
  virtual int getClassName(const _GUID& classID, CXString* name) = 0;
  virtual int getResourceData(const _GUID& classID, const CXString& className, IPack** data) = 0;

 protected:
  virtual ~CTriggerActionHandler() = default;
};

class CTriggerManager {
 public:
  // The one instance, made when the library loads; never fails.
  static CTriggerManager* getInstance();

  // Installs the handler in place of any other (always 1); the handler must
  // not be null.
  virtual int installActionHandler(CTriggerActionHandler* handler) = 0;
  // Removes the handler when it is the installed one (always 1).
  virtual int uninstallActionHandler(CTriggerActionHandler* handler) = 0;
  // `newRecord` is the stored record after the update, `oldRecord` before
  // it: the old record's own triggers run first, then the table's.
  virtual int fireRecordUpdated(IDatabase* catalog, ITable* table, IRecord* newRecord, IRecord* oldRecord,
                                int recordID, CXString* userUID) = 0;
  // Request 'CdTp' (condition type); without a handler an empty list pack.
  virtual int getActions(IPack* request, IPack** actions) = 0;
  // Request 'CLDt' {'CLUI' class ID}; reply {'CLAN' class name}. Without a
  // handler error 37.
  virtual int getClassName(IPack* request, IPack** reply) = 0;
  // Request 'CLDt' {'CLUI' class ID, 'CLAN' class name}. Without a handler
  // error 37.
  virtual int getResourceData(IPack* request, IPack** reply) = 0;
  // The table's triggers run ("AssetRecords": source 4, other tables 6).
  virtual int fireRecordAdded(IDatabase* catalog, ITable* table, IRecord* record, int recordID,
                              CXString* userUID) = 0;
  // The record's own triggers run, then the table's.
  virtual int fireRecordDeleted(IDatabase* catalog, ITable* table, IRecord* record, int recordID,
                                CXString* userUID) = 0;
  // The catalog's triggers run (source 2).
  virtual int fireCatalogSettingsChanged(IDatabase* catalog, CXString* userUID) = 0;
  virtual ~CTriggerManager() = default;
};

#endif  // TRIGGER_MANAGER_H
