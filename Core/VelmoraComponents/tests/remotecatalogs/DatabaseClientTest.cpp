// The catalog's client proxy over loopback TCP, opened through the root
// proxy from a scripted root (RootProxyTestSupport.h): cached answers,
// table proxies, the server's notices, the local listeners, closing and
// the catalog reference pack.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CXString.h"
#include "IPersistence.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "remotecatalogs/DatabaseClient.h"
#include "remotecatalogs/RecordingCatalogListener.h"
#include "serverroot/RootProxyTestSupport.h"

namespace {

// Each test gets an open catalog proxy on one side and the scripted catalog that answers it on the
// other, so it can compare what the proxy returns with the number of requests that reached the
// server. Notices take one of two routes: the scripted server sends them over the connection,
// where their effect has to be waited for, or a test hands them straight to the proxy's message
// sink and reads the result at once. The recording listeners show what the proxy passed on. The
// base SetUp must run before the catalog is opened, and the proxy is released before the base
// TearDown.
class DatabaseClientTest : public RootProxyTest {
 protected:
  void SetUp() override {
    // The root is given its catalog before the base SetUp runs. Id 0, the name and the location
    // are the values the tests later expect back through the proxy.
    root.catalogs = {{0, "Photos", "/srv/c/Photos.vkf", true, false, {}}};
    RootProxyTest::SetUp();
    ASSERT_EQ(0, proxy->openCatalog(0, &catalog));
    ASSERT_TRUE(catalog);
    // Borrowed from root.opened, whose last entry is the catalog just opened. The assertions above
    // come first because back() on an empty container is undefined.
    server = root.opened.back().get();
  }
  void TearDown() override {
    catalog = nullptr;
    RootProxyTest::TearDown();
  }

  // Uses EXPECT because gtest's fatal assertions only compile in functions returning void, so a
  // failed query is reported but does not stop the calling test.
  CInterfacePtr<IUpdateSource> updateSource() {
    CInterfacePtr<IUpdateSource> source;
    EXPECT_EQ(0, catalog->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    return source;
  }
  // Calls the proxy's sink directly on the test's own thread, bypassing the connection, so the
  // caller can check the result code the proxy gives for a notice.
  tResultCode notice(unsigned code, IPack* data) {
    CInterfacePtr<IMessageSink> sink;
    EXPECT_EQ(0, catalog->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    return sink->handleMessage(nullptr, code, data, nullptr, nullptr, nullptr);
  }

  // Outlive the proxy, which the transport may hold until it shuts down.
  tRecordingCatalogListener listener;
  tRecordingCatalogListener later;
  CInterfacePtr<IDatabaseClient> catalog;
  tScriptedCatalog* server = nullptr;
};

TEST_F(DatabaseClientTest, CachedAnswersAskTheServerOnce) {
  // The second round has to be served from the cache. Each output starts at a value other than the
  // expected one, so a getter that succeeds without writing its result still fails the test.
  for (int round = 0; round < 2; ++round) {
    CXString name, location;
    int accessible = 0, readOnly = 1, damaged = 1, id = -1;
    EXPECT_EQ(0, catalog->getName(&name));
    EXPECT_EQ("Photos", utf8Of(name));
    EXPECT_EQ(0, catalog->getLocationString(&location));
    EXPECT_EQ("/srv/c/Photos.vkf", utf8Of(location));
    EXPECT_EQ(0, catalog->isAccessible(&accessible));
    EXPECT_EQ(1, accessible);
    EXPECT_EQ(0, catalog->isReadOnly(&readOnly));
    EXPECT_EQ(0, readOnly);
    EXPECT_EQ(0, catalog->isDamaged(&damaged));
    EXPECT_EQ(0, damaged);
    EXPECT_EQ(0, catalog->getID(&id));
    EXPECT_EQ(0, id);
  }
  // Two rounds of calls must leave one request per code, not two.
  for (const unsigned code : {"GTNM"_4cc, "GLOC"_4cc, "Acce"_4cc, "RDOL"_4cc, "DMGD"_4cc}) {
    EXPECT_EQ(1u, server->count(code)) << code;
  }
}

TEST_F(DatabaseClientTest, OneTableProxyPerNameAlsoFromTwoThreadsAndAnInvalidOneIsReplaced) {
  CInterfacePtr<ITableClient> first, second;
  std::thread other([&] { EXPECT_EQ(0, catalog->getTable(CXString("AssetRecords"), &second)); });
  EXPECT_EQ(0, catalog->getTable(CXString("AssetRecords"), &first));
  // Joined before the first fatal assertion: returning from the test with the thread still
  // joinable would terminate the process, and second is written by that thread.
  other.join();
  ASSERT_TRUE(first);
  EXPECT_EQ(static_cast<ITableClient*>(first), static_cast<ITableClient*>(second));
  CInterfacePtr<ITableClient> again;
  EXPECT_EQ(0, catalog->getTable(CXString("AssetRecords"), &again));
  EXPECT_EQ(static_cast<ITableClient*>(first), static_cast<ITableClient*>(again));
  int exists = 0;
  // The proxy already holds this table, so the answer is 1 without an hTbl request.
  EXPECT_EQ(0, catalog->hasTable(CXString("AssetRecords"), &exists));
  EXPECT_EQ(1, exists);
  EXPECT_EQ(0u, server->count("hTbl"_4cc));

  // The table's server went: the next call makes a new proxy.
  CInterfacePtr<IMessageSink> tableSink;
  ASSERT_EQ(0, first->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&tableSink)));
  // Only the table's sink is told, so the catalog proxy stays open and can hand out a replacement.
  tableSink->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
  CInterfacePtr<ITableClient> replaced;
  EXPECT_EQ(0, catalog->getTable(CXString("AssetRecords"), &replaced));
  // first still holds the old proxy, so its address cannot be reused and differing pointers do
  // prove a new object.
  EXPECT_NE(static_cast<ITableClient*>(first), static_cast<ITableClient*>(replaced));
  int valid = 0;
  EXPECT_EQ(0, replaced->isValid(&valid));
  EXPECT_EQ(1, valid);

