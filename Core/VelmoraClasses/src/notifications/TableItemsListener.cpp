// The table-items listener family (TableItemsListener.h).

#include "TableItemsListener.h"

// Carries the adding, updating and deleting of table items to registered callbacks. The plain
// listener does nothing with an event and returns 1, while the adapter passes the event to
// `deliver` together with a pointer to the matching callback member. Calls from COM reach the
// nested interface part first, which forwards them to the adapter method of the same name and
// translates its int result into a result code. An item is identified by source, catalog and
// record ID in all three events.
int CTableItemsListener::tableItemAdded(long long, int32, int32) { return 1; }

int CTableItemsListener::tableItemUpdated(long long, int32, int32, const CStdSet<_GUID>&) { return 1; }

int CTableItemsListener::tableItemDeleted(long long, int32, int32) { return 1; }

CTableItemsListenerAdapter::CTableItemsListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_ITableItemsListener, ownerHeap) {}

int CTableItemsListenerAdapter::tableItemAdded(long long source, int32 catalog, int32 recordID) {
  return deliver(&tTableItemsListenerCallbacks::tableItemAdded, source, catalog, recordID);
}

// The one event here with a payload beyond the identifiers: the set of changed field GUIDs goes
// along by reference through each layer shown here.
int CTableItemsListenerAdapter::tableItemUpdated(long long source, int32 catalog, int32 recordID,
                                                 const CStdSet<_GUID>& changedFields) {
  return deliver(&tTableItemsListenerCallbacks::tableItemUpdated, source, catalog, recordID, changedFields);
}

int CTableItemsListenerAdapter::tableItemDeleted(long long source, int32 catalog, int32 recordID) {
  return deliver(&tTableItemsListenerCallbacks::tableItemDeleted, source, catalog, recordID);
}

// The map ties the interface ID to the nested part whose methods follow; the constructor passes
// the same ID to the base class.
ORVAN_BEGIN_INTERFACE_MAP(CTableItemsListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CTableItemsListenerAdapter, IID_ITableItemsListener, ITableItemsListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CTableItemsListenerAdapter, ITableItemsListener)

tResultCode CTableItemsListenerAdapter::XITableItemsListener::tableItemAdded(long long source, int32 catalog,
                                                                             int32 recordID) {
  ORVAN_METHOD_PROLOGUE(CTableItemsListenerAdapter, ITableItemsListener);
  return comResultOf(pThis->tableItemAdded(source, catalog, recordID));
}

tResultCode CTableItemsListenerAdapter::XITableItemsListener::tableItemUpdated(long long source, int32 catalog,
                                                                               int32 recordID,
                                                                               const CStdSet<_GUID>& changedFields) {
  ORVAN_METHOD_PROLOGUE(CTableItemsListenerAdapter, ITableItemsListener);
  // `catalog` and `recordID` have the same type, so the compiler cannot notice if they change
  // places.
  return comResultOf(pThis->tableItemUpdated(source, catalog, recordID, changedFields));
}

tResultCode CTableItemsListenerAdapter::XITableItemsListener::tableItemDeleted(long long source, int32 catalog,
                                                                               int32 recordID) {
  ORVAN_METHOD_PROLOGUE(CTableItemsListenerAdapter, ITableItemsListener);
  return comResultOf(pThis->tableItemDeleted(source, catalog, recordID));
}
