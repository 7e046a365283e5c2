// The storage-independent part of the relation tables
// (CommonIDPairTable.h): interface parts, closing notice and the refused
// record operations.

#include "CommonIDPairTable.h"

// Lets a relation table answer through its interface parts: the macros at the end turn a call on a
// part into a call of the same-named method and convert its int result with comResultOf. Listeners
// reach the closing channel through g_UpdateSourceList, and sendCloseMessage later notifies that
// same channel. Pair operations are pure virtual in the class, so a storage class must supply
// them.
ORVAN_OFFSETOF_BEGIN
long long CCommonIDPairTable::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CCommonIDPairTable, m_closing), 0};
ORVAN_OFFSETOF_END

CCommonIDPairTable::CCommonIDPairTable(CVleDatabase* database, IMasterTable* master)
    : CAbstractTable(master), m_database(database) {}

CCommonIDPairTable::~CCommonIDPairTable() = default;

// The result is 1 whatever the notification does, so it says nothing about the listeners.
int CCommonIDPairTable::sendCloseMessage() {
  // Without a database the notice still goes out, carrying database ID 0.
  m_closing.notifyHasClosed(this, m_database ? m_database->getDatabaseID() : 0);
  return 1;
}

// The refusals ignore their arguments and leave out values such as the new ID unwritten, so
// callers must check the result first.
int CCommonIDPairTable::addRecord_func_alreadyLocked(IRecord*, int*) { return notOffered(); }

int CCommonIDPairTable::updateRecord_func_alreadyLocked(int, IRecord*) { return notOffered(); }

int CCommonIDPairTable::deleteRecord_func_alreadyLocked(int) { return notOffered(); }

int CCommonIDPairTable::getIndexing_alreadyLocked(unsigned, unsigned*) { return notOffered(); }

int CCommonIDPairTable::addRecord_func_alreadyLocked(int, IRecord*) { return notOffered(); }

int CCommonIDPairTable::getRecord_alreadyLocked(int, IIDList*, IRecord**, int) { return notOffered(); }

// The list is static and shared by all relation tables; passing this selects the object whose
// m_closing is meant.
int CCommonIDPairTable::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CCommonIDPairTable::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

// Every part answers IUnknown calls itself, hence one line for each interface.
ORVAN_IMPLEMENT_IUNKNOWN(CCommonIDPairTable, IIDPairTable)
ORVAN_IMPLEMENT_IUNKNOWN(CCommonIDPairTable, ITablePrivate)
ORVAN_IMPLEMENT_IUNKNOWN(CCommonIDPairTable, IUpdateSource)

#define CCOMMONIDPAIRTABLE_FORWARD(Part, name, parameters, arguments) \
  tResultCode CCommonIDPairTable::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CCommonIDPairTable, Part);                  \
    return comResultOf(pThis->name arguments);                        \
  }
#define CCOMMONIDPAIRTABLE_FORWARD_PAIRS(name, parameters, arguments) \
  CCOMMONIDPAIRTABLE_FORWARD(IIDPairTable, name, parameters, arguments)
#define CCOMMONIDPAIRTABLE_FORWARD_PRIVATE(name, parameters, arguments) \
  CCOMMONIDPAIRTABLE_FORWARD(ITablePrivate, name, parameters, arguments)
IIDPAIRTABLE_OPERATIONS(CCOMMONIDPAIRTABLE_FORWARD_PAIRS)
ITABLEPRIVATE_OPERATIONS(CCOMMONIDPAIRTABLE_FORWARD_PRIVATE)
CCOMMONIDPAIRTABLE_FORWARD(IUpdateSource, registerUpdateInterface, (const _GUID& iid, IUnknown* listener),
                           (iid, listener))
CCOMMONIDPAIRTABLE_FORWARD(IUpdateSource, unregisterUpdateInterface, (const _GUID& iid, IUnknown* listener),
                           (iid, listener))
#undef CCOMMONIDPAIRTABLE_FORWARD_PRIVATE
#undef CCOMMONIDPAIRTABLE_FORWARD_PAIRS
#undef CCOMMONIDPAIRTABLE_FORWARD
