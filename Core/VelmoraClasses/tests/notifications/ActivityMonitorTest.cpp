// The activity monitor (CActivityMonitor.h) over a server connection whose
// root serves three catalogs, 3, 5 and 7, each a remote catalog client
// double over a local catalog file of its own with a table of connections;
// the user may monitor 3 and 5 only. Each case runs in a child process.

#include "CActivityMonitor.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CCatalog.h"
#include "ChildProcess.h"
#include "session/ClassLibraryErrors.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "intf_IActivityListener.h"
#include "intf_ICatalogConnectionsListener.h"

namespace {

// The fixture grants the monitoring permission for 5 and 3 but not for 7, so swapping these values
// changes what each test may expect.
constexpr int kWatched = 5;
constexpr int kAlsoWatched = 3;
constexpr int kUnwatched = 7;
// A connection number with the top bit set.
constexpr unsigned kHighNumber = 0x80000003u;

// Builds the expected ID without CActivityMonitor::connectionID, so the tests don't check that
// function against itself. The catalog is widened before the shift because shifting a 32-bit int
// by 32 is undefined. Catalog 5 with number 1 gives 5 * 2^32 + 1 = 21474836481.
unsigned long long idOf(int catalog, unsigned number) {
  return (static_cast<unsigned long long>(catalog) << 32) | number;
}

// The served catalogs, their clients by catalog ID.
class ServedCatalogs {
 public:
  // Puts raw pointers to the doubles into byID and into logins.root.servedByID, so this object has
  // to stay alive as long as the connection uses them.
  explicit ServedCatalogs(ServedLogins& logins) {
    logins.root.catalogIDs = {kAlsoWatched, kWatched, kUnwatched};
    for (const int id : logins.root.catalogIDs) {
      CatalogClientDouble& client =
          m_clients.emplace_back(files.create(("Catalog" + std::to_string(id) + ".vkf").c_str()));
      client.remote = true;
      client.answers = {{"getID", id}};
      byID[id] = &client;
      logins.root.servedByID[id] = &client;
      // The permission is granted by catalog name, not by ID, so the name is read from the real
      // catalog to form an entry such as "$MonitorAdmin@" plus that name. Catalog 7 is served like
      // the others and only lacks this entry.
      CXString name;
      EXPECT_EQ(kcomSuccess, client.real->getName(&name));
      if (id != kUnwatched) logins.root.context.grantedOn.insert("$MonitorAdmin@" + utf8Of(name));
    }
    // Each entry is the connection number, then user, host, administrator flag and login time. The
    // second entry comes back field by field in the details test, and the third checks that a
    // number with its top bit set survives being packed into an ID.
    byID[kWatched]->connections = {{1, {"clerk", "desk.example", 0, 1700000000u}},
                                   {2, {"ann", "lab.example", 1, 1700000100u}},
                                   {kHighNumber, {"bob", "home.example", 0, 1700000200u}}};
    byID[kAlsoWatched]->connections = {{4, {"eve", "office.example", 0, 1700000300u}}};
    // The unwatched catalog has a connection as well, so a listing that took it in would show up
    // as an extra ID instead of passing unnoticed.
    byID[kUnwatched]->connections = {{9, {"sam", "far.example", 0, 1700000400u}}};
  }

  // Whether the client of `id` was ever asked anything about connections.
  bool askedAboutConnections(int id) const {
    // The first letter is left out so that both "Connection" and "connection" match. The
    // registration call "registerUpdateInterface connections" matches too, so a false result also
    // means that nobody listened to this client's connections.
    for (const std::string& call : byID.at(id)->calls())
      if (call.find("onnection") != std::string::npos || call.find("disconnect") != std::string::npos) return true;
    return false;
  }
  // Whether the catalog of `id` still listens to its client's connection
  // events: its last connections (un)registration was a registration.
  bool listenedTo(int id) const {
    // This is a state and not a count: two registrations followed by one unregistration read as
    // false, and so does a client that was not registered with at all.
    bool listening = false;
    for (const std::string& call : byID.at(id)->calls()) {
      if (call == "registerUpdateInterface connections") listening = true;
      if (call == "unregisterUpdateInterface connections") listening = false;
    }
    return listening;
  }

  // Declared before m_clients, so the clients are destroyed first and the files they were built
  // over outlive them.
  LocalCatalogs files;
  std::map<int, CatalogClientDouble*> byID;

