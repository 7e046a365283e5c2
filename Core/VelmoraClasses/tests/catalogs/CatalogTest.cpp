// The catalog object (CCatalog.h) over real local catalogs, some wrapped in
// the catalog client double where a case needs an answer of its own or the
// order of the calls: identity, the catalog information, reset, the set of
// open catalogs, and the events passed on to the catalog's listeners. Each
// case runs in a child process with a started library.

#include "CCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CLayout.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "updProductInfo.h"

namespace {

// The error left behind when a catalog has nothing to hand out: a local catalog asked for its
// server, or a catalog asked for its name, a layout, its session or its reference after a reset.
constexpr unsigned kMissingMember = 54;

// Lists the open catalogs chosen by the two flags as bare pointers. The result holds no
// references, so it serves for comparing addresses; a caller that wants to use a member must hold
// that catalog itself.
std::set<CCatalog*> openCatalogs(int includeLocal, int includeRemote) {
  CStdPtrSet<CCatalog*> set;
  EXPECT_EQ(1, CCatalog::getAllOpenCatalogs(includeLocal, includeRemote, &set));
  std::set<CCatalog*> members;
  CStdPtrSet<CCatalog*>::CIterator it;
  set.iterator(&it);
  CCatalog* catalog = nullptr;
  while (it.next(&catalog)) {
    members.insert(catalog);
    // The iterator hands out a reference with the pointer. Without this release a listing would
    // keep its catalogs alive, and the case that gives up a catalog's last reference would still
    // find it in the set.
    catalog->Release();
  }
  return members;
}

// Values are read twice, through the catalog and straight from its client, and must agree. The two
// sides report success differently: the catalog's methods return 1, the client's return
// kcomSuccess.
TEST(Catalog, ALocalCatalogTellsItsClientsIdentity) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    // The two start apart, so a call that succeeds without writing its result cannot make them
    // equal by chance.
    int id = 0, clientID = -1;
    EXPECT_EQ(1, scope.catalog->getID(&id));
    EXPECT_EQ(kcomSuccess, scope.client->getID(&clientID));
    EXPECT_EQ(clientID, id);
    CXString name, clientName, location, clientLocation;
    EXPECT_EQ(1, scope.catalog->getName(&name));
    EXPECT_EQ(kcomSuccess, scope.client->getName(&clientName));
    EXPECT_EQ(utf8Of(clientName), utf8Of(name));
    EXPECT_EQ(1, scope.catalog->getLocation(&location));
    EXPECT_EQ(kcomSuccess, scope.client->getLocationString(&clientLocation));
    EXPECT_EQ(utf8Of(clientLocation), utf8Of(location));
    _GUID selector = {}, clientSelector = {};
    EXPECT_EQ(1, scope.catalog->getSelectorClassID(&selector));
    EXPECT_EQ(kcomSuccess, scope.client->getSelectorClassID(&clientSelector));
    EXPECT_EQ(clientSelector, selector);
    // One variable serves both questions: hasTable must turn -1 into 1, and isRemoteCatalog must
    // then turn that 1 into 0, so a missing write shows in either step.
    int answer = -1;
    EXPECT_EQ(1, scope.catalog->hasTable(CXString("AssetRecords"), &answer));
    EXPECT_EQ(1, answer);
    EXPECT_EQ(1, scope.catalog->isRemoteCatalog(&answer));
    EXPECT_EQ(0, answer);
    // Starts at 1 because the expected count in the new catalog is 0.
    unsigned count = 1;
    EXPECT_EQ(1, scope.catalog->countItemsInSubTable(CXString("AssetRecords"), -2, &count));
    EXPECT_EQ(0u, count);

