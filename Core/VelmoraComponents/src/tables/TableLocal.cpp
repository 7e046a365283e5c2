// The local table (TableLocal.h).

#include "tables/TableLocal.h"

#include "IIDList.h"
#include "IPack.h"
#include "IRecord.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "uiuLanguage.h"

ORVAN_OFFSETOF_BEGIN
long long CTableLocal::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CTableLocal, m_closingSource),
                                               UPDATE_SOURCE_ENTRY(CTableLocal, m_layoutSource),
                                               UPDATE_SOURCE_ENTRY(CTableLocal, m_itemsSource), 0};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CTableLocal, COrvanTarget)
ORVAN_INTERFACE_PART(CTableLocal, IID_ITableClient, ITableClient)
ORVAN_INTERFACE_PART(CTableLocal, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(CTableLocal, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CTableLocal, IID_ITableLayoutListener, ITableLayoutListener)
ORVAN_INTERFACE_PART(CTableLocal, IID_ITableItemsListener, ITableItemsListener)
ORVAN_INTERFACE_PART(CTableLocal, IID_IClosingListener, IClosingListener)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CTableLocal, ITableClient)
ORVAN_IMPLEMENT_IUNKNOWN(CTableLocal, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CTableLocal, IUpdateSource)
ORVAN_IMPLEMENT_IUNKNOWN(CTableLocal, ITableLayoutListener)
ORVAN_IMPLEMENT_IUNKNOWN(CTableLocal, ITableItemsListener)
ORVAN_IMPLEMENT_IUNKNOWN(CTableLocal, IClosingListener)
GDB_IMPLEMENT_UPDATE_SOURCE_PART(CTableLocal)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CTableLocal)

#define TABLE_LOCAL_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CTableLocal, ITableClient, name, parameters, arguments)
TABLE_LOCAL_FORWARD(isValid, (int* valid), (valid))
TABLE_LOCAL_FORWARD(countRecords, (int hostID, unsigned int* count), (hostID, count))
TABLE_LOCAL_FORWARD(getRecord, (int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record),
                    (recordID, fieldIDs, record))
TABLE_LOCAL_FORWARD(addRecord, (IRecord * record, IRecord** added), (record, added))
TABLE_LOCAL_FORWARD(updateRecord, (IRecord * record, IRecord** updated), (record, updated))
TABLE_LOCAL_FORWARD(updateRecordsByQuery, (IQuery * query, IRecord* values), (query, values))
TABLE_LOCAL_FORWARD(deleteRecord, (int recordID), (recordID))
TABLE_LOCAL_FORWARD(deleteRecordsByQuery, (IQuery * query), (query))
TABLE_LOCAL_FORWARD(getAllFieldDefinitions, (IPack * *definitions), (definitions))
TABLE_LOCAL_FORWARD(getFieldDefinition, (unsigned int fieldID, IPack** definition), (fieldID, definition))
TABLE_LOCAL_FORWARD(updateFormulaFields,
                    (int recordID, const CStdSet<unsigned int>& fieldIDs, int updateModificationDate),
                    (recordID, fieldIDs, updateModificationDate))
#undef TABLE_LOCAL_FORWARD
GDB_FORWARD_PART(CTableLocal, IClosingListener, hasClosed, (long long source, int32 catalogID), (source, catalogID))

#define TABLE_LOCAL_RELAY_LAYOUT(name, notify, parameters, arguments) \
  GDB_RELAY_PART(CTableLocal, ITableLayoutListener, m_layoutSource, name, notify, parameters, arguments)
TABLE_LOCAL_LAYOUT_EVENTS(TABLE_LOCAL_RELAY_LAYOUT)
#undef TABLE_LOCAL_RELAY_LAYOUT
#define TABLE_LOCAL_RELAY_ITEMS(name, notify, parameters, arguments) \
  GDB_RELAY_PART(CTableLocal, ITableItemsListener, m_itemsSource, name, notify, parameters, arguments)
TABLE_LOCAL_ITEMS_EVENTS(TABLE_LOCAL_RELAY_ITEMS)
#undef TABLE_LOCAL_RELAY_ITEMS

CTableLocal::CTableLocal() : CGDBObject("TableLocal") { increaseModuleUsage(__FILE__, __LINE__); }

CTableLocal::~CTableLocal() { decreaseModuleUsage(__FILE__, __LINE__); }

void CTableLocal::OnFinalRelease() {
  detach();
  COrvanTarget::OnFinalRelease();
}

int CTableLocal::boundTable(ITable** table) { return m_table.get(table) || uerNoError(kgdbErrNotBound); }

// ---- Binding and closing

