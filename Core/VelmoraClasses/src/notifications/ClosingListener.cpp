// The closing listener family (ClosingListener.h).

#include "ClosingListener.h"

int CClosingListener::hasClosed(long long, int32) { return 1; }

CClosingListenerAdapter::CClosingListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_IClosingListener, ownerHeap) {}

int CClosingListenerAdapter::hasClosed(long long source, int32 catalog) {
  return deliver(&tClosingListenerCallbacks::hasClosed, source, catalog);
}

ORVAN_BEGIN_INTERFACE_MAP(CClosingListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CClosingListenerAdapter, IID_IClosingListener, IClosingListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CClosingListenerAdapter, IClosingListener)

tResultCode CClosingListenerAdapter::XIClosingListener::hasClosed(long long source, int32 catalog) {
  ORVAN_METHOD_PROLOGUE(CClosingListenerAdapter, IClosingListener);
  return comResultOf(pThis->hasClosed(source, catalog));
}
