// CItemListener: the listener value class of IItemListener (the items added to,
// changed in and deleted from a collection, with their records), its adapter
// CItemListenerAdapter and its callbacks; ListenerBase.h tells how they work
// together. CUpdateSourceItem is the channel that fires the interface.

#ifndef ITEM_LISTENER_H
#define ITEM_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_IItemListener.h"

// The callbacks of a CItemListener's adapter, in the value class's event order;
// each takes the context given with them.
struct tItemListenerCallbacks {
  void (*itemAdded)(void* context, long long source, int32 catalog, int32 recordID, int32 position,
                    CItemListenerRecordProvider* records);
  void (*itemUpdated)(void* context, long long source, int32 catalog, int32 recordID, int32 oldPosition,
                      int32 newPosition, CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields);
  void (*itemDeleted)(void* context, long long source, int32 catalog, int32 recordID, int32 position,
                      CItemListenerRecordProvider* records);
};

// The adapter component: its nested part XIItemListener answers IItemListener
// (and IUnknown) and forwards every event to the callback of its name.
class CItemListenerAdapter : public TListenerAdapter<tItemListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CItemListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int itemAdded(long long source, int32 catalog, int32 recordID, int32 position, CItemListenerRecordProvider* records);
  int itemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                  CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields);
  int itemDeleted(long long source, int32 catalog, int32 recordID, int32 position,
                  CItemListenerRecordProvider* records);

  ORVAN_BEGIN_INTERFACE_PART(IItemListener, IItemListener)
  tResultCode itemAdded(long long source, int32 catalog, int32 recordID, int32 position,
                        CItemListenerRecordProvider* records) override;
  tResultCode itemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                          CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields) override;
  tResultCode itemDeleted(long long source, int32 catalog, int32 recordID, int32 position,
                          CItemListenerRecordProvider* records) override;
  ORVAN_END_INTERFACE_PART(IItemListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CItemListener : public TListener<CItemListener, CItemListenerAdapter> {
 public:
  CItemListener() = default;
  virtual ~CItemListener() = default;

  virtual int itemAdded(long long source, int32 catalog, int32 recordID, int32 position,
                        CItemListenerRecordProvider* records);
  virtual int itemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                          CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields);
  virtual int itemDeleted(long long source, int32 catalog, int32 recordID, int32 position,
                          CItemListenerRecordProvider* records);

  // The callbacks that call the event operations above.
  static tItemListenerCallbacks defaultCallbacks();
};

inline tItemListenerCallbacks CItemListener::defaultCallbacks() {
  return {&TListenerCallback<&CItemListener::itemAdded>::call, &TListenerCallback<&CItemListener::itemUpdated>::call,
          &TListenerCallback<&CItemListener::itemDeleted>::call};
}

// CUpdateSourceItem<T>: the channel of IItemListener of an owner class T. Each
// operation fires its event on every listener with the owner's address as
// source identifier.
template <class T>
class CUpdateSourceItem : public CUpdateSource {
 public:
  CUpdateSourceItem() : CUpdateSource(IID_IItemListener) {}

  void notifyItemAdded(T* owner, int32 catalog, int32 recordID, int32 position, CItemListenerRecordProvider* records) {
    fire(&IItemListener::itemAdded, sourceOf(owner), catalog, recordID, position, records);
  }
  void notifyItemUpdated(T* owner, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                         CItemListenerRecordProvider* records, const CStdSet<_GUID>& changedFields) {
    fire(&IItemListener::itemUpdated, sourceOf(owner), catalog, recordID, oldPosition, newPosition, records,
         changedFields);
  }
  void notifyItemDeleted(T* owner, int32 catalog, int32 recordID, int32 position,
                         CItemListenerRecordProvider* records) {
    fire(&IItemListener::itemDeleted, sourceOf(owner), catalog, recordID, position, records);
  }
};

#endif  // ITEM_LISTENER_H