int CTableLocal::setSingleObject(IUnknown* object) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldProperties> properties;
  m_table.hold(nullptr);
  if (!interfaceOf(object, IID_ITable, &table)) return 0;
  m_table.hold(table);
  if (!interfaceOf(static_cast<ITable*>(table), IID_IFieldProperties, &properties)) return 0;
  m_properties = properties;
  if (m_table.isRegistered()) return 1;
  CInterfacePtr<IUpdateSource> engine;
  const int registered =
      interfaceOf(static_cast<ITable*>(table), IID_IUpdateSource, &engine) &&
      succeeded(engine->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener)) &&
      succeeded(engine->registerUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener)) &&
      succeeded(engine->registerUpdateInterface(IID_ITableItemsListener, &m_xITableItemsListener));
  m_table.setRegistered(registered);
  return registered;
}

void CTableLocal::detach() {
  CInterfacePtr<ITable> registered;
  CInterfacePtr<IUpdateSource> engine;
  if (!m_table.empty(&registered) || !interfaceOf(static_cast<ITable*>(registered), IID_IUpdateSource, &engine)) return;
  static_cast<void>(succeeded(engine->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener)) &&
                    succeeded(engine->unregisterUpdateInterface(IID_ITableLayoutListener, &m_xITableLayoutListener)) &&
                    succeeded(engine->unregisterUpdateInterface(IID_ITableItemsListener, &m_xITableItemsListener)));
}

int CTableLocal::hasClosed(long long, int catalogID) {
  m_closingSource.notifyHasClosed(this, catalogID);
  detach();
  return 1;
}

// ---- Records

int CTableLocal::isValid(int* valid) {
  CInterfacePtr<ITable> table;
  *valid = m_table.get(&table);
  return 1;
}

int CTableLocal::countRecords(int hostID, unsigned int* count) {
  CInterfacePtr<ITable> table;
  return boundTable(&table) && succeeded(table->countRecords(hostID, count));
}

int CTableLocal::getRecord(int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IIDList> fields;
  if (!boundTable(&table)) return 0;
  // No list reads every field; an empty one would read none.
  if (fieldIDs.size() != 0) {
    CStdSet<unsigned int>::CIterator it;
    unsigned id = 0;
    if (!succeeded(createMemIDListInstance(&fields)) || !fieldIDs.iterator(&it)) return 0;
    while (it.next(&id)) {
      if (!succeeded(fields->addID(int(id), nullptr, nullptr))) return 0;
    }
  }
  return succeeded(table->getRecord(recordID, fields, record));
}

int CTableLocal::addRecord(IRecord* record, IRecord** added) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IRecord> stored;
  int newID = 0;
  if (!boundTable(&table) || !succeeded(table->addRecord(record, &newID, &stored))) return 0;
  if (!stored || !succeeded(stored->setID(newID))) return 0;
  if (added) *added = stored.detach();
  return 1;
}

int CTableLocal::updateRecord(IRecord* record, IRecord** updated) {
  CInterfacePtr<ITable> table;
  int id = 0;
  return boundTable(&table) && record && succeeded(record->getID(&id)) &&
         succeeded(table->updateRecord(id, record, updated));
}

int CTableLocal::updateRecordsByQuery(IQuery* query, IRecord* values) {
  CInterfacePtr<ITable> table;
  return boundTable(&table) && succeeded(table->updateRecordsByQuery(query, values));
}

int CTableLocal::deleteRecord(int recordID) {
  CInterfacePtr<ITable> table;
  return boundTable(&table) && succeeded(table->deleteRecord(recordID));
}

int CTableLocal::deleteRecordsByQuery(IQuery* query) {
  CInterfacePtr<ITable> table;
  return boundTable(&table) && succeeded(table->deleteRecordsByQuery(query));
}

int CTableLocal::updateFormulaFields(int recordID, const CStdSet<unsigned int>& fieldIDs, int updateModificationDate) {
  CInterfacePtr<ITable> table;
  CStdSet<unsigned int> fields(fieldIDs);
  return boundTable(&table) && succeeded(table->updateFormulaFields(recordID, &fields, updateModificationDate));
}

// ---- Field definitions

int CTableLocal::getAllFieldDefinitions(IPack** definitions) {
  CInterfacePtr<ITable> table;
  return boundTable(&table) &&
         succeeded(m_properties->getAllFieldDefinitions(oiuGetModuleDefaultLanguage(), definitions));
}

int CTableLocal::getFieldDefinition(unsigned int fieldID, IPack** definition) {
  CInterfacePtr<IPack> all;
  return getAllFieldDefinitions(&all) && succeeded(all->getPack(fieldID, definition));
}
