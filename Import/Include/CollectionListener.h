// CCollectionListener: the listener value class of ICollectionListener (the
// changes of a collection's items, content and sorting), its adapter
// CCollectionListenerAdapter and its callbacks; ListenerBase.h tells how they
// work together. CUpdateSourceCollection is the channel that fires the
// interface.

#ifndef COLLECTION_LISTENER_H
#define COLLECTION_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_ICollectionListener.h"

// The callbacks of a CCollectionListener's adapter, in the value class's event
// order; each takes the context given with them.
struct tCollectionListenerCallbacks {
  void (*collectionItemAdded)(void* context, long long source, int32 catalog, int32 recordID, int32 position);
  void (*collectionItemUpdated)(void* context, long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                int32 newPosition, int32 moved, const CStdSet<_GUID>& changedFields);
  void (*collectionItemDeleted)(void* context, long long source, int32 catalog, int32 recordID, int32 position);
  void (*collectionContentChanged)(void* context, long long source, int32 catalog, int32 count);
  void (*collectionSortingChanged)(void* context, long long source, int32 catalog, int32 sortType, int32 sortDirection,
                                   const CStdVector<tSortFieldDescriptor>& sortFields);
  void (*collectionCatalogAdded)(void* context, long long source, int32 catalog);
  void (*collectionCatalogRemoved)(void* context, long long source, int32 catalog);
};

// The adapter component: its nested part XICollectionListener answers
// ICollectionListener (and IUnknown) and forwards every event to the callback
// of its name.
class CCollectionListenerAdapter : public TListenerAdapter<tCollectionListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CCollectionListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position);
  int collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                            int32 moved, const CStdSet<_GUID>& changedFields);
  int collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position);
  int collectionContentChanged(long long source, int32 catalog, int32 count);
  int collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                               const CStdVector<tSortFieldDescriptor>& sortFields);
  int collectionCatalogAdded(long long source, int32 catalog);
  int collectionCatalogRemoved(long long source, int32 catalog);

  ORVAN_BEGIN_INTERFACE_PART(ICollectionListener, ICollectionListener)
  tResultCode collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) override;
  tResultCode collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                    int32 newPosition, int32 moved, const CStdSet<_GUID>& changedFields) override;
  tResultCode collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position) override;
  tResultCode collectionContentChanged(long long source, int32 catalog, int32 count) override;
  tResultCode collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                                       const CStdVector<tSortFieldDescriptor>& sortFields) override;
  tResultCode collectionCatalogAdded(long long source, int32 catalog) override;
  tResultCode collectionCatalogRemoved(long long source, int32 catalog) override;
  ORVAN_END_INTERFACE_PART(ICollectionListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CCollectionListener : public TListener<CCollectionListener, CCollectionListenerAdapter> {
 public:
  CCollectionListener() = default;
  virtual ~CCollectionListener() = default;

  virtual int collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position);
  virtual int collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                    int32 newPosition, int32 moved, const CStdSet<_GUID>& changedFields);
  virtual int collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position);
  virtual int collectionContentChanged(long long source, int32 catalog, int32 count);
  virtual int collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                                       const CStdVector<tSortFieldDescriptor>& sortFields);
  virtual int collectionCatalogAdded(long long source, int32 catalog);
  virtual int collectionCatalogRemoved(long long source, int32 catalog);

  // The callbacks that call the event operations above.
  static tCollectionListenerCallbacks defaultCallbacks();
};

inline tCollectionListenerCallbacks CCollectionListener::defaultCallbacks() {
  return {&TListenerCallback<&CCollectionListener::collectionItemAdded>::call,
          &TListenerCallback<&CCollectionListener::collectionItemUpdated>::call,
          &TListenerCallback<&CCollectionListener::collectionItemDeleted>::call,
          &TListenerCallback<&CCollectionListener::collectionContentChanged>::call,
          &TListenerCallback<&CCollectionListener::collectionSortingChanged>::call,
          &TListenerCallback<&CCollectionListener::collectionCatalogAdded>::call,
          &TListenerCallback<&CCollectionListener::collectionCatalogRemoved>::call};
}

// CUpdateSourceCollection<T>: the channel of ICollectionListener of an owner
// class T. Each operation fires its event on every listener with the owner's
// address as source identifier.
template <class T>
class CUpdateSourceCollection : public CUpdateSource {
 public:
  CUpdateSourceCollection() : CUpdateSource(IID_ICollectionListener) {}

  void notifyCollectionItemAdded(T* owner, int32 catalog, int32 recordID, int32 position) {
    fire(&ICollectionListener::collectionItemAdded, sourceOf(owner), catalog, recordID, position);
  }
  void notifyCollectionItemUpdated(T* owner, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                                   int32 moved, const CStdSet<_GUID>& changedFields) {
    fire(&ICollectionListener::collectionItemUpdated, sourceOf(owner), catalog, recordID, oldPosition, newPosition,
         moved, changedFields);
  }
  void notifyCollectionItemDeleted(T* owner, int32 catalog, int32 recordID, int32 position) {
    fire(&ICollectionListener::collectionItemDeleted, sourceOf(owner), catalog, recordID, position);
  }
  void notifyCollectionContentChanged(T* owner, int32 catalog, int32 count) {
    fire(&ICollectionListener::collectionContentChanged, sourceOf(owner), catalog, count);
  }
  void notifyCollectionSortingChanged(T* owner, int32 catalog, int32 sortType, int32 sortDirection,
                                      const CStdVector<tSortFieldDescriptor>& sortFields) {
    fire(&ICollectionListener::collectionSortingChanged, sourceOf(owner), catalog, sortType, sortDirection, sortFields);
  }
  void notifyCollectionCatalogAdded(T* owner, int32 catalog) {
    fire(&ICollectionListener::collectionCatalogAdded, sourceOf(owner), catalog);
  }
  void notifyCollectionCatalogRemoved(T* owner, int32 catalog) {
    fire(&ICollectionListener::collectionCatalogRemoved, sourceOf(owner), catalog);
  }
};

#endif  // COLLECTION_LISTENER_H