    // The parent of a local catalog is the local session itself, not a server; the remote case
    // further down expects the server in its place.
    CInterfacePtr<CVelmoraSession> session, local;
    CInterfacePtr<CObjectHeap> parent;
    EXPECT_EQ(1, scope.catalog->getVelmoraSession(&session));
    EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&local));
    EXPECT_EQ(local, session);
    EXPECT_EQ(1, scope.catalog->getParent(&parent));
    // The cast compares both as the same base class, since the address of a base part may differ
    // from that of the whole object.
    EXPECT_EQ(static_cast<CObjectHeap*>(local), parent);
    CInterfacePtr<CServer> server;
    EXPECT_EQ(0, scope.catalog->getServer(&server));
    EXPECT_EQ(kMissingMember, takeError());

    // Another object over the same client is the same catalog.
    const CInterfacePtr<CCatalog> same = localCatalog(scope.client);
    // Equality goes by the catalog and not by the object's address. The hash codes must agree as
    // well, or equal catalogs would land in different places of a hashed container.
    ASSERT_TRUE(same);
    EXPECT_EQ(1, scope.catalog->equals(same));
    EXPECT_EQ(scope.catalog->hashCode(), same->hashCode());
  });
}

// A null pointer means that the value is not wanted, and the client is then not asked for it. The
// values asked for are fetched one after the other, and the first failure ends the whole call.
TEST(Catalog, InformationIsFilledInOrderAndNoneAfterTheFirstFailingAnswer) {
  inChildProcess([] {
    DoubledCatalogScope scope;
    CatalogClientDouble& client = scope.client;
    CCatalog* const catalog = scope.catalog;
    ASSERT_TRUE(catalog);
    client.answers = {{"isReadOnly", 1}, {"isAccessible", 1}, {"canRebuild", 1}, {"canMigrate", 1}};

    // Setting up the scope has already called the client, so the position in its call log is noted
    // and only later calls are compared.
    size_t from = client.calls().size();
    int readOnly = -1, accessible = -1, damaged = -1, canRebuild = -1, canMigrate = -1;
    EXPECT_EQ(1, catalog->getCatalogInfo(&readOnly, nullptr, &damaged, &canRebuild, nullptr, &canMigrate));
    // Accessible keeps its -1 because null was passed in its place, although the client would have
    // answered 1. Damaged comes out as 0, having no entry among the answers set above.
    EXPECT_EQ((std::vector<int>{1, -1, 0, 1, 1}),
              (std::vector<int>{readOnly, accessible, damaged, canRebuild, canMigrate}));
    EXPECT_EQ((std::vector<std::string>{"isReadOnly", "isDamaged", "canRebuild", "canMigrate"}),
              client.callsFrom(from));

    // With the third question failing, the first two values are already written and stay at 1,
    // while the other four keep their -1. A caller must therefore not read a failed call as having
    // left everything untouched.
    client.failing = {"isDamaged"};
    from = client.calls().size();
    int values[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(0, catalog->getCatalogInfo(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5]));
    EXPECT_EQ((std::vector<int>{1, 1, -1, -1, -1, -1}), std::vector<int>(std::begin(values), std::end(values)));
    EXPECT_EQ((std::vector<std::string>{"isReadOnly", "isAccessible", "isDamaged"}), client.callsFrom(from));
  });
}