 private:
  // A deque keeps references to its elements valid when emplace_back adds another. A vector could
  // move the doubles while byID and servedByID still point at them.
  std::deque<CatalogClientDouble> m_clients;
};

// Runs `body` in a child process with a connection to the three served
// catalogs, once `prepare` has set the doubles up.
void withServedCatalogs(const std::function<void(ServedLogins&, ServedCatalogs&)>& prepare,
                        const std::function<void(ServedLogins&, ServedCatalogs&, CServer*)>& body) {
  inChildProcess([&] {
    ServedLogins logins;
    ServedCatalogs catalogs(logins);
    // Runs before the connection is opened, so failures set here are already in force when the
    // body creates its monitor.
    prepare(logins, catalogs);
    CInterfacePtr<CServer> server = logins.open();
    ASSERT_TRUE(server);
    // Takes any error left over from opening, so that a body checking for error 0 sees only its
    // own calls.
    takeError();
    body(logins, catalogs, server);
    // A failing ASSERT inside body returns from body alone, so the connection is still reset here,
    // while the doubles it uses are alive.
    server->reset();
  });
}

// For tests that need the doubles just as the constructors leave them.
void withServedCatalogs(const std::function<void(ServedLogins&, ServedCatalogs&, CServer*)>& body) {
  withServedCatalogs([](ServedLogins&, ServedCatalogs&) {}, body);
}

// A function that returns a value can't use ASSERT, so a failed creation comes back as a null
// pointer, and the callers assert on it before they use it.
CInterfacePtr<CActivityMonitor> monitorOf(CServer* server) {
  CInterfacePtr<CActivityMonitor> monitor;
  EXPECT_EQ(1, CActivityMonitor::newObject(server, &monitor)) << takeError();
  return monitor;
}

// Turns the signed IDs into the unsigned form of idOf and puts them into an ordered set, so the
// comparison doesn't depend on the order in which the monitor lists them.
std::set<unsigned long long> connectionIDs(CActivityMonitor* monitor) {
  CStdSet<long long> ids;
  EXPECT_EQ(1, monitor->getConnectionIDs(&ids)) << takeError();
  CStdSet<long long>::CIterator it;
  ids.iterator(&it);
  std::set<unsigned long long> listed;
  long long id = 0;
  while (it.next(&id)) listed.insert(static_cast<unsigned long long>(id));
  return listed;
}

// A class-wide listener of both channels that logs "activity <source>
// <value>" and "connections <source> <catalog>".
class MonitorEvents : public CStackCounted<IActivityListener>, public ICatalogConnectionsListener {
 public:
  MonitorEvents() : CStackCounted(IID_IActivityListener) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // The base class is set up with IID_IActivityListener only, so the second interface is
    // answered here and other requests go on to the base.
    if (iid != IID_ICatalogConnectionsListener) return CStackCounted::QueryInterface(iid, out);
    AddRef();
    *out = static_cast<ICatalogConnectionsListener*>(this);
    return kcomSuccess;
  }
  // Both interfaces declare AddRef and Release. Sending them to the one count of the base means
  // that held() covers references taken through either channel.
  u32 AddRef() override { return CStackCounted::AddRef(); }
  u32 Release() override { return CStackCounted::Release(); }
  tResultCode activityChanged(long long source, double activity) override {
    // std::to_string writes a double with six decimals, so 0.625 is logged as "0.625000". The
    // expected text has to be built the same way.
    log.push_back("activity " + std::to_string(source) + " " + std::to_string(activity));
    return kcomSuccess;
  }
  tResultCode catalogConnectionsChanged(long long source, int32 catalog) override {
    log.push_back("connections " + std::to_string(source) + " " + std::to_string(catalog));
    return kcomSuccess;
  }

  // The class reaches IUnknown through both interfaces, so a direct conversion would be ambiguous.
  // These two name the path that fits the channel being registered.
  IUnknown* asActivity() { return static_cast<IActivityListener*>(this); }
  IUnknown* asConnections() { return static_cast<ICatalogConnectionsListener*>(this); }

  std::vector<std::string> log;
};

