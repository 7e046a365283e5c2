// The notifications of item collections (CItemCollection.h) over real local
// catalogs: delivery to the instance and class-wide channels, failing
// listeners, cataloging purposes, closing and the events passed on to
// nobody. The incoming events are fed to the collection directly, as its
// sources would. Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "CItemCollection.h"
#include "ChildProcess.h"
#include "ComponentResult.h"
#include "ItemCollectionTestSupport.h"
#include "TestErrors.h"
#include "intf_ICatalogingListener.h"
#include "intf_IClosingListener.h"
#include "intf_ICollectionListener.h"

namespace {

constexpr unsigned kMissingMember = 54;

const _GUID kRun = {0x5E1A0C20, 0x1B2C, 0x4D3E, {0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};

// Logs "<name> <event> <argument>" for the collection, closing and
// cataloging events it hears, answers `result`, then runs `onEvent`.
class LoggingListener : public ICollectionListener, public IClosingListener, public ICatalogingListener {
 public:
  LoggingListener(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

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
  tResultCode assetIgnored(const long long&, const _GUID&, unsigned count, const CXString&) override {
    return logged("asset ignored " + std::to_string(count));
  }
  tResultCode assetFailed(const long long&, const _GUID&, unsigned count, const CXString&, const CXString&) override {
    return logged("asset failed " + std::to_string(count));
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

// A collection of a new local catalog with listeners registered on its
// instance channels and on the class-wide ones.
struct ListenedCollection {
  ListenedCollection() : scope(3), first("first", &log), second("second", &log), everywhere("class", &log) {
    collection = scope.newCollection();
    for (const _GUID* iid : {&IID_ICollectionListener, &IID_IClosingListener, &IID_ICatalogingListener}) {
      EXPECT_EQ(1, collection->registerUpdateInterface(*iid, first.as(*iid)));
      EXPECT_EQ(1, collection->registerUpdateInterface(*iid, second.as(*iid)));
      EXPECT_EQ(1, CItemCollection::registerStaticUpdateInterface(*iid, everywhere.as(*iid)));
    }
  }
  ~ListenedCollection() {
    for (const _GUID* iid : {&IID_ICollectionListener, &IID_ICatalogingListener}) {
      CItemCollection::unregisterStaticUpdateInterface(*iid, everywhere.as(*iid));
    }
  }

  RecordsCatalogScope scope;
  std::vector<std::string> log;
  LoggingListener first;
  LoggingListener second;
  LoggingListener everywhere;
  CInterfacePtr<CItemCollection> collection;
};

}  // namespace

TEST(ItemCollectionNotifications, EventsReachTheInstanceThenTheClassWideListeners) {
  inChildProcess([] {
    ListenedCollection listened;
    CItemCollection* const collection = listened.collection;
    ASSERT_TRUE(collection);
    EXPECT_EQ(1, collection->collectionItemAdded(0, 1, 4, 0));
    EXPECT_EQ(1, collection->catalogingFinished(0, kRun, 0));
    EXPECT_EQ(1, collection->assetFailed(0, kRun, 2, CXString("a.tif"), CXString("broken")));
    const std::vector<std::string> heard = {"first added 4",       "second added 4",      "class added 4",
                                            "first finished 0",    "second finished 0",   "class finished 0",
                                            "first asset failed 2", "second asset failed 2", "class asset failed 2"};
    EXPECT_EQ(heard, listened.log);
  });
}

TEST(ItemCollectionNotifications, AFailingFirstListenerKeepsTheSecondFromTheEventOnly) {
  inChildProcess([] {
    ListenedCollection listened;
    ASSERT_TRUE(listened.collection);
    listened.first.result = kcomFailure;
    EXPECT_EQ(1, listened.collection->collectionContentChanged(0, 1, 3));
    EXPECT_EQ(1, listened.collection->collectionSortingChanged(0, 1, 0, 0, CStdVector<tSortFieldDescriptor>()));
    const std::vector<std::string> heard = {"first content 3", "class content 3", "first sorting", "class sorting"};
    EXPECT_EQ(heard, listened.log);
  });
}

TEST(ItemCollectionNotifications, AnUnpublishedInterfaceIsAcceptedAndHearsNothing) {
  inChildProcess([] {
    ListenedCollection listened;
    ASSERT_TRUE(listened.collection);
    std::vector<std::string> log;
    LoggingListener stranger("stranger", &log);
    EXPECT_EQ(1, listened.collection->registerUpdateInterface(IID_IUnknown, static_cast<ICollectionListener*>(&stranger)));
    listened.collection->collectionItemDeleted(0, 1, 2, 0);
    listened.collection->collectionCatalogAdded(0, 5);
    listened.collection->collectionCatalogRemoved(0, 5);
    EXPECT_TRUE(log.empty());
    const std::vector<std::string> heard = {"first deleted 2", "second deleted 2", "class deleted 2"};
    EXPECT_EQ(heard, listened.log);
  });
}

// A stored purpose tells what a run is for, once.
TEST(ItemCollectionNotifications, AStoredPurposeReplacesTheStartsOwnOnce) {
  inChildProcess([] {
    ListenedCollection listened;
    CItemCollection* const collection = listened.collection;
    ASSERT_TRUE(collection);
    EXPECT_EQ(1, collection->addCatalogingProcessPurpose(kRun, 1));
    EXPECT_EQ(1, collection->catalogingStarted(0, kRun, 0));
    EXPECT_EQ(0, collection->removeCatalogingProcessPurpose(kRun));
    EXPECT_EQ(1, collection->catalogingStarted(0, kRun, 3));
    const std::vector<std::string> heard = {"first started 1", "second started 1", "class started 1",
                                            "first started 3", "second started 3", "class started 3"};
    EXPECT_EQ(heard, listened.log);
  });
}

TEST(ItemCollectionNotifications, AClosedCollectionIsResetBeforeItsClosingListenersAreTold) {
  inChildProcess([] {
    ListenedCollection listened;
    CItemCollection* const collection = listened.collection;
    ASSERT_TRUE(collection);
    std::vector<unsigned> errors;
    listened.first.onEvent = [&] {
      CStdVector<int> ids;
      errors.push_back(collection->getItemIDs(0, 1, &ids) ? 0 : takeError());
    };
    EXPECT_EQ(1, collection->hasClosed(0, 1));
    EXPECT_EQ(std::vector<unsigned>{kMissingMember}, errors);
    const std::vector<std::string> heard = {"first closed 1", "second closed 1"};
    EXPECT_EQ(heard, listened.log);
    EXPECT_EQ(1, listened.scope.collectionClient->calls("close"));
  });
}