// Outside a server process the client is closed; a server process leaves
// its catalogs open for the other sessions.
TEST(Catalog, AfterResetEveryMemberIsMissingButTheIDStillAnswers) {
  for (const bool server : {false, true}) {
    // A child for each pass keeps the server setting of the second one out of the first and out of
    // the other cases.
    inChildProcess([server] {
      DoubledCatalogScope scope;
      CatalogClientDouble& client = scope.client;
      CCatalog* const catalog = scope.catalog;
      ASSERT_TRUE(catalog);
      if (server) {
        tProductInfo product = {};
        product.isServer = 1;
        updSetInfo(&product);
      }
      int id = 0, before = 0;
      // Read while the client is still there. After the reset the client is gone, so the same
      // answer can come only from an ID the catalog keeps itself.
      catalog->getID(&before);
      const size_t from = client.calls().size();
      // Clears whatever error is pending, so that the errors checked below stem from the calls
      // made after the reset.
      takeError();

      catalog->reset();
      const std::vector<std::string> calls = client.callsFrom(from);
      EXPECT_EQ(server ? 0 : 1, std::count(calls.begin(), calls.end(), "close")) << server;
      // The client is let go in both passes, also in the server pass where it is not closed:
      // closing and releasing are separate steps of a reset.
      EXPECT_EQ(0u, client.held());
      EXPECT_EQ(1, catalog->getID(&id));
      EXPECT_EQ(before, id);
      CXString name;
      CInterfacePtr<CLayout> layout;
      CInterfacePtr<CVelmoraSession> session;
      CInterfacePtr<IPack> reference;
      // The operations fill results of different types, so they are wrapped as functions without
      // arguments and checked alike: each returns 0 and leaves the missing member error.
      for (const auto& operation : std::vector<std::function<int()>>{
               [&] { return catalog->getName(&name); },
               [&] { return catalog->getLayout(CXString("AssetRecords"), &layout); },
               [&] { return catalog->getVelmoraSession(&session); },
               [&] { return catalog->getCatalogReference(&reference); },
           }) {
        EXPECT_EQ(0, operation());
        EXPECT_EQ(kMissingMember, takeError());
      }
      // Starts at -1 to show that this call writes its answer even when it fails: after a reset
      // the catalog counts as not remote, with the error still set.
      int remote = -1;
      EXPECT_EQ(0, catalog->isRemoteCatalog(&remote));
      EXPECT_EQ(0, remote);
      EXPECT_EQ(kMissingMember, takeError());
    });
  }
}

// The two flags given to the listing, and which of the two open catalogs it must then hold.
struct tOpenCatalogsCase {
  int includeLocal;
  int includeRemote;
  bool local;
  bool remote;
};

TEST(Catalog, OpenCatalogsAreListedByTheirTwoFlagsUntilTheirLastReferenceGoes) {
  inChildProcess([] {
    StartedLibrary library;
    LocalCatalogs catalogs;
    const CInterfacePtr<IDatabaseClient> localClient = catalogs.create("Local.vkf");
    // A real local catalog behind a double that calls itself remote, which gives the listing a
    // remote catalog without a server.
    CatalogClientDouble served(catalogs.create("Served.vkf"));
    served.remote = true;
    const CInterfacePtr<CCatalog> local = localCatalog(localClient);
    CInterfacePtr<CCatalog> remote = localCatalog(&served);
    ASSERT_TRUE(local && remote);
    // All four combinations of the flags. The flags are independent: 1 and 1 gives both catalogs,
    // 0 and 0 gives an empty set and still counts as success.
    for (const tOpenCatalogsCase& c : {tOpenCatalogsCase{1, 0, true, false}, tOpenCatalogsCase{0, 1, false, true},
                                       tOpenCatalogsCase{1, 1, true, true}, tOpenCatalogsCase{0, 0, false, false}}) {
      std::set<CCatalog*> expected;
      if (c.local) expected.insert(local);
      if (c.remote) expected.insert(remote);
      EXPECT_EQ(expected, openCatalogs(c.includeLocal, c.includeRemote)) << c.includeLocal << c.includeRemote;
    }
    // The set already holds the remote catalog when local ones are asked for. It must be gone
    // afterwards, so a listing replaces the contents of the set and does not add to them.
    CStdPtrSet<CCatalog*> set;
    set.add(remote);
    EXPECT_EQ(1, CCatalog::getAllOpenCatalogs(1, 0, &set));
    EXPECT_EQ(0, set.contains(remote));

    // Gives up the last reference. Both flags are set in the next listing, so the catalog would
    // show up if it were still in the set, and its client must have been released too.
    remote = nullptr;
    EXPECT_EQ(std::set<CCatalog*>{local}, openCatalogs(1, 1));
    EXPECT_EQ(0u, served.held());
  });
}

