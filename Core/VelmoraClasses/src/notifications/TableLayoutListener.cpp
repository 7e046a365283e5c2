// The table-layout listener family (TableLayoutListener.h).

#include "TableLayoutListener.h"

// Carries the adding, updating and deleting of table fields to registered callbacks. The plain
// listener returns 1 for each event without looking at it. The adapter hands the event to
// `deliver` with the matching member of the callbacks structure, and the nested interface part
// lets COM callers reach the adapter, turning its int answer into a result code. All three events
// share one parameter list: source, catalog, table name, field GUID and field number.
int CTableLayoutListener::fieldAdded(long long, int32, const CXString&, const _GUID&, unsigned) { return 1; }

int CTableLayoutListener::fieldUpdated(long long, int32, const CXString&, const _GUID&, unsigned) { return 1; }

int CTableLayoutListener::fieldDeleted(long long, int32, const CXString&, const _GUID&, unsigned) { return 1; }

CTableLayoutListenerAdapter::CTableLayoutListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_ITableLayoutListener, ownerHeap) {}

// The field travels both as a GUID and as a number, so a callback can use either without looking
// up the other.
int CTableLayoutListenerAdapter::fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field,
                                            unsigned fieldNumber) {
  return deliver(&tTableLayoutListenerCallbacks::fieldAdded, source, catalog, table, field, fieldNumber);
}

// Since the three events have identical signatures, naming the wrong callback member here would
// compile and report the wrong event.
int CTableLayoutListenerAdapter::fieldUpdated(long long source, int32 catalog, const CXString& table,
                                              const _GUID& field, unsigned fieldNumber) {
  return deliver(&tTableLayoutListenerCallbacks::fieldUpdated, source, catalog, table, field, fieldNumber);
}

int CTableLayoutListenerAdapter::fieldDeleted(long long source, int32 catalog, const CXString& table,
                                              const _GUID& field, unsigned fieldNumber) {
  return deliver(&tTableLayoutListenerCallbacks::fieldDeleted, source, catalog, table, field, fieldNumber);
}

// Exposes the adapter under the same interface ID that its constructor gives to the base class.
ORVAN_BEGIN_INTERFACE_MAP(CTableLayoutListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CTableLayoutListenerAdapter, IID_ITableLayoutListener, ITableLayoutListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CTableLayoutListenerAdapter, ITableLayoutListener)

tResultCode CTableLayoutListenerAdapter::XITableLayoutListener::fieldAdded(long long source, int32 catalog,
                                                                           const CXString& table, const _GUID& field,
                                                                           unsigned fieldNumber) {
  ORVAN_METHOD_PROLOGUE(CTableLayoutListenerAdapter, ITableLayoutListener);
  // The result passes through `comResultOf` because the adapter answers with an int, whereas the
  // interface promises a `tResultCode`.
  return comResultOf(pThis->fieldAdded(source, catalog, table, field, fieldNumber));
}

tResultCode CTableLayoutListenerAdapter::XITableLayoutListener::fieldUpdated(long long source, int32 catalog,
                                                                             const CXString& table, const _GUID& field,
                                                                             unsigned fieldNumber) {
  ORVAN_METHOD_PROLOGUE(CTableLayoutListenerAdapter, ITableLayoutListener);
  return comResultOf(pThis->fieldUpdated(source, catalog, table, field, fieldNumber));
}

tResultCode CTableLayoutListenerAdapter::XITableLayoutListener::fieldDeleted(long long source, int32 catalog,
                                                                             const CXString& table, const _GUID& field,
                                                                             unsigned fieldNumber) {
  ORVAN_METHOD_PROLOGUE(CTableLayoutListenerAdapter, ITableLayoutListener);
  return comResultOf(pThis->fieldDeleted(source, catalog, table, field, fieldNumber));
}
