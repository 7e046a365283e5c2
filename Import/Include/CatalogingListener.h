// CCatalogingListener: the listener value class of ICatalogingListener (the
// progress of cataloging runs), its adapter CCatalogingListenerAdapter and its
// callbacks; ListenerBase.h tells how they work together.
// CUpdateSourceCataloging is the channel that fires the interface.

#ifndef CATALOGING_LISTENER_H
#define CATALOGING_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_ICatalogingListener.h"

// The callbacks of a CCatalogingListener's adapter, in the value class's event
// order; each takes the context given with them.
struct tCatalogingListenerCallbacks {
  void (*catalogingStarted)(void* context, const long long& source, const _GUID& run, tCatalogingPurpose purpose);
  void (*catalogingFinished)(void* context, const long long& source, const _GUID& run, int32 cancelled);
  void (*countingAssets)(void* context, const long long& source, const _GUID& run, unsigned total);
  void (*assetAdded)(void* context, const long long& source, const _GUID& run, unsigned count, const CXString& name,
                     int32 recordID);
  void (*assetUpdated)(void* context, const long long& source, const _GUID& run, unsigned count, const CXString& name,
                       int32 recordID);
  void (*assetIgnored)(void* context, const long long& source, const _GUID& run, unsigned count, const CXString& name,
                       const CXString& reason);
  void (*assetFailed)(void* context, const long long& source, const _GUID& run, unsigned count, const CXString& name,
                      const CXString& error);
  void (*assetWarned)(void* context, const long long& source, const _GUID& run, unsigned count, const CXString& name,
                      const CXString& problems);
};

// The adapter component: its nested part XICatalogingListener answers
// ICatalogingListener (and IUnknown) and forwards every event to the callback
// of its name.
class CCatalogingListenerAdapter : public TListenerAdapter<tCatalogingListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CCatalogingListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int catalogingStarted(const long long& source, const _GUID& run, tCatalogingPurpose purpose);
  int catalogingFinished(const long long& source, const _GUID& run, int32 cancelled);
  int countingAssets(const long long& source, const _GUID& run, unsigned total);
  int assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name, int32 recordID);
  int assetUpdated(const long long& source, const _GUID& run, unsigned count, const CXString& name, int32 recordID);
  int assetIgnored(const long long& source, const _GUID& run, unsigned count, const CXString& name, const CXString& reason);
  int assetFailed(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                  const CXString& error);
  int assetWarned(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                  const CXString& problems);

  ORVAN_BEGIN_INTERFACE_PART(ICatalogingListener, ICatalogingListener)
  tResultCode catalogingStarted(const long long& source, const _GUID& run, tCatalogingPurpose purpose) override;
  tResultCode catalogingFinished(const long long& source, const _GUID& run, int32 cancelled) override;
  tResultCode countingAssets(const long long& source, const _GUID& run, unsigned total) override;
  tResultCode assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                         int32 recordID) override;
  tResultCode assetUpdated(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                           int32 recordID) override;
  tResultCode assetIgnored(const long long& source, const _GUID& run, unsigned count, const CXString& name, const CXString& reason) override;
  tResultCode assetFailed(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                          const CXString& error) override;
  tResultCode assetWarned(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                          const CXString& problems) override;
  ORVAN_END_INTERFACE_PART(ICatalogingListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CCatalogingListener : public TListener<CCatalogingListener, CCatalogingListenerAdapter> {
 public:
  CCatalogingListener() = default;
  virtual ~CCatalogingListener() = default;

  virtual int catalogingStarted(const long long& source, const _GUID& run, tCatalogingPurpose purpose);
  virtual int catalogingFinished(const long long& source, const _GUID& run, int32 cancelled);
  virtual int countingAssets(const long long& source, const _GUID& run, unsigned total);
  virtual int assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                         int32 recordID);
  virtual int assetUpdated(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                           int32 recordID);
  virtual int assetIgnored(const long long& source, const _GUID& run, unsigned count, const CXString& name, const CXString& reason);
  virtual int assetFailed(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                          const CXString& error);
  virtual int assetWarned(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                          const CXString& problems);

  // The callbacks that call the event operations above.
  static tCatalogingListenerCallbacks defaultCallbacks();
};

inline tCatalogingListenerCallbacks CCatalogingListener::defaultCallbacks() {
  return {&TListenerCallback<&CCatalogingListener::catalogingStarted>::call,
          &TListenerCallback<&CCatalogingListener::catalogingFinished>::call,
          &TListenerCallback<&CCatalogingListener::countingAssets>::call,
          &TListenerCallback<&CCatalogingListener::assetAdded>::call,
          &TListenerCallback<&CCatalogingListener::assetUpdated>::call,
          &TListenerCallback<&CCatalogingListener::assetIgnored>::call,
          &TListenerCallback<&CCatalogingListener::assetFailed>::call,
          &TListenerCallback<&CCatalogingListener::assetWarned>::call};
}

// CUpdateSourceCataloging<T>: the channel of ICatalogingListener of an owner
// class T. Each operation fires its event on every listener with a reference to
// a 64-bit value holding the owner's address as source identifier.
template <class T>
class CUpdateSourceCataloging : public CUpdateSource {
 public:
  CUpdateSourceCataloging() : CUpdateSource(IID_ICatalogingListener) {}

  void notifyCatalogingStarted(T* owner, const _GUID& run, tCatalogingPurpose purpose) {
    fire(&ICatalogingListener::catalogingStarted, sourceOf(owner), run, purpose);
  }
  void notifyCatalogingFinished(T* owner, const _GUID& run, int32 cancelled) {
    fire(&ICatalogingListener::catalogingFinished, sourceOf(owner), run, cancelled);
  }
  void notifyCountingAssets(T* owner, const _GUID& run, unsigned total) {
    fire(&ICatalogingListener::countingAssets, sourceOf(owner), run, total);
  }
  void notifyAssetAdded(T* owner, const _GUID& run, unsigned count, const CXString& name, int32 recordID) {
    fire(&ICatalogingListener::assetAdded, sourceOf(owner), run, count, name, recordID);
  }
  void notifyAssetUpdated(T* owner, const _GUID& run, unsigned count, const CXString& name, int32 recordID) {
    fire(&ICatalogingListener::assetUpdated, sourceOf(owner), run, count, name, recordID);
  }
  void notifyAssetIgnored(T* owner, const _GUID& run, unsigned count, const CXString& name, const CXString& reason) {
    fire(&ICatalogingListener::assetIgnored, sourceOf(owner), run, count, name, reason);
  }
  void notifyAssetFailed(T* owner, const _GUID& run, unsigned count, const CXString& name, const CXString& error) {
    fire(&ICatalogingListener::assetFailed, sourceOf(owner), run, count, name, error);
  }
  void notifyAssetWarned(T* owner, const _GUID& run, unsigned count, const CXString& name, const CXString& problems) {
    fire(&ICatalogingListener::assetWarned, sourceOf(owner), run, count, name, problems);
  }
};

#endif  // CATALOGING_LISTENER_H