TEST(Catalog, EventsReachItsListenersWithTheCatalogAsSource) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    int id = 0;
    scope.catalog->getID(&id);
    RecordingListener listener;
    // The listener has a separate part for each interface. Registering and unregistering must use
    // the same pair of interface ID and part, so the pairs are kept in one list for both loops.
    const std::vector<std::pair<_GUID, IUnknown*>> channels = {
        {IID_ICatalogPropertiesListener, listener.as<ICatalogPropertiesListener>()},
        {IID_IClosingListener, listener.as<IClosingListener>()},
        {IID_ICatalogConnectionsListener, listener.as<ICatalogConnectionsListener>()}};
    for (const auto& [iid, part] : channels) ASSERT_EQ(1, scope.catalog->registerUpdateInterface(iid, part));

    // A rename made through the engine.
    const CInterfacePtr<IDatabase> database = engineDatabase(scope.client);
    ASSERT_TRUE(database);
    // The rename goes to the engine's database and not to the catalog object, so the event has to
    // come up through the client. It is the first one recorded, ahead of the four delivered by
    // hand below.
    ASSERT_EQ(kcomSuccess, database->setName(CXString("Renamed"))) << takeError();
    // The others as the client delivers them.
    EXPECT_EQ(1, scope.catalog->catalogIsDamaged(0, id));
    EXPECT_EQ(1, scope.catalog->catalogAccessibilityHasChanged(0, id, 0));
    EXPECT_EQ(1, scope.catalog->catalogConnectionsChanged(0, id));
    EXPECT_EQ(1, scope.catalog->hasClosed(0, id));
    // Events are recorded as name, catalog ID and further values. With an ID of 7 the rename would
    // read "catalogNameChanged 7 Renamed" and the closing "hasClosed 7".
    const std::string tail = " " + std::to_string(id);
    EXPECT_EQ((std::vector<std::string>{"catalogNameChanged" + tail + " Renamed", "catalogIsDamaged" + tail,
                                        "catalogAccessibilityHasChanged" + tail + " 0",
                                        "catalogConnectionsChanged" + tail, "hasClosed" + tail}),
              listener.events());
    // The sources are collected in a set, so a single member shows that all five events named the
    // same source.
    EXPECT_EQ(std::set<long long>{CUpdateSource::sourceOf(static_cast<CCatalog*>(scope.catalog))}, listener.sources);

    for (const auto& [iid, part] : channels) EXPECT_EQ(1, scope.catalog->unregisterUpdateInterface(iid, part));
    // Unregistering must give back the references to the listener, which is a local object and
    // ends with this block.
    EXPECT_EQ(0u, listener.held());
  });
}

// A catalog on a server: its client relays the catalog's events with
// itself as the source and announces a changed set of connections after a
// disconnect; the catalog passes both on as its own, the connection events
// only while it has a connections listener.
TEST(Catalog, ARemoteCatalogPassesOnItsClientsEventsAsItsOwn) {
  withServedCatalog([](ServedLogins& logins, CatalogClientDouble&) { logins.root.context.granted = {"$MonitorAdmin"}; },
                    [](ServedLogins&, CCatalog* catalog, CatalogClientDouble& served) {
                      int remote = 0;
                      EXPECT_EQ(1, catalog->isRemoteCatalog(&remote));
                      EXPECT_EQ(1, remote);
                      // A remote catalog has a server, and that server is its parent, where a
                      // local catalog has the session.
                      CInterfacePtr<CServer> server;
                      CInterfacePtr<CObjectHeap> parent;
                      EXPECT_EQ(1, catalog->getServer(&server));
                      EXPECT_EQ(1, catalog->getParent(&parent));
                      EXPECT_EQ(static_cast<CObjectHeap*>(server), parent);

                      RecordingListener listener;
                      ASSERT_EQ(1, catalog->registerUpdateInterface(IID_ICatalogPropertiesListener,
                                                                    listener.as<ICatalogPropertiesListener>()));
                      ASSERT_EQ(1, catalog->registerUpdateInterface(IID_ICatalogConnectionsListener,
                                                                    listener.as<ICatalogConnectionsListener>()));
                      // The rename is made on the real catalog behind the double, so it has to
                      // pass through the client before it reaches the catalog's listeners.
                      const CInterfacePtr<IDatabase> database = engineDatabase(served.real);
                      ASSERT_TRUE(database);
                      ASSERT_EQ(kcomSuccess, database->setName(CXString("Renamed"))) << takeError();
                      EXPECT_EQ(1, catalog->disconnectClient(4, 30, CXString("Bye")));
                      // The connections listener leaves between the two disconnects. The first one
                      // is announced and the second is not, which makes two events in all together
                      // with the rename.
                      EXPECT_EQ(1, catalog->unregisterUpdateInterface(IID_ICatalogConnectionsListener,
                                                                      listener.as<ICatalogConnectionsListener>()));
                      EXPECT_EQ(1, catalog->disconnectClients(30, CXString("Bye")));
                      const std::vector<std::string> events = listener.events();
                      // An assertion that ends the case, because the lines below index both
                      // events.
                      ASSERT_EQ(2u, events.size());
                      // Searching backwards from position 0 finds the text only at the very start,
                      // so this tests for a prefix. The last 8 characters are the blank and the
                      // seven letters of the new name; the ID between them is left open.
                      EXPECT_EQ(0u, events[0].rfind("catalogNameChanged ", 0));
                      EXPECT_EQ(events[0].substr(events[0].size() - 8), " Renamed");
                      EXPECT_EQ("catalogConnectionsChanged 3", events[1]);
                      EXPECT_EQ(std::set<long long>{CUpdateSource::sourceOf(catalog)}, listener.sources);
                      catalog->unregisterUpdateInterface(IID_ICatalogPropertiesListener,
                                                         listener.as<ICatalogPropertiesListener>());
                    });
}