TEST(ActivityMonitor, WatchesOnlyTheCatalogsTheUserMayMonitor) {
  withServedCatalogs([](ServedLogins&, ServedCatalogs& catalogs, CServer* server) {
    {
      // The block bounds the life of this pointer, because the checks after it need the monitor
      // released while the connection is still open.
      const CInterfacePtr<CActivityMonitor> monitor = monitorOf(server);
      ASSERT_TRUE(monitor);
      EXPECT_EQ((std::set<unsigned long long>{idOf(kAlsoWatched, 4), idOf(kWatched, 1), idOf(kWatched, 2),
                                              idOf(kWatched, kHighNumber)}),
                connectionIDs(monitor));
      EXPECT_TRUE(catalogs.listenedTo(kWatched));
      EXPECT_TRUE(catalogs.listenedTo(kAlsoWatched));
    }
    EXPECT_FALSE(catalogs.askedAboutConnections(kUnwatched));
    // The released monitor stopped listening.
    EXPECT_FALSE(catalogs.listenedTo(kWatched));
    EXPECT_FALSE(catalogs.listenedTo(kAlsoWatched));
  });
}

TEST(ActivityMonitor, ConnectionIDsKeepTheCatalogInTheHighHalf) {
  const unsigned long long high = CActivityMonitor::connectionID(kWatched, kHighNumber);
  // The number must be widened without its sign. Sign-extended to 0xFFFFFFFF80000003 and added to
  // 5 * 2^32, it would give 0x0000000480000003, which belongs to catalog 4.
  EXPECT_EQ(0x0000000580000003ull, high);
  EXPECT_EQ(kWatched, CActivityMonitor::catalogOf(high));
  EXPECT_EQ(kHighNumber, CActivityMonitor::numberOf(high));
  EXPECT_EQ(5ull * (1ull << 32) + 1, CActivityMonitor::connectionID(kWatched, 1));
  // A negative catalog ID survives as well: -2 with number 7 is 0xFFFFFFFE00000007, and the upper
  // half has to be read as a signed 32-bit value to give -2 again.
  EXPECT_EQ(-2, CActivityMonitor::catalogOf(CActivityMonitor::connectionID(-2, 7)));
}

// The catalog that fails is the one the user may not monitor, so every served catalog has to open
// for the creation to succeed, not just the ones that end up watched.
TEST(ActivityMonitor, ACatalogThatCannotBeOpenedFailsTheCreationAndLeavesNoMonitor) {
  withServedCatalogs(
      [](ServedLogins&, ServedCatalogs& catalogs) { catalogs.byID[kUnwatched]->failing = {"getID"}; },
      [](ServedLogins& logins, ServedCatalogs& catalogs, CServer* server) {
        CInterfacePtr<CActivityMonitor> monitor;
        EXPECT_EQ(0, CActivityMonitor::newObject(server, &monitor));
        EXPECT_FALSE(monitor);
        takeError();
        // The catalogs watched before the failure were let go again, and
        // the connection was never asked for its activity.
        EXPECT_FALSE(catalogs.listenedTo(kWatched));
        EXPECT_FALSE(catalogs.listenedTo(kAlsoWatched));
        EXPECT_TRUE(logins.root.activityListeners.empty());

        // The connection keeps the catalogs it opened; a second failing
        // creation leaves no object behind.
        const int before = CObjectHeap::countObjects();
        EXPECT_EQ(0, CActivityMonitor::newObject(server, &monitor));
        takeError();
        EXPECT_EQ(before, CObjectHeap::countObjects());

        // A null server is refused with 0 and leaves the output empty.
        EXPECT_EQ(0, CActivityMonitor::newObject(nullptr, &monitor));
        EXPECT_FALSE(monitor);
      });
}

