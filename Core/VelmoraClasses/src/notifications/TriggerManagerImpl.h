// The trigger manager's implementation (TriggerManager.h): the installed
// action handler, and the trigger lists of each event.

#ifndef VELMORACLASSES_TRIGGER_MANAGER_IMPL_H
#define VELMORACLASSES_TRIGGER_MANAGER_IMPL_H

#include "notifications/HandlerHolder.h"
#include "TriggerManager.h"

class CTriggerManagerImpl : public CTriggerManager {
 public:
  int installActionHandler(CTriggerActionHandler* handler) override;
  int uninstallActionHandler(CTriggerActionHandler* handler) override;
  int fireRecordUpdated(IDatabase* catalog, ITable* table, IRecord* newRecord, IRecord* oldRecord, int recordID,
                        CXString* userUID) override;
  int getActions(IPack* request, IPack** actions) override;
  int getClassName(IPack* request, IPack** reply) override;
  int getResourceData(IPack* request, IPack** reply) override;
  int fireRecordAdded(IDatabase* catalog, ITable* table, IRecord* record, int recordID, CXString* userUID) override;
  int fireRecordDeleted(IDatabase* catalog, ITable* table, IRecord* record, int recordID, CXString* userUID) override;
  int fireCatalogSettingsChanged(IDatabase* catalog, CXString* userUID) override;
  // Hands one trigger's action to the handler; 1 without a handler.
  virtual int performAction(IPack* info, int conditionType, IPack* conditionData, const _GUID& action,
                            IPack* actionData, IPack* runtimeData);

  static CTriggerManagerImpl& instance();

 private:
  CHandlerHolder<CTriggerActionHandler> m_handler;
};

#endif  // VELMORACLASSES_TRIGGER_MANAGER_IMPL_H
