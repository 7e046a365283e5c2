// CCatalogConnectionsListener: the listener value class of
// ICatalogConnectionsListener (that the connections to a catalog have changed),
// its adapter CCatalogConnectionsListenerAdapter and its callbacks;
// ListenerBase.h tells how they work together. CUpdateSourceCatalogConnections
// is the channel that fires the interface.

#ifndef CATALOG_CONNECTIONS_LISTENER_H
#define CATALOG_CONNECTIONS_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_ICatalogConnectionsListener.h"

// The callbacks of a CCatalogConnectionsListener's adapter, in the value
// class's event order; each takes the context given with them.
struct tCatalogConnectionsListenerCallbacks {
  void (*catalogConnectionsChanged)(void* context, long long source, int32 catalog);
};

// The adapter component: its nested part XICatalogConnectionsListener answers
// ICatalogConnectionsListener (and IUnknown) and forwards every event to the
// callback of its name.
class CCatalogConnectionsListenerAdapter : public TListenerAdapter<tCatalogConnectionsListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CCatalogConnectionsListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  virtual int catalogConnectionsChanged(long long source, int32 catalog);

  ORVAN_BEGIN_INTERFACE_PART(ICatalogConnectionsListener, ICatalogConnectionsListener)
  tResultCode catalogConnectionsChanged(long long source, int32 catalog) override;
  ORVAN_END_INTERFACE_PART(ICatalogConnectionsListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CCatalogConnectionsListener : public TListener<CCatalogConnectionsListener, CCatalogConnectionsListenerAdapter> {
 public:
  CCatalogConnectionsListener() = default;
  virtual ~CCatalogConnectionsListener() = default;

  virtual int catalogConnectionsChanged(long long source, int32 catalog);

  // The callbacks that call the event operations above.
  static tCatalogConnectionsListenerCallbacks defaultCallbacks();
};

inline tCatalogConnectionsListenerCallbacks CCatalogConnectionsListener::defaultCallbacks() {
  return {&TListenerCallback<&CCatalogConnectionsListener::catalogConnectionsChanged>::call};
}

// CUpdateSourceCatalogConnections<T>: the channel of
// ICatalogConnectionsListener of an owner class T. Each operation fires its
// event on every listener with the owner's address as source identifier.
template <class T>
class CUpdateSourceCatalogConnections : public CUpdateSource {
 public:
  CUpdateSourceCatalogConnections() : CUpdateSource(IID_ICatalogConnectionsListener) {}

  void notifyCatalogConnectionsChanged(T* owner, int32 catalog) {
    fire(&ICatalogConnectionsListener::catalogConnectionsChanged, sourceOf(owner), catalog);
  }
};

#endif  // CATALOG_CONNECTIONS_LISTENER_H