TEST(ActivityMonitor, DetailsAndDisconnectsReachTheCatalogOfTheID) {
  withServedCatalogs([](ServedLogins&, ServedCatalogs& catalogs, CServer* server) {
    const CInterfacePtr<CActivityMonitor> monitor = monitorOf(server);
    ASSERT_TRUE(monitor);
    CXString expectedName;
    ASSERT_EQ(kcomSuccess, catalogs.byID[kWatched]->real->getName(&expectedName));

    int catalog = -1, valid = -1, administrator = -1;
    unsigned loginTime = 0;
    CXString name, user, host;
    ASSERT_EQ(1, monitor->getConnectionDetails(idOf(kWatched, 2), &catalog, &name, &valid, &user, &host,
                                               &administrator, &loginTime))
        << takeError();
    EXPECT_EQ((std::vector<std::string>{utf8Of(expectedName), "ann", "lab.example"}),
              (std::vector<std::string>{utf8Of(name), utf8Of(user), utf8Of(host)}));
    EXPECT_EQ((std::vector<long long>{kWatched, 1, 1, 1700000100}),
              (std::vector<long long>{catalog, valid, administrator, loginTime}));

    // A number the server no longer knows: valid 0, the rest untouched.
    catalog = -1;
    // These values differ from anything the table holds, so an output left alone can be told from
    // one overwritten with a default. The catalog ID is reset to -1 because it is still expected
    // to be filled in.
    user = "before";
    host = "before";
    administrator = 7;
    loginTime = 77;
    // Catalog 5 has no connection 8. The call still returns 1, so a caller must look at valid and
    // not only at the result.
    ASSERT_EQ(1, monitor->getConnectionDetails(idOf(kWatched, 8), &catalog, &name, &valid, &user, &host,
                                               &administrator, &loginTime));
    EXPECT_EQ((std::vector<long long>{kWatched, 0, 7, 77}),
              (std::vector<long long>{catalog, valid, administrator, loginTime}));
    EXPECT_EQ((std::vector<std::string>{"before", "before"}), (std::vector<std::string>{utf8Of(user), utf8Of(host)}));

    // The catalog ID output may be left out.
    EXPECT_EQ(1, monitor->getConnectionDetails(idOf(kWatched, 1), nullptr, &name, &valid, &user, &host,
                                               &administrator, &loginTime));
    EXPECT_EQ("clerk", utf8Of(user));

    EXPECT_EQ(1, monitor->disconnectConnection(idOf(kWatched, kHighNumber), 30, CXString("Bye")));
    const std::vector<std::string> calls = catalogs.byID[kWatched]->calls();
    // The number must go out unsigned: 0x80000003 is logged as 2147483651, whereas a signed
    // conversion would send -2147483645.
    EXPECT_EQ("disconnectClient " + std::to_string(kHighNumber) + " 30 Bye", calls.back());

    // An ID of a catalog that is not watched, or of none: 0 and no error.
    for (const int unwatched : {kUnwatched, 11}) {
      // Catalog 7 is served and really has a connection 9, while 11 isn't served at all. Both give
      // the same answer, so what decides is whether the monitor watches the catalog.
      EXPECT_EQ(0, monitor->getConnectionDetails(idOf(unwatched, 9), &catalog, &name, &valid, &user, &host,
                                                 &administrator, &loginTime));
      EXPECT_EQ(0u, takeError());
      EXPECT_EQ(0, monitor->disconnectConnection(idOf(unwatched, 9), 30, CXString("Bye")));
      EXPECT_EQ(0u, takeError());
    }
    EXPECT_FALSE(catalogs.askedAboutConnections(kUnwatched));
  });
}

TEST(ActivityMonitor, AMissingPermissionFailsTheListingWithTheCatalogsError) {
  withServedCatalogs([](ServedLogins& logins, ServedCatalogs&, CServer* server) {
    const CInterfacePtr<CActivityMonitor> monitor = monitorOf(server);
    ASSERT_TRUE(monitor);
    // The permission is withdrawn after the monitor was created, which shows that it is checked
    // again at listing time and not remembered from the creation.
    logins.root.context.grantedOn.clear();
    CStdSet<long long> ids;
    // A leftover entry shows that the output set is emptied even when the listing fails.
    ids.add(42);
    EXPECT_EQ(0, monitor->getConnectionIDs(&ids));
    // The parameter is read while the error is still pending, before takeError takes it.
    EXPECT_EQ("$MonitorAdmin", pendingErrorParam());
    EXPECT_EQ(22u, takeError());
    EXPECT_EQ(0, ids.contains(42));
  });
}