// The listeners of a change of the properties already find the layouts
// built again.
TEST(Catalog, APropertiesChangeDropsTheLayoutsBeforeItIsPassedOn) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    int id = 0;
    scope.catalog->getID(&id);
    // The first layout stays referenced to the end. Its address therefore cannot be used again for
    // the second one, and different pointers really mean different objects.
    CInterfacePtr<CLayout> before, during;
    ASSERT_EQ(1, scope.catalog->getLayout(CXString("AssetRecords"), &before));
    RecordingListener listener;
    // Runs while the event is being delivered. If the catalog dropped its layouts only after
    // passing the event on, this lookup would still return the old layout.
    listener.onEvent = [&] { EXPECT_EQ(1, scope.catalog->getLayout(CXString("AssetRecords"), &during)); };
    ASSERT_EQ(1, scope.catalog->registerUpdateInterface(IID_ICatalogPropertiesListener,
                                                        listener.as<ICatalogPropertiesListener>()));
    EXPECT_EQ(1, scope.catalog->catalogPropertiesChanged(0, id));
    EXPECT_EQ(std::vector<std::string>{"catalogPropertiesChanged " + std::to_string(id)}, listener.events());
    ASSERT_TRUE(during);
    EXPECT_NE(before, during);
    scope.catalog->unregisterUpdateInterface(IID_ICatalogPropertiesListener, listener.as<ICatalogPropertiesListener>());
  });
}

TEST(Catalog, ListensToConnectionEventsOnlyWhileItHasAConnectionsListener) {
  inChildProcess([] {
    DoubledCatalogScope scope;
    CatalogClientDouble& client = scope.client;
    CCatalog* const catalog = scope.catalog;
    ASSERT_TRUE(catalog);
    // A new catalog reads its ID and registers for closing and properties events. Connections are
    // missing from the list, as nobody listens to them yet.
    EXPECT_EQ(
        (std::vector<std::string>{"getID", "registerUpdateInterface closing", "registerUpdateInterface properties"}),
        client.calls());
    RecordingListener first, second;
    // Gives the same interface part for registering and unregistering, so that the catalog can
    // recognise the listener it is to remove.
    const auto connections = [](RecordingListener& l) { return l.as<ICatalogConnectionsListener>(); };

    size_t from = client.calls().size();
    // The first connections listener makes the catalog register with its client; the second joins
    // without another call to it.
    EXPECT_EQ(1, catalog->registerUpdateInterface(IID_ICatalogConnectionsListener, connections(first)));
    EXPECT_EQ(1, catalog->registerUpdateInterface(IID_ICatalogConnectionsListener, connections(second)));
    EXPECT_EQ(std::vector<std::string>{"registerUpdateInterface connections"}, client.callsFrom(from));

    from = client.calls().size();
    // The reverse holds for leaving: while one listener remains the client is not called, and the
    // last one to go ends the registration.
    EXPECT_EQ(1, catalog->unregisterUpdateInterface(IID_ICatalogConnectionsListener, connections(first)));
    EXPECT_TRUE(client.callsFrom(from).empty());
    EXPECT_EQ(1, catalog->unregisterUpdateInterface(IID_ICatalogConnectionsListener, connections(second)));
    EXPECT_EQ(std::vector<std::string>{"unregisterUpdateInterface connections"}, client.callsFrom(from));

    // An interface the catalog has no channel for is accepted and ignored.
    // {6A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}
    const _GUID other = {0x6A1B2C3D, 0x4E5F, 0x4061, {0x82, 0x73, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9}};
    from = client.calls().size();
    // The call reports success but keeps no reference to the listener and does not reach the
    // client. The connections event that follows finds no listener and still returns 1.
    EXPECT_EQ(1, catalog->registerUpdateInterface(other, connections(first)));
    EXPECT_EQ(1, catalog->catalogConnectionsChanged(0, 1));
    EXPECT_TRUE(first.events().empty());
    EXPECT_EQ(0u, first.held());
    EXPECT_TRUE(client.callsFrom(from).empty());
  });
}