  CInterfacePtr<IStringListTable> list, sameList;
  EXPECT_EQ(0, catalog->getStringListTable(CXString("Labels"), &list));
  EXPECT_EQ(0, catalog->getStringListTable(CXString("Labels"), &sameList));
  EXPECT_EQ(static_cast<IStringListTable*>(list), static_cast<IStringListTable*>(sameList));
  EXPECT_EQ(1u, server->count("GTST"_4cc));
}

TEST_F(DatabaseClientTest, NoticesUpdateTheCachesAndReachTheListeners) {
  CInterfacePtr<IUpdateSource> source = updateSource();
  ASSERT_EQ(0, source->registerUpdateInterface(IID_ICatalogPropertiesListener, listener.properties()));
  EXPECT_EQ(1u, server->count(kgdbListRegister));
  int damaged = 1;
  ASSERT_EQ(0, catalog->isDamaged(&damaged));
  ASSERT_EQ(0, damaged);
  // Asked once before the notice, so that waiting for the notice's effect
  // below never asks the server for what the proxy does not hold yet.
  int accessible = 0;
  ASSERT_EQ(0, catalog->isAccessible(&accessible));
  ASSERT_EQ(1, accessible);
  ASSERT_EQ(1u, server->count("Acce"_4cc));

  // The result 1 is the number of targets reached: this proxy, registered by the listener above.
  ASSERT_EQ(1, server->listeners.sendToAllTargets("CHNM"_4cc, packOfTexts({{"DBNM"_4cc, "Renamed"}})));
  ASSERT_EQ(1, server->listeners.sendToAllTargets("DMGD"_4cc, nullptr));
  tPackRef inaccessible;
  ASSERT_EQ(0, createRecPackInstance(&inaccessible));
  inaccessible->putBool("Acce"_4cc, 0);
  ASSERT_EQ(1, server->listeners.sendToAllTargets("Acce"_4cc, inaccessible));
  // The notices arrive asynchronously. Three are sent but two entries are awaited, because the
  // accessibility change is observed through the cache further down.
  ASSERT_TRUE(eventually([&] { return listener.heard().size() == 2; }));
  EXPECT_EQ((std::vector<std::string>{"name Renamed", "damaged"}), listener.heard());
  EXPECT_TRUE(eventually([&] { return catalog->isAccessible(&accessible) == 0 && accessible == 0; }));

  CXString name;
  EXPECT_EQ(0, catalog->getName(&name));
  EXPECT_EQ("Renamed", utf8Of(name));
  EXPECT_EQ(0, catalog->isDamaged(&damaged));
  EXPECT_EQ(0, damaged) << "the damage notice leaves the cached state";
  // The name was never requested before the notice, so the notice alone filled the cache.
  EXPECT_EQ(0u, server->count("GTNM"_4cc));
  EXPECT_EQ(1u, server->count("Acce"_4cc)) << "the notice updates the cache without asking";
  // A notice code the proxy does not know is an error, number 42, and not silently ignored.
  EXPECT_NE(0, notice("Zzzz"_4cc, nullptr));
  EXPECT_EQ(42u, takeErrorDetails().number);

  // The last listener leaving ends the registration.
  EXPECT_EQ(0, source->unregisterUpdateInterface(IID_ICatalogPropertiesListener, listener.properties()));
  EXPECT_TRUE(eventually([&] { return server->count(kgdbListUnregister) == 1; }));
}

TEST_F(DatabaseClientTest, TheFirstPropertiesListenerOnADamagedCatalogIsToldAtOnce) {
  // Set before anything has asked for the state, and no notice is sent, so the listener can only
  // learn of the damage through the registration itself.
  server->damaged = true;
  ASSERT_EQ(0, updateSource()->registerUpdateInterface(IID_ICatalogPropertiesListener, listener.properties()));
  EXPECT_EQ((std::vector<std::string>{"damaged"}), listener.heard());
}

TEST_F(DatabaseClientTest, AClosedProxyRefusesListenersAnswersInaccessibleAndEveryNoticeWith17) {
  CInterfacePtr<IUpdateSource> source = updateSource();
  ASSERT_EQ(0, source->registerUpdateInterface(IID_IClosingListener, listener.closing()));
  CInterfacePtr<ITableClient> table;
  ASSERT_EQ(0, catalog->getTable(CXString("AssetRecords"), &table));

  EXPECT_EQ(0, catalog->close());
  EXPECT_EQ((std::vector<std::string>{"closed"}), listener.heard());
  int valid = 1;
  EXPECT_EQ(0, table->isValid(&valid));
  EXPECT_EQ(0, valid) << "the table proxies close with their catalog";
  EXPECT_NE(0, source->registerUpdateInterface(IID_ICatalogPropertiesListener, listener.properties()));
  EXPECT_EQ(51u, takeErrorDetails().number);
  int accessible = 1;
  // Still succeeds after closing, but reports 0. The state was never asked for earlier and the
  // request count stays 0, so the answer comes from the proxy being closed.
  EXPECT_EQ(0, catalog->isAccessible(&accessible));
  EXPECT_EQ(0, accessible);
  EXPECT_EQ(0u, server->count("Acce"_4cc));
  EXPECT_EQ(kmsgFinished, notice("CHNM"_4cc, packOfTexts({{"DBNM"_4cc, "Late"}})));
  // Even the loss of the peer is answered with kmsgFinished here, whereas on a proxy still open
  // the first such notice returns 0.
  EXPECT_EQ(kmsgFinished, notice(kmsgPeerGone, nullptr));
  EXPECT_EQ(1u, listener.heard().size()) << "closing is told once";
}

TEST_F(DatabaseClientTest, TheServerGoingClosesTheProxyForItsListenersOnce) {
  ASSERT_EQ(0, updateSource()->registerUpdateInterface(IID_IClosingListener, listener.closing()));
  EXPECT_EQ(0, notice(kmsgPeerGone, nullptr));
  EXPECT_EQ(kmsgFinished, notice(kmsgPeerGone, nullptr));
  EXPECT_EQ((std::vector<std::string>{"closed"}), listener.heard());
  // Not closed by the client: a listener is still taken.
  EXPECT_EQ(0, updateSource()->registerUpdateInterface(IID_IClosingListener, later.closing()));
}

TEST_F(DatabaseClientTest, TheReferencePackNamesTheCatalogByItsLocation) {
  CInterfacePtr<IPersistence> persistence;
  ASSERT_EQ(0, catalog->QueryInterface(IID_IPersistence, reinterpret_cast<void**>(&persistence)));
  tPackRef saved;
  ASSERT_EQ(0, persistence->saveToPack(&saved));
  CXString location;
  EXPECT_EQ(0, saved->getString("LocS"_4cc, &location));
  EXPECT_EQ("/srv/c/Photos.vkf", utf8Of(location));

  // A match needs both the class id and the location. The first two locations differ from the
  // catalog's only in their leading slashes and still match; the last has the exact location but
  // no class id and does not.
  const struct {
    const char* location;
    bool withClass;
    int mine;
  } packs[] = {{"//srv/c/Photos.vkf", true, 1}, {"srv/c/Photos.vkf", true, 1}, {"/srv/c/Other.vkf", true, 0},
               {"/srv/c/Photos.vkf", false, 0}};
  for (const auto& each : packs) {
    tPackRef pack = packOfTexts({{"LocS"_4cc, each.location}});
    if (each.withClass) pack->putGUID("ClID"_4cc, CDatabaseClient::guid);
    // Starts at -1 so that an unwritten answer is not mistaken for 0. A foreign pack is a
    // successful call answering 0, not an error.
    int mine = -1;
    EXPECT_EQ(0, persistence->isMyPack(pack, &mine)) << each.location;
    EXPECT_EQ(each.mine, mine) << each.location;
  }
  // The proxy refuses to load even the pack it has just saved, with error 43.
  EXPECT_NE(0, persistence->loadFromPack(saved));
  EXPECT_EQ(43u, takeErrorDetails().number);
}

}  // namespace
