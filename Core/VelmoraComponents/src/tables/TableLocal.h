// CTableLocal: one record table of a catalog opened in the caller's
// process (DatabaseLocal.h makes one per table name and keeps it), bound to
// the engine table with ISetBaseObject::setSingleObject. It answers
// ITableClient over the engine table and its field properties in the
// caller's thread, adding no permission filtering of its own, and relays
// the engine table's layout and item events to its own listeners
// synchronously, with itself as the source.
//
// When the engine table closes, its closing listeners are told, it leaves
// the engine table's listeners and lets the table go (the field properties
// stay): isValid then answers 0, and every other operation fails with
// error 14, as before binding. It has no class factory.

#ifndef TABLE_LOCAL_H
#define TABLE_LOCAL_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "ClosingListener.h"
#include "common/ComponentCalls.h"
#include "tables/EngineObjectSlot.h"
#include "tables/GDBObject.h"
#include "ISetBaseObject.h"
#include "ITable.h"
#include "ITableClient.h"
#include "TableItemsListener.h"
#include "TableLayoutListener.h"
#include "intf_IUpdateSource.h"

// clang-format off
// The engine table's events, relayed as X(event, notify, parameters,
// arguments of notify after the source).
#define TABLE_LOCAL_LAYOUT_EVENTS(X)                                                                             \
  X(fieldAdded, notifyFieldAdded,                                                                                \
    (long long, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID),                     \
    (catalog, table, field, fieldID))                                                                            \
  X(fieldUpdated, notifyFieldUpdated,                                                                            \
    (long long, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID),                      \
    (catalog, table, field, fieldID))                                                                            \
  X(fieldDeleted, notifyFieldDeleted,                                                                            \
    (long long, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldID),                      \
    (catalog, table, field, fieldID))
#define TABLE_LOCAL_ITEMS_EVENTS(X)                                                                              \
  X(tableItemAdded, notifyTableItemAdded, (long long, int32 catalog, int32 recordID), (catalog, recordID))        \
  X(tableItemUpdated, notifyTableItemUpdated,                                                                    \
    (long long, int32 catalog, int32 recordID, const CStdSet<_GUID>& changedFields),                             \
    (catalog, recordID, changedFields))                                                                          \
  X(tableItemDeleted, notifyTableItemDeleted, (long long, int32 catalog, int32 recordID), (catalog, recordID))
// clang-format on

#define TABLE_LOCAL_DECLARE_EVENT(name, notify, parameters, arguments) tResultCode name parameters override;

class CTableLocal : public COrvanTarget, private virtual CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CTableLocal();
  ~CTableLocal() override;
  // Leaves the engine table's listeners first.
  void OnFinalRelease() override;

  // ---- ITableClient: 1 on success, 0 with the error on the thread.
  int isValid(int* valid);
  int countRecords(int hostID, unsigned int* count);
  int getRecord(int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record);
  // The stored record gets its new ID; a null `added` receives nothing.
  int addRecord(IRecord* record, IRecord** added);
  // The guarded add of GuardedAdd.h.
  int addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined, IRecord** added,
                           CStdSet<int>* found);
  // The record's own ID names the record to update.
  int updateRecord(IRecord* record, IRecord** updated);
  int updateRecordsByQuery(IQuery* query, IRecord* values);
  int deleteRecord(int recordID);
  int deleteRecordsByQuery(IQuery* query);
  // In the module's default language.
  int getAllFieldDefinitions(IPack** definitions);
  // Fails for a field the definitions lack.
  int getFieldDefinition(unsigned int fieldID, IPack** definition);
  int updateFormulaFields(int recordID, const CStdSet<unsigned int>& fieldIDs, int updateModificationDate);

  // Binds the engine table, which must have field properties, and registers
  // with it once.
  int setSingleObject(IUnknown* object);
  int hasClosed(long long source, int catalogID);

  ORVAN_BEGIN_INTERFACE_PART(ITableClient, ITableClient)
  tResultCode isValid(int* valid) override;
  tResultCode countRecords(int hostID, unsigned int* count) override;
  tResultCode getRecord(int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record) override;
  tResultCode addRecord(IRecord* record, IRecord** added) override;
  tResultCode addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined, IRecord** added,
                                   CStdSet<int>* found) override;
  tResultCode updateRecord(IRecord* record, IRecord** updated) override;
  tResultCode updateRecordsByQuery(IQuery* query, IRecord* values) override;
  tResultCode deleteRecord(int recordID) override;
  tResultCode deleteRecordsByQuery(IQuery* query) override;
  tResultCode getAllFieldDefinitions(IPack** definitions) override;
  tResultCode getFieldDefinition(unsigned int fieldID, IPack** definition) override;
  tResultCode updateFormulaFields(int recordID, const CStdSet<unsigned int>& fieldIDs,
                                  int updateModificationDate) override;
  ORVAN_END_INTERFACE_PART(ITableClient)

  GDB_DECLARE_SET_BASE_OBJECT_PART()

  GDB_DECLARE_UPDATE_SOURCE_PART()

  ORVAN_BEGIN_INTERFACE_PART(ITableLayoutListener, ITableLayoutListener)
  TABLE_LOCAL_LAYOUT_EVENTS(TABLE_LOCAL_DECLARE_EVENT)
  ORVAN_END_INTERFACE_PART(ITableLayoutListener)

  ORVAN_BEGIN_INTERFACE_PART(ITableItemsListener, ITableItemsListener)
  TABLE_LOCAL_ITEMS_EVENTS(TABLE_LOCAL_DECLARE_EVENT)
  ORVAN_END_INTERFACE_PART(ITableItemsListener)

  GDB_DECLARE_CLOSING_LISTENER_PART()

 private:
  // The engine table with a reference of the caller's, or error 14.
  int boundTable(ITable** table);
  // Leaves the engine table's listeners and lets it go.
  void detach();

  TEngineObjectSlot<ITable> m_table;
  // Taken with the table, kept until destruction.
  CInterfacePtr<IFieldProperties> m_properties;
  CUpdateSourceClosing<CTableLocal> m_closingSource;
  CUpdateSourceTableLayout<CTableLocal> m_layoutSource;
  CUpdateSourceTableItems<CTableLocal> m_itemsSource;
  static long long g_UpdateSourceList[];
};

#endif  // TABLE_LOCAL_H
