// Fifty proxies of one collection server over a real catalog at once
// (LoopbackTarget.h carries each one's requests and the server's pushes
// on the calling threads): forty-eight read the collection while two take
// their own records out of it and put them back. At the end every proxy's
// count is the server's and every proxy heard every removal and every
// addition.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CStdArray.h"
#include "CStdVector.h"
#include "ICollectionClient.h"
#include "IMessageSink.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "LoopbackTarget.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "remotecatalogs/CollectionChangeCounter.h"
#include "remotecatalogs/CollectionClient.h"
#include "remotecatalogs/CollectionPacks.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerProcessTestSupport.h"

namespace {

// Builds one collection server over a catalog of 200 records and gives each of fifty threads its
// own proxy to it. Listeners are registered before the threads start, so each counter can be held
// to the exact number of changes. Proxies 0 to 47 read, 48 and 49 write; the writers cycle through
// the first twenty ids while the readers probe the last forty-eight, so a probed record is never
// one that is out. After the join the server is asked directly, and the objects are released from
// the proxies down to the catalog.
constexpr int kRecords = 200;
constexpr int kReaders = 48;
constexpr int kWriters = 2;
constexpr int kOwnRecords = 10;
constexpr int kRounds = 20;

class CollectionLoadTest : public ServerProcessTest {
 protected:
  void SetUp() override {
    ServerProcessTest::SetUp();
    // Collections are handed out to users with a context, so the fake user has one before
    // collectionOf opens its session.
    user.context = &context;
    user.loggedIn = 1;
  }

  // The collection server of every record of `database`, as 'NCOL' hands
  // it out in the user's session.
  CInterfacePtr<IMessageSink> collectionOf(IDatabase* database) {
    auto* const server = new CDatabaseServer;
    EXPECT_EQ(kcomSuccess, server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&catalog)));
    // Gives up the creation reference now that `catalog` holds the server; the raw pointer is good
    // below only because of that.
    server->Release();
    // The same 7 is given to each CCollectionClient::newObject in the test.
    EXPECT_EQ(1, server->setID(7));
    EXPECT_EQ(1, server->setSingleObject(database)) << takeError();
    CInterfacePtr<IQuery> query;
    CInterfacePtr<IObjectPack> form;
    CInterfacePtr<IPack> queryPack, request;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    query->setTable(CXString(kgdbRecordTable));
    query->setSpecial(kQueryFindAll);
    EXPECT_TRUE(interfaceOf(query, IID_IObjectPack, &form));
    EXPECT_EQ(kcomSuccess, form->getPack(&queryPack));
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
    request->putBool("CFAL"_4cc, 0);
    request->putPack("MURY"_4cc, queryPack);
    // Has to be in scope while the message below is handled, since the server looks for the user
    // in the session.
    const SessionScope session(&user);
    CInterfacePtr<IUnknown> made;
    CInterfacePtr<IMessageSink> collection;
    EXPECT_EQ(kcomSuccess, catalog->handleMessage(nullptr, "NCOL"_4cc, request, nullptr, nullptr, &made))
        << takeError();
    // A failure leaves this null; the test asserts on the returned pointer, as a gtest ASSERT
    // cannot be used in a function that returns a value.
    interfaceOf(made, IID_IMessageSink, &collection);
    return collection;
  }

  FakeUserContext context{"U:load"};
  FakeUserInfo user;
  CInterfacePtr<IMessageSink> catalog;
};

