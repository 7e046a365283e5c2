// CCatalogPropertiesListener: the listener value class of
// ICatalogPropertiesListener (the changes of a catalog's name, properties and
// state), its adapter CCatalogPropertiesListenerAdapter and its callbacks;
// ListenerBase.h tells how they work together. CUpdateSourceCatalogProperties
// is the channel that fires the interface.

#ifndef CATALOG_PROPERTIES_LISTENER_H
#define CATALOG_PROPERTIES_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_ICatalogPropertiesListener.h"

// The callbacks of a CCatalogPropertiesListener's adapter, in the value class's
// event order; each takes the context given with them.
struct tCatalogPropertiesListenerCallbacks {
  void (*catalogNameChanged)(void* context, long long source, int32 catalog, CXString name);
  void (*catalogPropertiesChanged)(void* context, long long source, int32 catalog);
  void (*catalogIsDamaged)(void* context, long long source, int32 catalog);
  void (*catalogAccessibilityHasChanged)(void* context, long long source, int32 catalog, int32 accessible);
};

// The adapter component: its nested part XICatalogPropertiesListener answers
// ICatalogPropertiesListener (and IUnknown) and forwards every event to the
// callback of its name.
class CCatalogPropertiesListenerAdapter : public TListenerAdapter<tCatalogPropertiesListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CCatalogPropertiesListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int catalogNameChanged(long long source, int32 catalog, CXString name);
  int catalogPropertiesChanged(long long source, int32 catalog);
  int catalogIsDamaged(long long source, int32 catalog);
  int catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible);

  ORVAN_BEGIN_INTERFACE_PART(ICatalogPropertiesListener, ICatalogPropertiesListener)
  tResultCode catalogNameChanged(long long source, int32 catalog, CXString name) override;
  tResultCode catalogPropertiesChanged(long long source, int32 catalog) override;
  tResultCode catalogIsDamaged(long long source, int32 catalog) override;
  tResultCode catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) override;
  ORVAN_END_INTERFACE_PART(ICatalogPropertiesListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CCatalogPropertiesListener : public TListener<CCatalogPropertiesListener, CCatalogPropertiesListenerAdapter> {
 public:
  CCatalogPropertiesListener() = default;
  virtual ~CCatalogPropertiesListener() = default;

  virtual int catalogNameChanged(long long source, int32 catalog, CXString name);
  virtual int catalogPropertiesChanged(long long source, int32 catalog);
  virtual int catalogIsDamaged(long long source, int32 catalog);
  virtual int catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible);

  // The callbacks that call the event operations above.
  static tCatalogPropertiesListenerCallbacks defaultCallbacks();
};

inline tCatalogPropertiesListenerCallbacks CCatalogPropertiesListener::defaultCallbacks() {
  return {&TListenerCallback<&CCatalogPropertiesListener::catalogNameChanged>::call,
          &TListenerCallback<&CCatalogPropertiesListener::catalogPropertiesChanged>::call,
          &TListenerCallback<&CCatalogPropertiesListener::catalogIsDamaged>::call,
          &TListenerCallback<&CCatalogPropertiesListener::catalogAccessibilityHasChanged>::call};
}

// CUpdateSourceCatalogProperties<T>: the channel of ICatalogPropertiesListener
// of an owner class T. Each operation fires its event on every listener with
// the owner's address as source identifier.
template <class T>
class CUpdateSourceCatalogProperties : public CUpdateSource {
 public:
  CUpdateSourceCatalogProperties() : CUpdateSource(IID_ICatalogPropertiesListener) {}

  void notifyCatalogNameChanged(T* owner, int32 catalog, CXString name) {
    fire(&ICatalogPropertiesListener::catalogNameChanged, sourceOf(owner), catalog, name);
  }
  void notifyCatalogPropertiesChanged(T* owner, int32 catalog) {
    fire(&ICatalogPropertiesListener::catalogPropertiesChanged, sourceOf(owner), catalog);
  }
  void notifyCatalogIsDamaged(T* owner, int32 catalog) {
    fire(&ICatalogPropertiesListener::catalogIsDamaged, sourceOf(owner), catalog);
  }
  void notifyCatalogAccessibilityHasChanged(T* owner, int32 catalog, int32 accessible) {
    fire(&ICatalogPropertiesListener::catalogAccessibilityHasChanged, sourceOf(owner), catalog, accessible);
  }
};

#endif  // CATALOG_PROPERTIES_LISTENER_H
