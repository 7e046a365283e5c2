// CTableLayoutListener: the listener value class of ITableLayoutListener (the
// fields added to, changed in and deleted from a table's layout), its adapter
// CTableLayoutListenerAdapter and its callbacks; ListenerBase.h tells how they
// work together. CUpdateSourceTableLayout is the channel that fires the
// interface.

#ifndef TABLE_LAYOUT_LISTENER_H
#define TABLE_LAYOUT_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_ITableLayoutListener.h"

// The callbacks of a CTableLayoutListener's adapter, in the value class's event
// order; each takes the context given with them.
struct tTableLayoutListenerCallbacks {
  void (*fieldAdded)(void* context, long long source, int32 catalog, const CXString& table, const _GUID& field,
                     unsigned fieldNumber);
  void (*fieldUpdated)(void* context, long long source, int32 catalog, const CXString& table, const _GUID& field,
                       unsigned fieldNumber);
  void (*fieldDeleted)(void* context, long long source, int32 catalog, const CXString& table, const _GUID& field,
                       unsigned fieldNumber);
};

// The adapter component: its nested part XITableLayoutListener answers
// ITableLayoutListener (and IUnknown) and forwards every event to the callback
// of its name.
class CTableLayoutListenerAdapter : public TListenerAdapter<tTableLayoutListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CTableLayoutListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber);
  int fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber);
  int fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber);

  ORVAN_BEGIN_INTERFACE_PART(ITableLayoutListener, ITableLayoutListener)
  tResultCode fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field,
                         unsigned fieldNumber) override;
  tResultCode fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber) override;
  tResultCode fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber) override;
  ORVAN_END_INTERFACE_PART(ITableLayoutListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CTableLayoutListener : public TListener<CTableLayoutListener, CTableLayoutListenerAdapter> {
 public:
  CTableLayoutListener() = default;
  virtual ~CTableLayoutListener() = default;

  virtual int fieldAdded(long long source, int32 catalog, const CXString& table, const _GUID& field,
                         unsigned fieldNumber);
  virtual int fieldUpdated(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber);
  virtual int fieldDeleted(long long source, int32 catalog, const CXString& table, const _GUID& field,
                           unsigned fieldNumber);

  // The callbacks that call the event operations above.
  static tTableLayoutListenerCallbacks defaultCallbacks();
};

inline tTableLayoutListenerCallbacks CTableLayoutListener::defaultCallbacks() {
  return {&TListenerCallback<&CTableLayoutListener::fieldAdded>::call,
          &TListenerCallback<&CTableLayoutListener::fieldUpdated>::call,
          &TListenerCallback<&CTableLayoutListener::fieldDeleted>::call};
}

// CUpdateSourceTableLayout<T>: the channel of ITableLayoutListener of an owner
// class T. Each operation fires its event on every listener with the owner's
// address as source identifier.
template <class T>
class CUpdateSourceTableLayout : public CUpdateSource {
 public:
  CUpdateSourceTableLayout() : CUpdateSource(IID_ITableLayoutListener) {}

  void notifyFieldAdded(T* owner, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber) {
    fire(&ITableLayoutListener::fieldAdded, sourceOf(owner), catalog, table, field, fieldNumber);
  }
  void notifyFieldUpdated(T* owner, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber) {
    fire(&ITableLayoutListener::fieldUpdated, sourceOf(owner), catalog, table, field, fieldNumber);
  }
  void notifyFieldDeleted(T* owner, int32 catalog, const CXString& table, const _GUID& field, unsigned fieldNumber) {
    fire(&ITableLayoutListener::fieldDeleted, sourceOf(owner), catalog, table, field, fieldNumber);
  }
};

#endif  // TABLE_LAYOUT_LISTENER_H