TEST_F(CollectionLoadTest, FiftyProxiesReadWhileTwoChangeTheCollectionAndAllEndWithTheServersCount) {
  inServerProcess([&] {
    IDatabase* const database = newCatalog("Load.vkf");
    ASSERT_TRUE(database);
    std::vector<int> ids;
    {
      CInterfacePtr<ITable> records;
      ASSERT_EQ(kcomSuccess, database->getTable(CXString(kgdbRecordTable), &records));
      for (int i = 0; i < kRecords; ++i) ids.push_back(addAsset(records, "Asset " + std::to_string(i)));
    }
    CInterfacePtr<IMessageSink> collection = collectionOf(database);
    ASSERT_TRUE(collection);

    constexpr int kProxies = kReaders + kWriters;
    std::vector<CInterfacePtr<ICollectionClient>> proxies(kProxies);
    // Sized once and never grown: the atomics make a counter immovable, and each proxy is given
    // the address of its element.
    std::vector<CollectionChangeCounter> heard(kProxies);
    for (int i = 0; i < kProxies; ++i) {
      ASSERT_EQ(1, CCollectionClient::newObject(7, LoopbackTarget::to(collection), &proxies[i])) << takeError();
      CInterfacePtr<IUpdateSource> updates;
      ASSERT_TRUE(interfaceOf(proxies[i], IID_IUpdateSource, &updates));
      ASSERT_EQ(kcomSuccess, updates->registerUpdateInterface(IID_ICollectionListener, &heard[i]));
    }

    // Starts at the full number of writers, before a reader exists, so that no reader sees zero
    // until both writers are through.
    std::atomic<int> writing{kWriters};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
      threads.emplace_back([&, w] {
        ICollectionClient* const proxy = proxies[kReaders + w];
        for (int round = 0; round < kRounds; ++round) {
          for (int own = 0; own < kOwnRecords; ++own) {
            CStdArray<int> taken;
            unsigned removed = 0;
            int position = 0, valid = 0;
            // Writer 0 owns ids[0] to ids[9] and writer 1 ids[10] to ids[19]; with own at 3,
            // writer 1 takes ids[13]. Shared ids would let one writer remove what the other had
            // already taken out.
            const int id = ids[w * kOwnRecords + own];
            if (!taken.initialize(1)) ++failures;
            taken.elements[0] = id;
            // The record is put back before the next is taken, so each writer has at most one out
            // at a time. A failed removal skips the addition and counts as one failure.
            if (proxy->removeRecordsByID(taken, &removed) != kcomSuccess || removed != 1 ||
                proxy->addRecordByID(id, &position, &valid) != kcomSuccess || !valid) {
              ++failures;
            }
          }
        }
        --writing;
      });
    }
    for (int r = 0; r < kReaders; ++r) {
      threads.emplace_back([&, r] {
        ICollectionClient* const proxy = proxies[r];
        while (writing > 0) {
          CStdVector<int> window;
          unsigned count = 0;
          int has = 0;
          // Two writers with one record out each leave at least 200 - 2 = 198. Reader 0 probes
          // ids[199] and reader 47 ids[152], which no writer touches.
          if (proxy->getRecordIDs(0, 50, &window) != kcomSuccess || proxy->countRecords(&count) != kcomSuccess ||
              count < unsigned(kRecords - kWriters) || proxy->hasRecord(ids[kRecords - 1 - r], &has) != kcomSuccess ||
              !has) {
            ++failures;
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load()) << takeError();

    CInterfacePtr<IPack> reply;
    CInterfacePtr<IUnknown> none;
    // Goes to the server itself and not through a proxy, so the proxies' counts are compared with
    // a number none of them supplied.
    ASSERT_EQ(kcomSuccess, collection->handleMessage(nullptr, kgdbCltnCount, nullptr, nullptr, &reply, &none));
    int serverCount = -1;
    ASSERT_EQ(kcomSuccess, reply->getLong(kgdbCltnNewCountKey, &serverCount));
    EXPECT_EQ(kRecords, serverCount);
    // 2 writers x 10 records x 20 rounds = 400 removals and as many additions, the writers' own
    // proxies included.
    const int changes = kWriters * kOwnRecords * kRounds;
    for (int i = 0; i < kProxies; ++i) {
      unsigned count = 0;
      EXPECT_EQ(kcomSuccess, proxies[i]->countRecords(&count));
      EXPECT_EQ(unsigned(serverCount), count) << "proxy " << i;
      EXPECT_EQ(changes, heard[i].added.load()) << "proxy " << i;
      EXPECT_EQ(changes, heard[i].deleted.load()) << "proxy " << i;
      CInterfacePtr<IUpdateSource> updates;
      if (interfaceOf(proxies[i], IID_IUpdateSource, &updates)) {
        // `heard` is declared after `proxies` and so is destroyed first; no proxy may still point
        // into it then.
        updates->unregisterUpdateInterface(IID_ICollectionListener, &heard[i]);
      }
      EXPECT_EQ(kcomSuccess, proxies[i]->close());
    }
    proxies.clear();
    collection = nullptr;
    CInterfacePtr<IPack> close;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&close));
    close->putLong(kgdbCloseDelayKey, 0);
    catalog->handleMessage(nullptr, kgdbCloseCatalog, close, nullptr, nullptr, nullptr);
    // A member of the fixture, dropped here so that the server goes inside this block and not with
    // the fixture.
    catalog = nullptr;
  });
}

}  // namespace
