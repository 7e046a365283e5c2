// CTableItemsListener: the listener value class of ITableItemsListener (the
// records added to, changed in and deleted from a table), its adapter
// CTableItemsListenerAdapter and its callbacks; ListenerBase.h tells how they
// work together. CUpdateSourceTableItems is the channel that fires the
// interface.

#ifndef TABLE_ITEMS_LISTENER_H
#define TABLE_ITEMS_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_ITableItemsListener.h"

// The callbacks of a CTableItemsListener's adapter, in the value class's event
// order; each takes the context given with them.
struct tTableItemsListenerCallbacks {
  void (*tableItemAdded)(void* context, long long source, int32 catalog, int32 recordID);
  void (*tableItemUpdated)(void* context, long long source, int32 catalog, int32 recordID,
                           const CStdSet<_GUID>& changedFields);
  void (*tableItemDeleted)(void* context, long long source, int32 catalog, int32 recordID);
};

// The adapter component: its nested part XITableItemsListener answers
// ITableItemsListener (and IUnknown) and forwards every event to the callback
// of its name.
class CTableItemsListenerAdapter : public TListenerAdapter<tTableItemsListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CTableItemsListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int tableItemAdded(long long source, int32 catalog, int32 recordID);
  int tableItemUpdated(long long source, int32 catalog, int32 recordID, const CStdSet<_GUID>& changedFields);
  int tableItemDeleted(long long source, int32 catalog, int32 recordID);

  ORVAN_BEGIN_INTERFACE_PART(ITableItemsListener, ITableItemsListener)
  tResultCode tableItemAdded(long long source, int32 catalog, int32 recordID) override;
  tResultCode tableItemUpdated(long long source, int32 catalog, int32 recordID,
                               const CStdSet<_GUID>& changedFields) override;
  tResultCode tableItemDeleted(long long source, int32 catalog, int32 recordID) override;
  ORVAN_END_INTERFACE_PART(ITableItemsListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CTableItemsListener : public TListener<CTableItemsListener, CTableItemsListenerAdapter> {
 public:
  CTableItemsListener() = default;
  virtual ~CTableItemsListener() = default;

  virtual int tableItemAdded(long long source, int32 catalog, int32 recordID);
  virtual int tableItemUpdated(long long source, int32 catalog, int32 recordID, const CStdSet<_GUID>& changedFields);
  virtual int tableItemDeleted(long long source, int32 catalog, int32 recordID);

  // The callbacks that call the event operations above.
  static tTableItemsListenerCallbacks defaultCallbacks();
};

inline tTableItemsListenerCallbacks CTableItemsListener::defaultCallbacks() {
  return {&TListenerCallback<&CTableItemsListener::tableItemAdded>::call,
          &TListenerCallback<&CTableItemsListener::tableItemUpdated>::call,
          &TListenerCallback<&CTableItemsListener::tableItemDeleted>::call};
}

// CUpdateSourceTableItems<T>: the channel of ITableItemsListener of an owner
// class T. Each operation fires its event on every listener with the owner's
// address as source identifier.
template <class T>
class CUpdateSourceTableItems : public CUpdateSource {
 public:
  CUpdateSourceTableItems() : CUpdateSource(IID_ITableItemsListener) {}

  void notifyTableItemAdded(T* owner, int32 catalog, int32 recordID) {
    fire(&ITableItemsListener::tableItemAdded, sourceOf(owner), catalog, recordID);
  }
  void notifyTableItemUpdated(T* owner, int32 catalog, int32 recordID, const CStdSet<_GUID>& changedFields) {
    fire(&ITableItemsListener::tableItemUpdated, sourceOf(owner), catalog, recordID, changedFields);
  }
  void notifyTableItemDeleted(T* owner, int32 catalog, int32 recordID) {
    fire(&ITableItemsListener::tableItemDeleted, sourceOf(owner), catalog, recordID);
  }
};

#endif  // TABLE_ITEMS_LISTENER_H
