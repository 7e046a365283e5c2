// The item listener family (ItemListener.h).

#include "ItemListener.h"

int CItemListener::itemAdded(long long, int32, int32, int32, CItemListenerRecordProvider*) { return 1; }

int CItemListener::itemUpdated(long long, int32, int32, int32, int32, CItemListenerRecordProvider*,
                               const CStdSet<_GUID>&) {
  return 1;
}

int CItemListener::itemDeleted(long long, int32, int32, int32, CItemListenerRecordProvider*) { return 1; }

CItemListenerAdapter::CItemListenerAdapter(CObjectHeap* ownerHeap) : TListenerAdapter(IID_IItemListener, ownerHeap) {}

int CItemListenerAdapter::itemAdded(long long source, int32 catalog, int32 recordID, int32 position,
                                    CItemListenerRecordProvider* records) {
  return deliver(&tItemListenerCallbacks::itemAdded, source, catalog, recordID, position, records);
}

int CItemListenerAdapter::itemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                      int32 newPosition, CItemListenerRecordProvider* records,
                                      const CStdSet<_GUID>& changedFields) {
  return deliver(&tItemListenerCallbacks::itemUpdated, source, catalog, recordID, oldPosition, newPosition, records,
                 changedFields);
}

int CItemListenerAdapter::itemDeleted(long long source, int32 catalog, int32 recordID, int32 position,
                                      CItemListenerRecordProvider* records) {
  return deliver(&tItemListenerCallbacks::itemDeleted, source, catalog, recordID, position, records);
}

ORVAN_BEGIN_INTERFACE_MAP(CItemListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CItemListenerAdapter, IID_IItemListener, IItemListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CItemListenerAdapter, IItemListener)

tResultCode CItemListenerAdapter::XIItemListener::itemAdded(long long source, int32 catalog, int32 recordID,
                                                            int32 position, CItemListenerRecordProvider* records) {
  ORVAN_METHOD_PROLOGUE(CItemListenerAdapter, IItemListener);
  return comResultOf(pThis->itemAdded(source, catalog, recordID, position, records));
}

tResultCode CItemListenerAdapter::XIItemListener::itemUpdated(long long source, int32 catalog, int32 recordID,
                                                              int32 oldPosition, int32 newPosition,
                                                              CItemListenerRecordProvider* records,
                                                              const CStdSet<_GUID>& changedFields) {
  ORVAN_METHOD_PROLOGUE(CItemListenerAdapter, IItemListener);
  return comResultOf(pThis->itemUpdated(source, catalog, recordID, oldPosition, newPosition, records, changedFields));
}

tResultCode CItemListenerAdapter::XIItemListener::itemDeleted(long long source, int32 catalog, int32 recordID,
                                                              int32 position, CItemListenerRecordProvider* records) {
  ORVAN_METHOD_PROLOGUE(CItemListenerAdapter, IItemListener);
  return comResultOf(pThis->itemDeleted(source, catalog, recordID, position, records));
}
