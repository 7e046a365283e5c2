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
#include "session/ComponentResult.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LoggingCollectionListener.h"
#include "TestErrors.h"
#include "intf_ICatalogingListener.h"
#include "intf_IClosingListener.h"
#include "intf_ICollectionListener.h"

namespace {

// The error number that takeError() gives after a read on a collection that has been reset.
constexpr unsigned kMissingMember = 54;

// The one run that every cataloging case uses. A purpose is stored under this ID, so the start
// must carry the same value to find it.
const _GUID kRun = {0x5E1A0C20, 0x1B2C, 0x4D3E, {0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};

typedef LoggingCollectionListener LoggingListener;

// A collection of a new local catalog with listeners registered on its
// instance channels and on the class-wide ones.
struct ListenedCollection {
  // All three listeners write to one log, so a case can compare the order of delivery across the
  // instance and the class-wide channels. On each channel `first` is registered before `second`,
  // and the expected logs rely on that order.
  ListenedCollection() : scope(3), first("first", &log), second("second", &log), everywhere("class", &log) {
    collection = scope.newCollection();
    for (const _GUID* iid : {&IID_ICollectionListener, &IID_IClosingListener, &IID_ICatalogingListener}) {
      EXPECT_EQ(1, collection->registerUpdateInterface(*iid, first.as(*iid)));
      EXPECT_EQ(1, collection->registerUpdateInterface(*iid, second.as(*iid)));
      EXPECT_EQ(1, CItemCollection::registerStaticUpdateInterface(*iid, everywhere.as(*iid)));
    }
  }
  // The class-wide registrations belong to the class and not to this collection, so they are
  // withdrawn here, while `everywhere` still exists.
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
  // Declared last and therefore released first, while the listeners registered on it and the scope
  // of its catalog are still alive.
  CInterfacePtr<CItemCollection> collection;
};

}  // namespace

// Feeds one collection event and two cataloging events. The log shows that each event runs through
// first, second and class before the next one starts.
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

// The failing listener still logs the event, the second instance listener is skipped, and the
// class-wide one is reached all the same. The event itself returns 1. The second event starts at
// `first` again, so a failure does not end its registration.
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
    // A log of its own, so that anything the stranger hears cannot mix with the other listeners'
    // entries.
    std::vector<std::string> log;
    LoggingListener stranger("stranger", &log);
    EXPECT_EQ(1, listened.collection->registerUpdateInterface(IID_IUnknown, static_cast<ICollectionListener*>(&stranger)));
    listened.collection->collectionItemDeleted(0, 1, 2, 0);
    // Catalogs added or removed are passed on to nobody: the expected log holds the deletion
    // alone, although three listeners are registered.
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
    // The stored 1 wins over the 0 that the start below brings, so the listeners hear "started 1".
    EXPECT_EQ(1, collection->addCatalogingProcessPurpose(kRun, 1));
    EXPECT_EQ(1, collection->catalogingStarted(0, kRun, 0));
    // Gives 0 because the start has already used up the stored purpose. The next start is
    // therefore heard with its own 3.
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
    // Reads from inside the closing notice: error 54 at that moment proves that the reset came
    // before the listeners were told. A read that still worked would push 0.
    listened.first.onEvent = [&] {
      CStdVector<int> ids;
      errors.push_back(collection->getItemIDs(0, 1, &ids) ? 0 : takeError());
    };
    EXPECT_EQ(1, collection->hasClosed(0, 1));
    EXPECT_EQ(std::vector<unsigned>{kMissingMember}, errors);
    // The class-wide listener has no entry here: closing is told on the instance's channel alone.
    const std::vector<std::string> heard = {"first closed 1", "second closed 1"};
    EXPECT_EQ(heard, listened.log);
    EXPECT_EQ(1, listened.scope.collectionClient->calls("close"));
  });
}
