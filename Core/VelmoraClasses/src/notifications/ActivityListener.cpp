// The activity listener family (ActivityListener.h).

#include "ActivityListener.h"

int CActivityListener::activityChanged(long long, double) { return 1; }

CActivityListenerAdapter::CActivityListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_IActivityListener, ownerHeap) {}

int CActivityListenerAdapter::activityChanged(long long source, double activity) {
  return deliver(&tActivityListenerCallbacks::activityChanged, source, activity);
}

ORVAN_BEGIN_INTERFACE_MAP(CActivityListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CActivityListenerAdapter, IID_IActivityListener, IActivityListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CActivityListenerAdapter, IActivityListener)

tResultCode CActivityListenerAdapter::XIActivityListener::activityChanged(long long source, double activity) {
  ORVAN_METHOD_PROLOGUE(CActivityListenerAdapter, IActivityListener);
  return comResultOf(pThis->activityChanged(source, activity));
}