TEST(Catalog, AFailingListenerStopsTheEventForTheLaterOnes) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    std::vector<std::string> log;
    // Both listeners write to one log, which shows the order between them; separate records could
    // not.
    RecordingListener first(&log), second(&log);
    // The first listener still records event 4 and then fails, so the second is not told. Event 5
    // reaches both, giving 4, 5, 5: a failure ends that one delivery, does not remove the
    // listener, and is not reported to the caller of hasClosed.
    first.result = kcomFailure;
    for (RecordingListener* listener : {&first, &second})
      ASSERT_EQ(1, scope.catalog->registerUpdateInterface(IID_IClosingListener, listener->as<IClosingListener>()));
    EXPECT_EQ(1, scope.catalog->hasClosed(0, 4));
    first.result = kcomSuccess;
    EXPECT_EQ(1, scope.catalog->hasClosed(0, 5));
    EXPECT_EQ((std::vector<std::string>{"hasClosed 4", "hasClosed 5", "hasClosed 5"}), log);
    for (RecordingListener* listener : {&first, &second})
      scope.catalog->unregisterUpdateInterface(IID_IClosingListener, listener->as<IClosingListener>());
  });
}

// Catalogs that come and go while another thread lists them: each listing
// holds only live catalogs, and every catalog leaves the set.
TEST(Catalog, ListingWhileOtherThreadsReleaseCatalogsRunsClean) {
  inChildProcess([] {
    DoubledCatalogScope scope;
    CatalogClientDouble& client = scope.client;
    CCatalog* const kept = scope.catalog;
    ASSERT_TRUE(kept);
    // The catalogs made below share this client with the kept one, so a request to close it is
    // made to fail while the others still work with it.
    client.failing = {"close"};
    // Atomic because the lister reads it while the main thread sets it.
    std::atomic<bool> done{false};
    std::thread lister([&] {
      while (!done) {
        CStdPtrSet<CCatalog*> set;
        EXPECT_EQ(1, CCatalog::getAllOpenCatalogs(1, 1, &set));
        // The kept catalog is referenced throughout, so it must be in every listing, whatever the
        // makers do in the meantime.
        EXPECT_EQ(1, set.contains(kept));
      }
    });
    std::vector<std::thread> makers;
    for (int i = 0; i < 2; ++i) {
      makers.emplace_back([&] {
        // The returned pointer is not stored, so the catalog is given up at the end of the
        // statement. The two threads thus put 200 catalogs through the set, one at a time each.
        for (int round = 0; round < 100; ++round) localCatalog(&client);
      });
    }
    // The makers are joined before the flag is set, so the listing goes on for as long as catalogs
    // come and go. The lister must be joined as well before the final count, and before the
    // variables it refers to go away.
    for (std::thread& maker : makers) maker.join();
    done = true;
    lister.join();
    EXPECT_EQ(std::set<CCatalog*>{kept}, openCatalogs(1, 1));
  });
}

}  // namespace
