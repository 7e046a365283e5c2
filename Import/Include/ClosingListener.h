// CClosingListener: the listener value class of IClosingListener (that a
// catalog, table or collection has closed), its adapter CClosingListenerAdapter
// and its callbacks; ListenerBase.h tells how they work together.
// CUpdateSourceClosing is the channel that fires the interface.

#ifndef CLOSING_LISTENER_H
#define CLOSING_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_IClosingListener.h"

// The callbacks of a CClosingListener's adapter, in the value class's event
// order; each takes the context given with them.
struct tClosingListenerCallbacks {
  void (*hasClosed)(void* context, long long source, int32 catalog);
};

// The adapter component: its nested part XIClosingListener answers
// IClosingListener (and IUnknown) and forwards every event to the callback of
// its name.
class CClosingListenerAdapter : public TListenerAdapter<tClosingListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CClosingListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  virtual int hasClosed(long long source, int32 catalog);

  ORVAN_BEGIN_INTERFACE_PART(IClosingListener, IClosingListener)
  tResultCode hasClosed(long long source, int32 catalog) override;
  ORVAN_END_INTERFACE_PART(IClosingListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CClosingListener : public TListener<CClosingListener, CClosingListenerAdapter> {
 public:
  CClosingListener() = default;
  virtual ~CClosingListener() = default;

  virtual int hasClosed(long long source, int32 catalog);

  // The callbacks that call the event operations above.
  static tClosingListenerCallbacks defaultCallbacks();
};

inline tClosingListenerCallbacks CClosingListener::defaultCallbacks() {
  return {&TListenerCallback<&CClosingListener::hasClosed>::call};
}

// CUpdateSourceClosing<T>: the channel of IClosingListener of an owner class T.
// Each operation fires its event on every listener with the owner's address as
// source identifier.
template <class T>
class CUpdateSourceClosing : public CUpdateSource {
 public:
  CUpdateSourceClosing() : CUpdateSource(IID_IClosingListener) {}

  void notifyHasClosed(T* owner, int32 catalog) { fire(&IClosingListener::hasClosed, sourceOf(owner), catalog); }
};

#endif  // CLOSING_LISTENER_H
