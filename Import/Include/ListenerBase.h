// What the twelve listener families share (ClosingListener.h to
// ItemListener.h): the adapter component that registers with event sources
// on behalf of a listener value class, and the value class's own core.
//
// An object that wants the events of a listener interface derives from the
// family's value class (CCollectionListener) and overrides its event
// operations. On its first registration the value class creates the
// family's adapter (CCollectionListenerAdapter), a component whose nested
// part implements the interface; the part is what the sources' channels
// hold. The adapter remembers every source so that it can unregister from
// all of them, and forwards each event to its callbacks, by default the
// value class's event operations.
//
// Owner lifetime. With an owner heap (initialize), the adapter holds a child
// reference on the owner while it has a source and one more for each event
// it delivers, so that the owner is not finalised while an event can reach
// it; an owner whose ordinary references are gone is asked to clear its
// children and answers by unregisterAll. Without one the owner guards its
// own lifetime; the value class's destructor detaches the adapter from it
// (clears its callbacks under the adapter's lock) before it lets the
// adapter go, so that a source that still holds the adapter delivers a late
// event to nothing.
//
// Threads. Events arrive on any thread. The adapter's recursive lock guards
// the callbacks, their context, owner held and the delivery's child
// reference; callbacks run outside it. The source sets are not locked: the
// owner serialises its registrations on one value class.

#ifndef LISTENER_BASE_H
#define LISTENER_BASE_H

#include <new>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "COrvanTarget.h"
#include "CStdSet.h"
#include "CUpdateSourceBase.h"
#include "intf_IUpdateSource.h"

// A registration or unregistration function of an owner class's channels,
// such as registerStaticUpdateInterface: a success flag.
typedef int (*tUpdateRegistrationFunction)(const _GUID& iid, IUnknown* listener);

class CListenerAdapterBase : public COrvanTarget {
 public:
  // Registers the adapter with a component through its IUpdateSource. 0
  // when the source lacks it or refuses the listener. A source that the
  // adapter is registered with already is not asked again (1).
  int registerTo(IUnknown* source);
  // Registers the adapter with a class-library object, as above.
  int registerTo(CUpdateSourceBase* source);
  // Registers through `registerFunction`, keeping `unregisterFunction` as the
  // source (the class-wide channels of an owner class).
  int registerTo(tUpdateRegistrationFunction registerFunction, tUpdateRegistrationFunction unregisterFunction);
  // Unregisters from one source and gives back what the adapter holds on
  // it. 1 when the adapter is not registered with it; 0 when an IUnknown
  // lacks IUpdateSource or the source fails.
  int unregisterFrom(IUnknown* source);
  int unregisterFrom(CUpdateSourceBase* source);
  int unregisterFrom(tUpdateRegistrationFunction unregisterFunction);
  // Unregisters from the component sources, then the object sources, then
  // the functions, each walk stopping at the first failure and the later
  // walks skipped after one; every set is emptied all the same, and a source
  // left out keeps the adapter registered and its reference. 1 when nothing
  // failed.
  int unregisterAll();
  // With an owner heap: `hold` 1 takes the child reference on the owner
  // when the adapter has none; `hold` 0 gives it back once the adapter has
  // no source left. 0 when the lock fails.
  int makeOwnerSafeToFire(int hold);

  // 1 when `adapter` was made; else records error 1000 and returns 0.
  static int created(const CListenerAdapterBase* adapter);

 protected:
  // `iid` is the family's interface, which the adapter's nested part
  // answers; `ownerHeap` may be null. Counts one usage of the module.
  CListenerAdapterBase(const _GUID& iid, CObjectHeap* ownerHeap);
  ~CListenerAdapterBase() override;

  // REQUIRES: m_lock is held. Whether an event may reach the owner now;
  // when it may and there is an owner heap, the delivery's child reference
  // is taken, for endDelivery to give back.
  bool admitDelivery();
  void endDelivery();

  CCthRecursiveLock m_lock;

 private:
  // The nested part that sources hold.
  IUnknown* listenerPart();
  // Asks a source to drop the listener, respectively takes and gives back
  // the adapter's reference on it.
  int withdraw(IUpdateSource* source);
  int withdraw(CUpdateSourceBase* source);
  int withdraw(tUpdateRegistrationFunction unregisterFunction);
  static void keep(IUpdateSource* source) { source->AddRef(); }
  static void keep(CUpdateSourceBase* source) { source->AddRef(); }
  static void keep(tUpdateRegistrationFunction) {}
  static void letGo(IUpdateSource* source) { source->Release(); }
  static void letGo(CUpdateSourceBase* source) { source->Release(); }
  static void letGo(tUpdateRegistrationFunction) {}
  // Records `source` in `sources` once `enter` has registered with it.
  template <class Source, class Enter>
  int join(CStdSet<Source>* sources, Source source, Enter enter);
  template <class Source>
  int leave(CStdSet<Source>* sources, Source source);
  // Withdraws from each source of `sources` until one fails, then empties
  // the set; 1 when none failed.
  template <class Source>
  int leaveEach(CStdSet<Source>* sources);

