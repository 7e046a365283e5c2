// A listener of the collection, closing and cataloging events of
// collections, that logs what it hears into a log that several listeners
// share, so that a test sees the order of delivery.

#ifndef VELMORA_CLASSES_TESTS_LOGGING_COLLECTION_LISTENER_H
#define VELMORA_CLASSES_TESTS_LOGGING_COLLECTION_LISTENER_H

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CXString.h"
#include "intf_ICatalogingListener.h"
#include "intf_IClosingListener.h"
#include "intf_ICollectionListener.h"

// Logs "<name> <event> <argument>" for the collection, closing and
// cataloging events it hears, answers `result`, then runs `onEvent`.
class LoggingCollectionListener : public ICollectionListener, public IClosingListener, public ICatalogingListener {
 public:
  LoggingCollectionListener(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_ICollectionListener) *out = static_cast<ICollectionListener*>(this);
    if (iid == IID_IClosingListener) *out = static_cast<IClosingListener*>(this);
    if (iid == IID_ICatalogingListener) *out = static_cast<ICatalogingListener*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode collectionItemAdded(long long, int32, int32 recordID, int32) override {
    return logged("added " + std::to_string(recordID));
  }
  tResultCode collectionItemUpdated(long long, int32, int32 recordID, int32, int32, int32,
                                    const CStdSet<_GUID>&) override {
    return logged("updated " + std::to_string(recordID));
  }
  tResultCode collectionItemDeleted(long long, int32, int32 recordID, int32) override {
    return logged("deleted " + std::to_string(recordID));
  }
  tResultCode collectionContentChanged(long long, int32, int32 count) override {
    return logged("content " + std::to_string(count));
  }
  tResultCode collectionSortingChanged(long long, int32, int32, int32, const CStdVector<tSortFieldDescriptor>&) override {
    return logged("sorting");
  }
  tResultCode collectionCatalogAdded(long long, int32 catalog) override {
    return logged("catalog added " + std::to_string(catalog));
  }
  tResultCode collectionCatalogRemoved(long long, int32 catalog) override {
    return logged("catalog removed " + std::to_string(catalog));
  }
  tResultCode hasClosed(long long, int32 catalog) override { return logged("closed " + std::to_string(catalog)); }
  tResultCode catalogingStarted(const long long&, const _GUID&, tCatalogingPurpose purpose) override {
    return logged("started " + std::to_string(purpose));
  }
  tResultCode catalogingFinished(const long long&, const _GUID&, int32 cancelled) override {
    return logged("finished " + std::to_string(cancelled));
  }
  tResultCode countingAssets(const long long&, const _GUID&, unsigned total) override {
    return logged("counting " + std::to_string(total));
  }
  tResultCode assetAdded(const long long&, const _GUID&, unsigned, const CXString&, int32 recordID) override {
    return logged("asset added " + std::to_string(recordID));
  }
  tResultCode assetUpdated(const long long&, const _GUID&, unsigned, const CXString&, int32 recordID) override {
    return logged("asset updated " + std::to_string(recordID));
  }
  tResultCode assetIgnored(const long long&, const _GUID&, unsigned count, const CXString&, const CXString&) override {
    return logged("asset ignored " + std::to_string(count));
  }
  tResultCode assetFailed(const long long&, const _GUID&, unsigned count, const CXString&, const CXString&) override {
    return logged("asset failed " + std::to_string(count));
  }
  tResultCode assetWarned(const long long&, const _GUID&, unsigned count, const CXString&, const CXString&) override {
    return logged("asset warned " + std::to_string(count));
  }

  // The listener as the interface `iid`, as channels hold it.
  IUnknown* as(const _GUID& iid) {
    if (iid == IID_IClosingListener) return static_cast<IClosingListener*>(this);
    if (iid == IID_ICatalogingListener) return static_cast<ICatalogingListener*>(this);
    return static_cast<ICollectionListener*>(this);
  }

  tResultCode result = kcomSuccess;
  std::function<void()> onEvent;

 private:
  tResultCode logged(const std::string& event) {
    m_log->push_back(m_name + " " + event);
    if (onEvent) onEvent();
    return result;
  }

  std::atomic<u32> m_count{1};
  const std::string m_name;
  std::vector<std::string>* const m_log;
};

#endif  // VELMORA_CLASSES_TESTS_LOGGING_COLLECTION_LISTENER_H
