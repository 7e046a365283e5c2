// CStringListTableLocal: one string-list table of a catalog opened in the
// caller's process (DatabaseLocal.h makes one per table name and keeps it),
// bound to the engine's string-list table with
// ISetBaseObject::setSingleObject. It passes every IStringListTable
// operation to the engine table in the caller's thread, without a cache,
// and relays the engine table's entry events to its own listeners
// synchronously, with itself as the source.
//
// close() only detaches this object from the engine table, which stays
// open; so does the engine table's closing. Detached, as before binding,
// isValid answers 0 and every other operation but close fails with error
// 11; it does not attach again by itself. It has no class factory.

#ifndef STRING_LIST_TABLE_LOCAL_H
#define STRING_LIST_TABLE_LOCAL_H

#include "COrvanTarget.h"
#include "ClosingListener.h"
#include "common/ComponentCalls.h"
#include "tables/EngineObjectSlot.h"
#include "tables/GDBObject.h"
#include "ISetBaseObject.h"
#include "IStringListTable.h"
#include "StringListTableListener.h"
#include "intf_IUpdateSource.h"

// clang-format off
// The engine table's entry events, relayed as X(event, notify, parameters,
// arguments of notify after the source).
#define STRING_LIST_LOCAL_EVENTS(X)                                                                              \
  X(stringListTableEntryAdded, notifyStringListTableEntryAdded, (long long, int32 entryID, int32 position),      \
    (entryID, position))                                                                                         \
  X(stringListTableEntryUpdated, notifyStringListTableEntryUpdated, (long long, int32 entryID), (entryID))       \
  X(stringListTableEntryDeleted, notifyStringListTableEntryDeleted, (long long, int32 entryID), (entryID))       \
  X(stringListTableEntryEntriesChanged, notifyStringListTableEntriesChanged, (long long), ())
// clang-format on

#define STRING_LIST_LOCAL_DECLARE_EVENT(name, notify, parameters, arguments) tResultCode name parameters override;

class CStringListTableLocal : public COrvanTarget, private virtual CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CStringListTableLocal();
  ~CStringListTableLocal() override;
  // Detaches first.
  void OnFinalRelease() override;

  // ---- IStringListTable: 1 on success, 0 with the error on the thread.
  ISTRINGLISTTABLE_OPERATIONS(GDB_DECLARE_OPERATION)

  // Binds the engine table and registers with it once.
  int setSingleObject(IUnknown* object);
  int hasClosed(long long source, int catalogID);

  ORVAN_BEGIN_INTERFACE_PART(IStringListTable, IStringListTable)
  ISTRINGLISTTABLE_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IStringListTable)

  GDB_DECLARE_SET_BASE_OBJECT_PART()

  GDB_DECLARE_UPDATE_SOURCE_PART()

  GDB_DECLARE_CLOSING_LISTENER_PART()

  ORVAN_BEGIN_INTERFACE_PART(IStringListTableListener, IStringListTableListener)
  STRING_LIST_LOCAL_EVENTS(STRING_LIST_LOCAL_DECLARE_EVENT)
  ORVAN_END_INTERFACE_PART(IStringListTableListener)

 private:
  // The engine table with a reference of the caller's, or error 11.
  int attachedTable(IStringListTable** table);
  // Leaves the engine table's listeners and lets it go; the engine table
  // stays open.
  void detach();

  TEngineObjectSlot<IStringListTable> m_table;
  CUpdateSourceClosing<CStringListTableLocal> m_closingSource;
  CUpdateSourceStringListTable<CStringListTableLocal> m_entriesSource;
  static long long g_UpdateSourceList[];
};

#endif  // STRING_LIST_TABLE_LOCAL_H
