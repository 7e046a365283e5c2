// The trigger manager (TriggerManager.h, TriggerManagerImpl.h).

#include <vector>

#include "FourCharCode.h"
#include "RefPack.h"
#include "TriggerConditionChecker.h"
#include "TriggerList.h"
#include "notifications/TriggerManagerImpl.h"

namespace {

// Trigger sources of the catalog's trigger interface.
constexpr int kCatalogTriggers = 2;
constexpr int kAssetRecordTriggers = 4;
constexpr int kOtherTableTriggers = 6;
// The record item that holds a record's own trigger list, a pack in the
// external (big-endian) byte order.
constexpr u32 kRecordTriggersKey = 0xFFFFFFFDu;

CTriggerManagerImpl g_triggerManager;

CInterfacePtr<IDatabaseTriggers> triggersOf(IDatabase* catalog) {
  CInterfacePtr<IDatabaseTriggers> triggers;
  if (catalog) catalog->QueryInterface(IID_IDatabaseTriggers, reinterpret_cast<void**>(&triggers));
  return triggers;
}

// The trigger source of a table's records: "AssetRecords" or another table.
int sourceOf(ITable* table, int* source) {
  CInterfacePtr<ITablePrivate> named;
  CXString name;
  if (!table || comFailed(table->QueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&named))) ||
      comFailed(named->getName(&name)))
    return 0;
  *source = name == CXString("AssetRecords") ? kAssetRecordTriggers : kOtherTableTriggers;
  return 1;
}

// Runs the catalog's list of `source` through `checker`: 0 when the list
// cannot be read.
int processSource(IDatabaseTriggers* triggers, int source, CXString* userUID, CTriggerConditionChecker& checker) {
  CInterfacePtr<IPack> list;
  if (comFailed(triggers->getAllTriggers(source, &list))) return 0;
  CTriggerList(list, userUID, 0).process(checker);
  return 1;
}

// The record's own trigger list (an empty one when it has none).
int recordTriggers(IPack* data, CInterfacePtr<IPack>& list) {
  int has = 0;
  unsigned type = 0, size = 0;
  if (!CRefPack::createAsRecPack(&list) || comFailed(data->hasKey(kRecordTriggersKey, &has))) return 0;
  if (!has) return 1;
  if (comFailed(data->getItemInfo(kRecordTriggersKey, &type, &size))) return 0;
  std::vector<unsigned char> bytes(size);
  return !comFailed(data->getItemPtr(kRecordTriggersKey, &type, bytes.data(), &size)) &&
         !comFailed(list->readFromBuffer(bytes.data(), size)) && !comFailed(list->swap(0));
}

int dataOf(IRecord* record, CInterfacePtr<IPack>& data) { return record && !comFailed(record->getDataPack(&data)); }

}  // namespace

CTriggerManager* CTriggerManager::getInstance() { return &g_triggerManager; }

CTriggerManagerImpl& CTriggerManagerImpl::instance() { return g_triggerManager; }

int CTriggerManagerImpl::installActionHandler(CTriggerActionHandler* handler) { return m_handler.install(handler); }

int CTriggerManagerImpl::uninstallActionHandler(CTriggerActionHandler* handler) { return m_handler.uninstall(handler); }

int CTriggerManagerImpl::performAction(IPack* info, int conditionType, IPack* conditionData, const _GUID& action,
                                       IPack* actionData, IPack* runtimeData) {
  CTriggerActionHandler* const handler = m_handler.get();
  return handler ? handler->performAction(info, conditionType, conditionData, action, actionData, runtimeData) : 1;
}

int CTriggerManagerImpl::getActions(IPack* request, IPack** actions) {
  return forwardList(m_handler, actions, [&](CTriggerActionHandler* handler, IPack** out) {
    int conditionType = 0;
    return request && !comFailed(request->getLong("CdTp"_4cc, &conditionType)) &&
           handler->getActions(conditionType, out);
  });
}

int CTriggerManagerImpl::getClassName(IPack* request, IPack** reply) {
  return forwardClassName(m_handler, request, reply);
}

int CTriggerManagerImpl::getResourceData(IPack* request, IPack** reply) {
  return forwardResourceData(m_handler, request, reply);
}

int CTriggerManagerImpl::fireRecordAdded(IDatabase* catalog, ITable* table, IRecord* record, int recordID,
                                         CXString* userUID) {
  CInterfacePtr<IDatabaseTriggers> triggers = triggersOf(catalog);
  if (!triggers) return 1;
  CInterfacePtr<IPack> data;
  int source = 0;
  if (!dataOf(record, data) || !sourceOf(table, &source)) return 0;
  // A record being added has no list of its own yet.
  CRecordAddedTrigger checker(catalog, table, recordID, data);
  return processSource(triggers, source, userUID, checker);
}

int CTriggerManagerImpl::fireRecordUpdated(IDatabase* catalog, ITable* table, IRecord* newRecord, IRecord* oldRecord,
                                           int recordID, CXString* userUID) {
  CInterfacePtr<IDatabaseTriggers> triggers = triggersOf(catalog);
  if (!triggers) return 1;
  CInterfacePtr<IPack> oldData, newData, ownList;
  int source = 0;
  if (!dataOf(oldRecord, oldData) || !dataOf(newRecord, newData)) return 0;
  CFieldValueChangedTrigger checker(catalog, table, recordID, oldData, newData);
  if (!recordTriggers(oldData, ownList)) return 0;
  CTriggerList(ownList, userUID, 0).process(checker);
  return sourceOf(table, &source) && processSource(triggers, source, userUID, checker);
}

int CTriggerManagerImpl::fireRecordDeleted(IDatabase* catalog, ITable* table, IRecord* record, int recordID,
                                           CXString* userUID) {
  CInterfacePtr<IDatabaseTriggers> triggers = triggersOf(catalog);
  if (!triggers) return 1;
  CInterfacePtr<IPack> data, ownList;
  int source = 0;
  if (!dataOf(record, data) || !recordTriggers(data, ownList)) return 0;
  {
    CRecordDeletedTrigger checker(catalog, table, recordID, data);
    CTriggerList(ownList, userUID, 0).process(checker);
  }
  CRecordDeletedTrigger checker(catalog, table, recordID, data);
  return sourceOf(table, &source) && processSource(triggers, source, userUID, checker);
}

int CTriggerManagerImpl::fireCatalogSettingsChanged(IDatabase* catalog, CXString* userUID) {
  CInterfacePtr<IDatabaseTriggers> triggers = triggersOf(catalog);
  if (!triggers) return 1;
  CCatalogSettingsChangedTrigger checker(catalog);
  return processSource(triggers, kCatalogTriggers, userUID, checker);
}
