// CActivityListener: the listener value class of IActivityListener (the
// activity value that a server pushes), its adapter CActivityListenerAdapter
// and its callbacks; ListenerBase.h tells how they work together.
// CUpdateSourceActivity is the channel that fires the interface.

#ifndef ACTIVITY_LISTENER_H
#define ACTIVITY_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_IActivityListener.h"

// The callbacks of a CActivityListener's adapter, in the value class's event
// order; each takes the context given with them.
struct tActivityListenerCallbacks {
  void (*activityChanged)(void* context, long long source, double activity);
};

// The adapter component: its nested part XIActivityListener answers
// IActivityListener (and IUnknown) and forwards every event to the callback of
// its name.
class CActivityListenerAdapter : public TListenerAdapter<tActivityListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CActivityListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  virtual int activityChanged(long long source, double activity);

  ORVAN_BEGIN_INTERFACE_PART(IActivityListener, IActivityListener)
  tResultCode activityChanged(long long source, double activity) override;
  ORVAN_END_INTERFACE_PART(IActivityListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CActivityListener : public TListener<CActivityListener, CActivityListenerAdapter> {
 public:
  CActivityListener() = default;
  virtual ~CActivityListener() = default;

  virtual int activityChanged(long long source, double activity);

  // The callbacks that call the event operations above.
  static tActivityListenerCallbacks defaultCallbacks();
};

inline tActivityListenerCallbacks CActivityListener::defaultCallbacks() {
  return {&TListenerCallback<&CActivityListener::activityChanged>::call};
}

// CUpdateSourceActivity<T>: the channel of IActivityListener of an owner class
// T. Each operation fires its event on every listener with the owner's address
// as source identifier.
template <class T>
class CUpdateSourceActivity : public CUpdateSource {
 public:
  CUpdateSourceActivity() : CUpdateSource(IID_IActivityListener) {}

  void notifyActivityChanged(T* owner, double activity) {
    fire(&IActivityListener::activityChanged, sourceOf(owner), activity);
  }
};

#endif  // ACTIVITY_LISTENER_H
