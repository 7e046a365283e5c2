// The cataloging listener family (CatalogingListener.h).

#include "CatalogingListener.h"

int CCatalogingListener::catalogingStarted(const long long&, const _GUID&, tCatalogingPurpose) { return 1; }

int CCatalogingListener::catalogingFinished(const long long&, const _GUID&, int32) { return 1; }

int CCatalogingListener::countingAssets(const long long&, const _GUID&, unsigned) { return 1; }

int CCatalogingListener::assetAdded(const long long&, const _GUID&, unsigned, const CXString&, int32) { return 1; }

int CCatalogingListener::assetUpdated(const long long&, const _GUID&, unsigned, const CXString&, int32) { return 1; }

int CCatalogingListener::assetIgnored(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) { return 1; }

int CCatalogingListener::assetFailed(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) {
  return 1;
}

int CCatalogingListener::assetWarned(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) {
  return 1;
}

CCatalogingListenerAdapter::CCatalogingListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_ICatalogingListener, ownerHeap) {}

int CCatalogingListenerAdapter::catalogingStarted(const long long& source, const _GUID& run,
                                                  tCatalogingPurpose purpose) {
  return deliver(&tCatalogingListenerCallbacks::catalogingStarted, source, run, purpose);
}

int CCatalogingListenerAdapter::catalogingFinished(const long long& source, const _GUID& run, int32 cancelled) {
  return deliver(&tCatalogingListenerCallbacks::catalogingFinished, source, run, cancelled);
}

int CCatalogingListenerAdapter::countingAssets(const long long& source, const _GUID& run, unsigned total) {
  return deliver(&tCatalogingListenerCallbacks::countingAssets, source, run, total);
}

int CCatalogingListenerAdapter::assetAdded(const long long& source, const _GUID& run, unsigned count,
                                           const CXString& name, int32 recordID) {
  return deliver(&tCatalogingListenerCallbacks::assetAdded, source, run, count, name, recordID);
}

int CCatalogingListenerAdapter::assetUpdated(const long long& source, const _GUID& run, unsigned count,
                                             const CXString& name, int32 recordID) {
  return deliver(&tCatalogingListenerCallbacks::assetUpdated, source, run, count, name, recordID);
}

int CCatalogingListenerAdapter::assetIgnored(const long long& source, const _GUID& run, unsigned count,
                                             const CXString& name, const CXString& reason) {
  return deliver(&tCatalogingListenerCallbacks::assetIgnored, source, run, count, name, reason);
}

int CCatalogingListenerAdapter::assetFailed(const long long& source, const _GUID& run, unsigned count,
                                            const CXString& name, const CXString& error) {
  return deliver(&tCatalogingListenerCallbacks::assetFailed, source, run, count, name, error);
}

int CCatalogingListenerAdapter::assetWarned(const long long& source, const _GUID& run, unsigned count,
                                            const CXString& name, const CXString& problems) {
  return deliver(&tCatalogingListenerCallbacks::assetWarned, source, run, count, name, problems);
}

ORVAN_BEGIN_INTERFACE_MAP(CCatalogingListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CCatalogingListenerAdapter, IID_ICatalogingListener, ICatalogingListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CCatalogingListenerAdapter, ICatalogingListener)

tResultCode CCatalogingListenerAdapter::XICatalogingListener::catalogingStarted(const long long& source,
                                                                                const _GUID& run,
                                                                                tCatalogingPurpose purpose) {
  ORVAN_METHOD_PROLOGUE(CCatalogingListenerAdapter, ICatalogingListener);
  return comResultOf(pThis->catalogingStarted(source, run, purpose));
}

tResultCode CCatalogingListenerAdapter::XICatalogingListener::catalogingFinished(const long long& source,
                                                                                 const _GUID& run, int32 cancelled) {
  ORVAN_METHOD_PROLOGUE(CCatalogingListenerAdapter, ICatalogingListener);
  return comResultOf(pThis->catalogingFinished(source, run, cancelled));
}

tResultCode CCatalogingListenerAdapter::XICatalogingListener::countingAssets(const long long& source, const _GUID& run,
                                                                             unsigned total) {
  ORVAN_METHOD_PROLOGUE(CCatalogingListenerAdapter, ICatalogingListener);
  return comResultOf(pThis->countingAssets(source, run, total));
}

tResultCode CCatalogingListenerAdapter::XICatalogingListener::assetAdded(const long long& source, const _GUID& run,
                                                                         unsigned count, const CXString& name,
                                                                         int32 recordID) {
  ORVAN_METHOD_PROLOGUE(CCatalogingListenerAdapter, ICatalogingListener);
  return comResultOf(pThis->assetAdded(source, run, count, name, recordID));
}

tResultCode CCatalogingListenerAdapter::XICatalogingListener::assetUpdated(const long long& source, const _GUID& run,
                                                                           unsigned count, const CXString& name,
                                                                           int32 recordID) {
  ORVAN_METHOD_PROLOGUE(CCatalogingListenerAdapter, ICatalogingListener);
  return comResultOf(pThis->assetUpdated(source, run, count, name, recordID));
}

tResultCode CCatalogingListenerAdapter::XICatalogingListener::assetIgnored(const long long& source, const _GUID& run,
                                                                           unsigned count, const CXString& name, const CXString& reason) {
  ORVAN_METHOD_PROLOGUE(CCatalogingListenerAdapter, ICatalogingListener);
  return comResultOf(pThis->assetIgnored(source, run, count, name, reason));
}

tResultCode CCatalogingListenerAdapter::XICatalogingListener::assetFailed(const long long& source, const _GUID& run,
                                                                          unsigned count, const CXString& name,
                                                                          const CXString& error) {
  ORVAN_METHOD_PROLOGUE(CCatalogingListenerAdapter, ICatalogingListener);
  return comResultOf(pThis->assetFailed(source, run, count, name, error));
}

tResultCode CCatalogingListenerAdapter::XICatalogingListener::assetWarned(const long long& source, const _GUID& run,
                                                                          unsigned count, const CXString& name,
                                                                          const CXString& problems) {
  ORVAN_METHOD_PROLOGUE(CCatalogingListenerAdapter, ICatalogingListener);
  return comResultOf(pThis->assetWarned(source, run, count, name, problems));
}