  const _GUID m_iid;
  CObjectHeap* const m_ownerHeap;
  int32 m_ownerHeld;
  CStdSet<IUpdateSource*> m_componentSources;
  CStdSet<CUpdateSourceBase*> m_objectSources;
  CStdSet<tUpdateRegistrationFunction> m_functionSources;
};

// The adapter of a family whose callbacks are the struct `Callbacks`: one
// function pointer per event, each taking the context and the event's
// arguments.
template <class Callbacks>
class TListenerAdapter : public CListenerAdapterBase {
 public:
  typedef Callbacks tCallbacks;

  // Replaces the context and every callback; a null callback drops its
  // event. 0 when the lock fails.
  int setCallbacks(void* context, const Callbacks& callbacks) {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    m_context = context;
    m_callbacks = callbacks;
    return 1;
  }

 protected:
  TListenerAdapter(const _GUID& iid, CObjectHeap* ownerHeap) : CListenerAdapterBase(iid, ownerHeap) {}

  // Calls the callback `slot` with the context and `args`, outside the
  // lock, unless it is null or the owner has been let go. Always 1, so that
  // a channel never stops a delivery because of an adapter.
  template <class... Params, class... Args>
  int deliver(void (*Callbacks::*slot)(void*, Params...), const Args&... args) {
    void (*callback)(void*, Params...) = nullptr;
    void* context = nullptr;
    {
      CCthLockGuard<CCthRecursiveLock> guard(m_lock);
      if (!guard.locked()) return 1;
      callback = m_callbacks.*slot;
      context = m_context;
      if (!callback || !admitDelivery()) return 1;
    }
    callback(context, args...);
    endDelivery();
    return 1;
  }

 private:
  void* m_context = nullptr;
  Callbacks m_callbacks{};
};

// The default callback of an event: the virtual event operation `Event` of
// the value class that the context points to.
template <auto Event>
struct TListenerCallback;
template <class Listener, class... Params, int (Listener::*Event)(Params...)>
struct TListenerCallback<Event> {
  static void call(void* context, Params... args) { (static_cast<Listener*>(context)->*Event)(args...); }
};

// The core of a family's value class `Listener`, whose adapter is
// `Adapter`; `Listener::defaultCallbacks()` gives the callbacks that call
// its own event operations.
template <class Listener, class Adapter>
class TListener {
 public:
  TListener(const TListener&) = delete;
  TListener& operator=(const TListener&) = delete;

  // Sets the owner heap whose lifetime the adapter guards. Fails when one
  // is set already, and without storing it once the adapter exists (the
  // adapter then keeps running without one).
  int initialize(CObjectHeap* ownerHeap) {
    if (m_ownerHeap || m_adapter) return 0;
    m_ownerHeap = ownerHeap;
    return 1;
  }
  // Creates the adapter with `context` and `callbacks` in place of the
  // defaults; once it exists, changes nothing and answers 1. 0 when it
  // cannot be created (error 1000).
  int setCallbacks(void* context, const typename Adapter::tCallbacks& callbacks) {
    return m_adapter ? 1 : createAdapter(context, callbacks);
  }
  // Creates the adapter when needed (0 when that fails), then the
  // adapter's operation of the same form.
  int registerTo(IUnknown* source) { return ensureAdapter() && m_adapter->registerTo(source) ? 1 : 0; }
  int registerTo(CUpdateSourceBase* source) { return ensureAdapter() && m_adapter->registerTo(source) ? 1 : 0; }
  int registerTo(tUpdateRegistrationFunction registerFunction, tUpdateRegistrationFunction unregisterFunction) {
    return ensureAdapter() && m_adapter->registerTo(registerFunction, unregisterFunction) ? 1 : 0;
  }
  // 1 without an adapter; else the adapter's operation of the same form.
  int unregisterFrom(IUnknown* source) { return m_adapter ? m_adapter->unregisterFrom(source) : 1; }
  int unregisterFrom(CUpdateSourceBase* source) { return m_adapter ? m_adapter->unregisterFrom(source) : 1; }
  int unregisterFrom(tUpdateRegistrationFunction unregisterFunction) {
    return m_adapter ? m_adapter->unregisterFrom(unregisterFunction) : 1;
  }
  int unregisterAll() { return m_adapter ? m_adapter->unregisterAll() : 1; }

 protected:
  TListener() = default;
  // Detaches the adapter, so that no event reaches what is being destroyed,
  // unregisters it everywhere and lets it go.
  ~TListener() {
    if (!m_adapter) return;
    m_adapter->setCallbacks(nullptr, typename Adapter::tCallbacks{});
    m_adapter->unregisterAll();
    m_adapter->ExternalRelease();
  }

 private:
  int ensureAdapter() {
    return m_adapter ? 1 : createAdapter(static_cast<Listener*>(this), Listener::defaultCallbacks());
  }
  int createAdapter(void* context, const typename Adapter::tCallbacks& callbacks) {
    Adapter* const adapter = new (std::nothrow) Adapter(m_ownerHeap);
    if (!CListenerAdapterBase::created(adapter)) return 0;
    adapter->setCallbacks(context, callbacks);
    m_adapter = adapter;
    return 1;
  }

  CObjectHeap* m_ownerHeap = nullptr;
  Adapter* m_adapter = nullptr;
};

#endif  // LISTENER_BASE_H
