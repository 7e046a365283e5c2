// The local string-list table (StringListTableLocal.h).

#include "tables/StringListTableLocal.h"

#include "CInterfacePtr.h"
#include "ModuleIdentity.h"

// Forwards string-list calls to the engine table held in m_table and relays that table's events to
// its own listeners. setSingleObject binds the table and hands it this object's listener parts;
// calls then run through generated forwarders that hold a reference to the table while they last.
// Entry events come back through the listener part to m_entriesSource, the closing event through
// hasClosed to m_closingSource. close, hasClosed and the final release all go through detach.
ORVAN_OFFSETOF_BEGIN
long long CStringListTableLocal::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CStringListTableLocal, m_closingSource),
                                                         UPDATE_SOURCE_ENTRY(CStringListTableLocal, m_entriesSource),
                                                         0};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CStringListTableLocal, COrvanTarget)
ORVAN_INTERFACE_PART(CStringListTableLocal, IID_IStringListTable, IStringListTable)
ORVAN_INTERFACE_PART(CStringListTableLocal, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(CStringListTableLocal, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CStringListTableLocal, IID_IClosingListener, IClosingListener)
ORVAN_INTERFACE_PART(CStringListTableLocal, IID_IStringListTableListener, IStringListTableListener)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableLocal, IStringListTable)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableLocal, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableLocal, IUpdateSource)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableLocal, IClosingListener)
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableLocal, IStringListTableListener)
GDB_IMPLEMENT_UPDATE_SOURCE_PART(CStringListTableLocal)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CStringListTableLocal)

#define STRING_LIST_LOCAL_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CStringListTableLocal, IStringListTable, name, parameters, arguments)
ISTRINGLISTTABLE_OPERATIONS(STRING_LIST_LOCAL_FORWARD)
#undef STRING_LIST_LOCAL_FORWARD
GDB_FORWARD_PART(CStringListTableLocal, IClosingListener, hasClosed, (long long source, int32 catalogID),
                 (source, catalogID))

#define STRING_LIST_LOCAL_RELAY(name, notify, parameters, arguments) \
  GDB_RELAY_PART(CStringListTableLocal, IStringListTableListener, m_entriesSource, name, notify, parameters, arguments)
STRING_LIST_LOCAL_EVENTS(STRING_LIST_LOCAL_RELAY)
#undef STRING_LIST_LOCAL_RELAY

CStringListTableLocal::CStringListTableLocal() : CGDBObject("StringListTableLocal") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CStringListTableLocal::~CStringListTableLocal() { decreaseModuleUsage(__FILE__, __LINE__); }

void CStringListTableLocal::OnFinalRelease() {
  // The engine table was given pointers to parts of this object, so they are taken back while the
  // object is still whole.
  detach();
  COrvanTarget::OnFinalRelease();
}

int CStringListTableLocal::attachedTable(IStringListTable** table) {
  return m_table.get(table) || uerNoError(kgdbErrNoCatalogObject);
}

// ---- Binding, detaching and closing

int CStringListTableLocal::setSingleObject(IUnknown* object) {
  CInterfacePtr<IStringListTable> table;
  // The former table goes first, so an object without IStringListTable leaves this one unbound
  // instead of on its old table.
  m_table.hold(nullptr);
  if (!interfaceOf(object, IID_IStringListTable, &table)) return 0;
  m_table.hold(table);
  if (m_table.isRegistered()) return 1;
  CInterfacePtr<IUpdateSource> engine;
  // The result is 1 only when both parts were accepted; when the closing part is refused, the
  // entry events are not asked for.
  const int registered =
      interfaceOf(static_cast<IStringListTable*>(table), IID_IUpdateSource, &engine) &&
      succeeded(engine->registerUpdateInterface(IID_IClosingListener, &m_xIClosingListener)) &&
      succeeded(engine->registerUpdateInterface(IID_IStringListTableListener, &m_xIStringListTableListener));
  m_table.setRegistered(registered);
  return registered;
}

void CStringListTableLocal::detach() {
  // This reference keeps the table alive for the unregistering below, after the slot has let it
  // go.
  CInterfacePtr<IStringListTable> registered;
  CInterfacePtr<IUpdateSource> engine;
  if (!m_table.empty(&registered) ||
      !interfaceOf(static_cast<IStringListTable*>(registered), IID_IUpdateSource, &engine)) {
    return;
  }
  // The outcome is dropped: the slot has already given the table up, and detach has no result to
  // report it with.
  static_cast<void>(
      succeeded(engine->unregisterUpdateInterface(IID_IClosingListener, &m_xIClosingListener)) &&
      succeeded(engine->unregisterUpdateInterface(IID_IStringListTableListener, &m_xIStringListTableListener)));
}

int CStringListTableLocal::close() {
  detach();
  return 1;
}

int CStringListTableLocal::isValid(int* valid) {
  // The reference is taken only to see whether there is a table. Being detached is an answer here,
  // not an error, so the call itself returns 1 either way.
  CInterfacePtr<IStringListTable> table;
  *valid = m_table.get(&table);
  return 1;
}

int CStringListTableLocal::hasClosed(long long, int catalogID) {
  // Listeners hear of the closing while the table is still attached; the reverse order would make
  // their calls from the notification fail.
  m_closingSource.notifyHasClosed(this, catalogID);
  detach();
  return 1;
}

// ---- The operations the engine table answers

#define STRING_LIST_LOCAL_ENGINE_CALL(name, parameters, arguments)    \
  int CStringListTableLocal::name parameters {                        \
    CInterfacePtr<IStringListTable> table;                            \
    return attachedTable(&table) && succeeded(table->name arguments); \
  }
// For example, countEntries(&count) becomes table->countEntries(&count) with the result code
// turned into 1 or 0. The local reference lets a call finish on its table even if a detach comes
// in between.
ISTRINGLISTTABLE_ENTRY_OPERATIONS(STRING_LIST_LOCAL_ENGINE_CALL)
#undef STRING_LIST_LOCAL_ENGINE_CALL
