// The shared part of the tables without records (RecordlessTable.h).

#include "schema/RecordlessTable.h"

// The list pairs this class with its one channel member, and the 0 marks its end. The two
// registration methods below hand it to CUpdateSource.
ORVAN_OFFSETOF_BEGIN
long long CRecordlessTable::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CRecordlessTable, m_closing), 0};
ORVAN_OFFSETOF_END

CRecordlessTable::CRecordlessTable(CVleDatabase* database, IMasterTable* master)
    : CAbstractTable(master), m_database(database) {}

CRecordlessTable::~CRecordlessTable() = default;

// The table passes itself as the sender. Without a database the listeners get 0 as the catalog's
// ID.
int CRecordlessTable::sendCloseMessage() {
  m_closing.notifyHasClosed(this, m_database ? m_database->getDatabaseID() : 0);
  return 1;
}

int CRecordlessTable::compress_alreadyLocked(IProgress*, int*) { return 1; }

int CRecordlessTable::compressionWouldReclaim_alreadyLocked(u64* bytes) {
  *bytes = 0;
  return 1;
}

// The refusals read none of their arguments and write no output, so *newID, *flags and *record
// keep whatever the caller had in them.
int CRecordlessTable::addRecord_func_alreadyLocked(IRecord*, int*) { return notOffered(); }

int CRecordlessTable::updateRecord_func_alreadyLocked(int, IRecord*) { return notOffered(); }

int CRecordlessTable::deleteRecord_func_alreadyLocked(int) { return notOffered(); }

int CRecordlessTable::getIndexing_alreadyLocked(unsigned, unsigned*) { return notOffered(); }

int CRecordlessTable::addRecord_func_alreadyLocked(int, IRecord*) { return notOffered(); }

int CRecordlessTable::getRecord_alreadyLocked(int, IIDList*, IRecord**, int) { return notOffered(); }

// The list named here is this class's own, even when the object is of a derived kind. A kind with
// further channels must therefore override both this method and its counterpart, or its extra
// channels cannot be reached.
int CRecordlessTable::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CRecordlessTable::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

// The forwarders below find the table that contains the interface part, call its method of the
// same name and turn the 1 or 0 into a result code with comResultOf. The methods themselves never
// deal in result codes towards the caller.
ORVAN_IMPLEMENT_IUNKNOWN(CRecordlessTable, ITablePrivate)
ORVAN_IMPLEMENT_IUNKNOWN(CRecordlessTable, IUpdateSource)

#define CRECORDLESSTABLE_FORWARD(Part, name, parameters, arguments) \
  tResultCode CRecordlessTable::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CRecordlessTable, Part);                  \
    return comResultOf(pThis->name arguments);                      \
  }
#define CRECORDLESSTABLE_FORWARD_PRIVATE(name, parameters, arguments) \
  CRECORDLESSTABLE_FORWARD(ITablePrivate, name, parameters, arguments)
ITABLEPRIVATE_OPERATIONS(CRECORDLESSTABLE_FORWARD_PRIVATE)
CRECORDLESSTABLE_FORWARD(IUpdateSource, registerUpdateInterface, (const _GUID& iid, IUnknown* listener),
                         (iid, listener))
CRECORDLESSTABLE_FORWARD(IUpdateSource, unregisterUpdateInterface, (const _GUID& iid, IUnknown* listener),
                         (iid, listener))
#undef CRECORDLESSTABLE_FORWARD_PRIVATE
#undef CRECORDLESSTABLE_FORWARD
