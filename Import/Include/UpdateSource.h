// CUpdateSource: one notification channel, the listeners of one listener
// interface of its owner, and the channel tables through which an owner
// routes registrations to its channels.
//
// A channel calls its listeners synchronously on the firing thread, in the
// order in which they registered, each event from a snapshot of the
// listeners taken under the registry's lock and used after it is let go:
// a listener may register, unregister or fire from inside an event, and a
// change made during a delivery takes effect from the next event. A
// listener that fails an event (a result with the top bit set) keeps the
// listeners after it from that event only. An empty channel calls and
// allocates nothing.
//
// Channel tables. An owner class lists its channels in a static,
// zero-terminated table of 64-bit entries, g_UpdateSourceList, each the
// offset of a channel member within an instance (UPDATE_SOURCE_ENTRY);
// class-wide channels are static objects listed by address in
// g_StaticUpdateSourceList and reached with a null object. A lookup takes
// the first channel of the table whose interface ID matches. A channel
// never lies at the start of its owner, so 0 never names one.
//
// The first argument of every listener event is the source identifier,
// the owner's address (sourceOf).

#ifndef UPDATE_SOURCE_H
#define UPDATE_SOURCE_H

#include <cstddef>

#include "CInterfaceRegistry.h"
#include "COrvanTarget.h"
#include "IUnknown.h"

// The entry of g_UpdateSourceList that locates the channel `member` within
// an instance of `Class`. Owners derive from CObjectHeap virtually, so the
// table's definition stands between ORVAN_OFFSETOF_BEGIN and
// ORVAN_OFFSETOF_END (COrvanTarget.h); the channel is a direct member.
#define UPDATE_SOURCE_ENTRY(Class, member) static_cast<long long>(offsetof(Class, member))

class CUpdateSource {
 public:
  // An empty channel for the listener interface `iid`.
  explicit CUpdateSource(const _GUID& iid);
  CUpdateSource(const CUpdateSource&) = delete;
  CUpdateSource& operator=(const CUpdateSource&) = delete;
  // Releases every listener still registered, once each.
  virtual ~CUpdateSource();

  // Appends `listener` to the order with a reference of the channel's own.
  // 0 when it is registered already (nothing changes), when the lock fails
  // or when memory runs out (error 1000).
  int registerUpdateInterface(IUnknown* listener);
  // Removes `listener` and releases the channel's reference. Always 1,
  // also when it was not registered or the lock fails.
  int unregisterUpdateInterface(IUnknown* listener);
  // The number of registered listeners; 0 when the lock fails.
  int countUpdateInterfaces();
  const _GUID& getIID() const { return m_iid; }

  // The channel-table operations: `base` is the owner, or null for a table
  // of class-wide channels; `table` ends with 0.
  // The listeners of every channel of the table.
  static int _countUpdateInterfaces(void* base, long long* table);
  // The listeners of the channel of `iid`; 0 when the table has none.
  static int _countUpdateInterfaces(void* base, long long* table, const _GUID& iid);
  // registerUpdateInterface on the channel of `iid`; 1, registering
  // nothing, when the table has none.
  static int _registerUpdateInterface(void* base, long long* table, const _GUID& iid, IUnknown* listener);
  // unregisterUpdateInterface on the channel of `iid`; always 1.
  static int _unregisterUpdateInterface(void* base, long long* table, const _GUID& iid, IUnknown* listener);

  // The source identifier of events fired for `owner`.
  static long long sourceOf(const void* owner) { return reinterpret_cast<long long>(owner); }

 protected:
  // Calls `event` on every listener of a snapshot with `args`, in order,
  // until one fails. The listeners are those registered for this channel's
  // interface, which `Interface` must be.
  template <class Interface, class... Params, class... Args>
  void fire(tResultCode (Interface::*event)(Params...), const Args&... args) {
    CInterfaceRegistryItems listeners;
    if (!m_registry.getItems(&listeners)) return;
    for (unsigned i = 0; i < listeners.getCount(); ++i) {
      Interface* const listener = static_cast<Interface*>(listeners.peekItem(i));
      if (comFailed((listener->*event)(args...))) return;
    }
  }

 private:
  // The first channel of `table` whose interface is `iid`, or null.
  static CUpdateSource* find(void* base, const long long* table, const _GUID& iid);

  CInterfaceRegistry m_registry;
  const _GUID m_iid;
};

#endif  // UPDATE_SOURCE_H