TEST(ActivityMonitor, FiresActivityAndConnectionChangesOnTheClassWideChannels) {
  withServedCatalogs([](ServedLogins& logins, ServedCatalogs&, CServer* server) {
    const CInterfacePtr<CActivityMonitor> monitor = monitorOf(server);
    ASSERT_TRUE(monitor);
    MonitorEvents events, other;
    ASSERT_EQ(1, CActivityMonitor::registerStaticUpdateInterface(IID_IActivityListener, events.asActivity()));
    ASSERT_EQ(1, CActivityMonitor::registerStaticUpdateInterface(IID_ICatalogConnectionsListener,
                                                                 events.asConnections()));
    // Another interface: accepted, never called.
    EXPECT_EQ(1, CActivityMonitor::registerStaticUpdateInterface(IID_IClosingListener, other.asActivity()));
    // Events name the monitor by its address as a number, so the expected text is built from the
    // pointer.
    const std::string source = std::to_string(reinterpret_cast<long long>(static_cast<CActivityMonitor*>(monitor)));

    // The connection's own source value 99 must not come through: the listener is told the
    // monitor's address instead.
    logins.root.fireActivity(99, 0.625);
    CInterfacePtr<CCatalog> watched;
    // The event raised on this object reaches the monitor, so the connection hands out the same
    // catalog object that the monitor listens to.
    ASSERT_EQ(1, server->openCatalog(kWatched, &watched));
    watched->catalogConnectionsChanged(0, kWatched);
    EXPECT_EQ((std::vector<std::string>{"activity " + source + " " + std::to_string(0.625),
                                        "connections " + source + " 5"}),
              events.log);

    // The watched catalog closes: the change is fired and its connections
    // are no longer listed.
    events.log.clear();
    // Called directly to stand for the catalog closing. Catalog 3 stays watched, so its connection
    // must still be listed afterwards.
    watched->hasClosed(0, kWatched);
    EXPECT_EQ((std::vector<std::string>{"connections " + source + " 5"}), events.log);
    EXPECT_EQ((std::set<unsigned long long>{idOf(kAlsoWatched, 4)}), connectionIDs(monitor));
    int valid = 0;
    CXString name;
    EXPECT_EQ(0, monitor->getConnectionDetails(idOf(kWatched, 1), nullptr, &name, &valid, nullptr, nullptr, nullptr,
                                               nullptr));
    EXPECT_EQ(0u, takeError());
    // Later events of the closed catalog no longer reach the monitor.
    events.log.clear();
    watched->catalogConnectionsChanged(0, kWatched);
    EXPECT_TRUE(events.log.empty());

    EXPECT_TRUE(other.log.empty());
    // The channels belong to the class and not to the monitor, so these stack objects must be
    // unregistered before they go out of scope. The count of 0 shows that both references were
    // given back.
    CActivityMonitor::unregisterStaticUpdateInterface(IID_IActivityListener, events.asActivity());
    CActivityMonitor::unregisterStaticUpdateInterface(IID_ICatalogConnectionsListener, events.asConnections());
    CActivityMonitor::unregisterStaticUpdateInterface(IID_IClosingListener, other.asActivity());
    EXPECT_EQ(0u, events.held());
  });
}

TEST(ActivityMonitor, AfterResetNothingIsWatched) {
  withServedCatalogs([](ServedLogins& logins, ServedCatalogs& catalogs, CServer* server) {
    const CInterfacePtr<CActivityMonitor> monitor = monitorOf(server);
    ASSERT_TRUE(monitor);
    // The object outlives its reset because the pointer still holds it. Listing then succeeds with
    // an emptied set, unlike a missing permission, which returns 0 with an error.
    monitor->reset();
    CStdSet<long long> ids;
    ids.add(42);
    EXPECT_EQ(1, monitor->getConnectionIDs(&ids));
    EXPECT_EQ(1, ids.isEmpty());
    int valid = 0;
    CXString name;
    for (const unsigned long long id : {idOf(kWatched, 1), idOf(kAlsoWatched, 4)})
      EXPECT_EQ(0, monitor->getConnectionDetails(id, nullptr, &name, &valid, nullptr, nullptr, nullptr, nullptr));
    CInterfacePtr<CServer> held;
    // Asked for the server, the check fails because reset has dropped it. The same check with a
    // null output succeeds.
    EXPECT_EQ(0, monitor->checkConsistency(&held));
    EXPECT_EQ(unsigned(kMissingMember), takeError());
    EXPECT_EQ(1, monitor->checkConsistency(nullptr));
    EXPECT_FALSE(catalogs.listenedTo(kWatched));
    EXPECT_TRUE(logins.root.activityListeners.empty());
  });
}

}  // namespace
