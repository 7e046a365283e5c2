// The listener lists of server objects over real loopback TCP: a threaded
// server connection manager serves a test server object whose listener
// list is a CServerTargetList, and each client (a connection of its own,
// in a session of its own user) registers a recording sink through a
// CClientTargetList, as the client proxies do.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "COrvanCOM.h"
#include "SessionFakes.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "runtime/updProductInfoInternal.h"
#include "tables/ClientTargetList.h"
#include "tables/ServerTargetList.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/Target.h"
#include "updProductInfo.h"

namespace {

// Both ends have to agree on this code: the client registrations are bound with it, and the server
// object passes only messages that carry it to its list. kPing is an arbitrary notification, and
// the tests use kPing + 1 and kPing + 2 as further distinct ones.
constexpr unsigned kListCode = 26;
constexpr unsigned kPing = "Ping"_4cc;
constexpr unsigned kActivity = "Acti"_4cc;

// Waits until `condition` holds (at most 10 s).
bool eventually(const std::function<bool()>& condition) {
  // The steady clock keeps the limit right even if the system time is changed. The condition is
  // asked about every 2 ms and once more after the loop, so it may run many times and must bear
  // repetition.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

// Users start with the logged-in flag at 0. Tests that need an administrator name the user Root
// and set the flag to 1 afterwards.
CInterfacePtr<IUserInfo> newUser(const char* login, const char* address = "127.0.0.1:4000") {
  CInterfacePtr<IUserInfo> made;
  EXPECT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&made)));
  made->setLoginName(CXString(login));
  made->setAddressString(CXString(address));
  made->setLoggedIn(0);
  return made;
}

// Builds a request or reply pack of Long values only. Tests that need a value of another type add
// it to the pack afterwards.
tPackRef packOf(std::initializer_list<std::pair<u32, int>> longs) {
  tPackRef pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  for (const auto& [key, value] : longs) pack->putLong(key, value);
  return pack;
}

// The server object: its listener-list code goes to its list, and it keeps
// the reply targets it was handed.
class tListedServerObject final : public IMessageSink {
 public:
  // The list is borrowed, not owned; in the fixture it is declared before this object and
  // therefore outlives it.
  explicit tListedServerObject(CServerTargetList* list) : m_list(list) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  // The counts are fixed because the fixture owns this object as a member; releasing it must not
  // destroy it.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* callback, IPack** reply,
                            IUnknown**) override {
    // Messages with another code succeed without reaching the list.
    if (code != kListCode) return kcomSuccess;
    if (callback) {
      // Requests arrive on the server's threads while the test reads the collected targets, hence
      // the lock. The guard ends with this block, so it is not held while the list handles the
      // request.
      std::lock_guard<std::mutex> guard(m_lock);
      m_callbacks.push_back(CInterfacePtr<ITarget>(callback));
    }
    return m_list->handleMessage(user, data, callback, reply);
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }

  // Returns a copy made under the lock, so the test can go through it while further requests
  // arrive.
  std::vector<CInterfacePtr<ITarget>> callbacks() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_callbacks;
  }
  // Lets go of the collected reply targets. TearDown calls this before it shuts the managers down,
  // so that none is held beyond them.
  void forgetCallbacks() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_callbacks.clear();
  }

 private:
  CServerTargetList* m_list;
  std::mutex m_lock;
  std::vector<CInterfacePtr<ITarget>> m_callbacks;
};

// A client proxy's view: a registration whose owner times out its requests
// after 10 s, as a proxy's CGDBObject would say.
class tProxyRegistration : public CClientTargetList {
 public:
  tProxyRegistration() { m_replyTimeout = 10000; }
};

class ListenerLists : public ConnectionManagerTest {
 protected:
  // One client process's side: its connection, the target of the server
  // object and its registration with a recording sink.
  struct tClient {
    // The two ends of one connection. Clients that share a connection hold the same pair, so
    // removing such a channel would cut all of them off.
    tChannelRef channel;
    tChannelRef serverChannel;
    CInterfacePtr<IUserInfo> user;
    CInterfacePtr<ITarget> serverObject;
    // Declared before the registration on purpose: members are destroyed in reverse order, so the
    // registration goes before the sink that it delivers to.
    tRecordingSink sink;
    tProxyRegistration registration;

    // Reduces the recorded calls to their codes, in order of arrival, which is what the tests
    // compare.
    std::vector<unsigned> heard() {
      std::vector<unsigned> codes;
      for (const tRecordingSink::tCall& call : sink.calls()) codes.push_back(call.code);
      return codes;
    }
  };

  void SetUp() override {
    ConnectionManagerTest::SetUp();
    // Puts the fixture's own clock behind the lists. Time then moves only when a test calls
    // advance, so closing times can be tested without waiting and to the exact second.
    gdbListClockSet(now);
    server = serverManager(true);
    client = clientManager(true);
    // The single equals sign is meant: the protocol is stored and checked in one step.
    ASSERT_TRUE(protocol = initialisedProtocol());
  }

  void TearDown() override {
    // The order matters. Registrations end while both managers still exist, then the collected
    // reply targets are let go, then the client manager is shut down before the server's. The
    // lists get their usual clock back at the end, so that no later test runs on this fixture's
    // time.
    for (std::unique_ptr<tClient>& each : clients) each->registration.exit();
    serverObject.forgetCallbacks();
    endingObject.forgetCallbacks();
    for (tManagerRef* manager : {&client, &server}) {
      if (manager->manager) (*manager)->shutDown(2000);
    }
    client = tManagerRef();
    server = tManagerRef();
    gdbListClockSet(nullptr);
    ConnectionManagerTest::TearDown();
  }

  // A new connection of the client manager to the server: the client's and
  // the server's ends. The server accepts a connection at the start of its
  // IO thread's next round, so each costs up to a second.
  std::pair<tChannelRef, tChannelRef> dial() {
    // Connections have to be dialled one at a time: the server's end is found as the accepted
    // channel that was not taken before, so two dials at once could pair the wrong ends.
    tChannelRef near;
    const std::string serverAddress = "127.0.0.1:" + std::to_string(serverPort);
    EXPECT_EQ(0, protocol->connectToAddress(newAddress(serverAddress.c_str()), &near));
    EXPECT_EQ(1, client->appendChannel(near));
    return {near, acceptedChannel()};
  }

  // A client in a session of `login` at `address` on the server, bound (not
  // registered) to the server object: over the connection that the clients
  // share, or with `own` over a new one of its own (to lose it alone).
  tClient& connectClient(const char* login, const char* address = "127.0.0.1:4000", bool own = false) {
    // Each client is allocated on its own, so the returned reference and the address of its sink
    // stay valid when the vector grows.
    clients.push_back(std::make_unique<tClient>());
    tClient& made = *clients.back();
    if (own) {
      std::tie(made.channel, made.serverChannel) = dial();
    } else {
      // The shared connection is dialled on first use and then kept, which spares the later
      // clients the wait for the server to accept.
      if (!m_shared.first) m_shared = dial();
      std::tie(made.channel, made.serverChannel) = m_shared;
    }
    made.user = newUser(login, address);
    CInterfacePtr<ISessionContext> context;
    EXPECT_EQ(1, server->createSessionContext(made.user, &context));
    int id = 0;
    // All clients reach the same server object, but each through a target ID of its own that is
    // tied to its session context. That is how the server tells the users apart even on one shared
    // connection. The client's target is then made with the same ID at the other end.
    EXPECT_EQ(1, server->addTarget(made.serverChannel, &serverObject, context, 0, &id));
    EXPECT_EQ(1, newTarget(id, made.channel, nullptr, client.manager, &made.serverObject));
    EXPECT_EQ(1, made.registration.initialize(made.serverObject, kListCode));
    return made;
  }

  // A client registered with the list and subscribed to `kinds`.
  tClient& registeredClient(const char* login, std::initializer_list<unsigned> kinds = {},
                            const char* address = "127.0.0.1:4000", bool own = false) {
    tClient& made = connectClient(login, address, own);
    // Registration comes first, because a subscription request names the registration ID that the
    // list has just given.
    EXPECT_EQ(1, made.registration.registerTarget(&made.sink));
    for (unsigned kind : kinds) EXPECT_EQ(1, made.registration.addTargetListener(kind));
    return made;
  }

  unsigned count() {
    // Starts at a number that no test expects, so a count that was not written is noticed.
    unsigned entries = 99;
    EXPECT_EQ(1, list.countTargets(&entries));
    return entries;
  }

  // The server's end of the connection it accepted last.
  tChannelRef acceptedChannel() { return untakenStreamChannel(server.manager, &m_accepted); }

  CServerTargetList list{0};
  tListedServerObject serverObject{&list};
  // A list that ends its clients' server objects when it closes them.
  CServerTargetList endingList{1};
  tListedServerObject endingObject{&endingList};
  tManagerRef server;
  tManagerRef client;
  std::vector<std::unique_ptr<tClient>> clients;

 private:
  std::vector<tChannelRef> m_accepted;
  std::pair<tChannelRef, tChannelRef> m_shared;
};

// An ID is not reused after its entry has gone: with 1 and 2 given and 1 unregistered, the next
// registration gets 3 although the list holds a single entry. The client's own ID falls back to -1
// in between.
TEST_F(ListenerLists, RegistrationIDsCountUpAndAreNeverGivenTwice) {
  tClient& first = registeredClient("ann");
  tClient& second = registeredClient("bob");
  EXPECT_EQ(1, first.registration.registrationID());
  EXPECT_EQ(2, second.registration.registrationID());

  ASSERT_EQ(1, first.registration.unregisterTarget());
  EXPECT_EQ(-1, first.registration.registrationID());
  // The entry disappears on the server's side, so the test polls for it rather than reading the
  // count once.
  ASSERT_TRUE(eventually([&] { return count() == 1; }));
  ASSERT_EQ(1, first.registration.registerTarget(&first.sink));
  EXPECT_EQ(3, first.registration.registrationID());
  EXPECT_EQ(2u, count());
}

TEST_F(ListenerLists, NotificationsReachTheRegisteredSinksAndKindsSelectTheirListeners) {
  tClient& all = registeredClient("ann", {kActivity});
  tClient& plain = registeredClient("bob");
  // The first broadcast goes to both clients, the second only to those subscribed to kActivity.
  // Waiting for two calls at one and one at the other leaves nothing under way when the codes are
  // compared.
  ASSERT_EQ(1, list.sendToAllTargets(kPing, nullptr));
  ASSERT_EQ(1, list.sendToAllRegisteredTargets(kPing + 1, kActivity, nullptr));
  ASSERT_TRUE(eventually([&] { return all.heard().size() == 2 && plain.heard().size() == 1; }));
  EXPECT_EQ((std::vector<unsigned>{kPing, kPing + 1}), all.heard());
  EXPECT_EQ(std::vector<unsigned>{kPing}, plain.heard());
}

TEST_F(ListenerLists, ABroadcastDropsTheGonePeerAndTellsTheConnectedClientsListeners) {
  tClient& first = registeredClient("ann", {kgdbKindConnectedClients});
  // This client gets a connection of its own, so that cutting it off leaves the other two on the
  // shared one.
  tClient& gone = registeredClient("bob", {kgdbKindConnectedClients}, "127.0.0.1:4000", true);
  tClient& third = registeredClient("cid");
  const std::vector<CInterfacePtr<ITarget>> replyTargets = serverObject.callbacks();
  // Three targets for three registrations: the subscriptions handed over none. The targets are in
  // registration order, so index 1 belongs to bob.
  ASSERT_EQ(3u, replyTargets.size());

  client->removeChannel(gone.channel);
  // The server has to notice the lost connection first; otherwise the broadcast could still count
  // bob as reachable.
  ASSERT_TRUE(eventually([&] {
    int connected = 1;
    replyTargets[1]->isConnected(&connected);
    return !connected;
  }));
  ASSERT_EQ(1, list.sendToAllTargets(kPing, nullptr));
  ASSERT_TRUE(eventually([&] { return first.heard().size() == 2 && third.heard().size() == 1; }));
  // The ping comes before the notice about the changed clients, because the loss is dealt with in
  // the course of the broadcast. The third client did not subscribe to that kind and hears the
  // ping alone.
  EXPECT_EQ((std::vector<unsigned>{kPing, kgdbConnectedClientsChanged}), first.heard());
  EXPECT_EQ(std::vector<unsigned>{kPing}, third.heard());
  EXPECT_TRUE(gone.heard().empty());
  EXPECT_EQ(2u, count());
}

TEST_F(ListenerLists, ClosingTimesDropTheirEntriesOnlyOnceTheyHavePassed) {
  tClient& closing = registeredClient("ann");
  tClient& staying = registeredClient("bob", {kgdbKindConnectedClients});
  int closingID = closing.registration.registrationID();
  // The last two arguments select by registration, with a pointer to the ID. Only ann gets the
  // ping and a closing time, 10 seconds ahead on the fixture's clock.
  ASSERT_EQ(1, list.sendToTargetsSetClosingTime(kPing, nullptr, now() + 10, kClientSpecRegistration, &closingID));
  ASSERT_TRUE(eventually([&] { return closing.heard().size() == 1; }));
  EXPECT_TRUE(staying.heard().empty());

  advance(10);
  ASSERT_EQ(1, list.checkAndCloseTargets(0));
  EXPECT_EQ(2u, count());  // a closing time equal to now is kept
  // Half a second beyond the closing time is enough: the entry set to start + 10 is dropped at
  // start + 10.5, and the subscribed client is told.
  advance(0.5);
  ASSERT_EQ(1, list.checkAndCloseTargets(0));
  EXPECT_EQ(1u, count());
  ASSERT_TRUE(eventually([&] { return staying.heard().size() == 1; }));
  EXPECT_EQ(std::vector<unsigned>{kgdbConnectedClientsChanged}, staying.heard());

  advance(1e6);
  ASSERT_EQ(1, list.checkAndCloseTargets(0));
  EXPECT_EQ(1u, count());  // no closing time: never dropped by time
  // With 1 instead of 0 the entries go whatever their closing time, including this one that has
  // none.
  ASSERT_EQ(1, list.checkAndCloseTargets(1));
  EXPECT_EQ(0u, count());
}

TEST_F(ListenerLists, AListThatEndsItsClientsTellsThoseItClosesThatTheirObjectHasGone) {
  // Connected but not registered with the ordinary list, so what ann's sink hears can come only
  // from the ending list. A second target on the same connection leads to the object that uses
  // that list.
  tClient& ann = connectClient("ann");
  int id = 0;
  CInterfacePtr<ISessionContext> context;
  ASSERT_EQ(1, server->createSessionContext(ann.user, &context));
  ASSERT_EQ(1, server->addTarget(ann.serverChannel, &endingObject, context, 0, &id));
  CInterfacePtr<ITarget> endingTarget;
  ASSERT_EQ(1, newTarget(id, ann.channel, nullptr, client.manager, &endingTarget));
  tProxyRegistration registration;
  ASSERT_EQ(1, registration.initialize(endingTarget, kListCode));
  ASSERT_EQ(1, registration.registerTarget(&ann.sink));
  // Closing everything on a list made with 1 sends kmsgPeerGone to the client, unlike the ordinary
  // list, which was made with 0.
  ASSERT_EQ(1, endingList.checkAndCloseTargets(1));
  ASSERT_TRUE(eventually([&] { return !ann.heard().empty(); }));
  EXPECT_EQ(std::vector<unsigned>{kmsgPeerGone}, ann.heard());
}

TEST_F(ListenerLists, TargetedSendsSelectByUserAndRegistration) {
  tClient& admin = registeredClient("Root");
  tClient& ann = registeredClient("ann");
  tClient& bob = registeredClient("bob");
  admin.user->setLoggedIn(1);

  // Login names are matched without regard to case: "ANN" finds ann.
  CXString login("ANN");
  ASSERT_EQ(1, list.sendToTargetsSetClosingTime(kPing, nullptr, 0, kClientSpecLoginName, &login));
  // This selection reaches ann and bob but not the administrator, whose logged-in flag is 1.
  // Together with the send to one name and the send to all, that makes one message for Root, three
  // for ann and two for bob.
  ASSERT_EQ(1, list.sendToTargetsSetClosingTime(kPing + 1, nullptr, 0, kClientSpecLoggedInUsers, nullptr));
  ASSERT_EQ(1, list.sendToTargetsSetClosingTime(kPing + 2, nullptr, 0, kClientSpecAll, nullptr));
  ASSERT_TRUE(
      eventually([&] { return admin.heard().size() == 1 && ann.heard().size() == 3 && bob.heard().size() == 2; }));
  EXPECT_EQ(std::vector<unsigned>{kPing + 2}, admin.heard());
  EXPECT_EQ((std::vector<unsigned>{kPing, kPing + 1, kPing + 2}), ann.heard());
  EXPECT_EQ((std::vector<unsigned>{kPing + 1, kPing + 2}), bob.heard());
}

TEST_F(ListenerLists, ConnectedClientsAreReportedInRegistrationOrder) {
  registeredClient("ann", {}, "10.1.2.3:5501");
  registeredClient("Root", {}, "host.example:5502").user->setLoggedIn(1);
  registeredClient("cid", {}, ":5503");

  unsigned total = 0, administrators = 0;
  ASSERT_EQ(1, list.countConnectedClients(&total, &administrators));
  EXPECT_EQ(3u, total);
  EXPECT_EQ(1u, administrators);
  // The flag starts at 7 so that the expected 0 must have been written. The ID is that of Root,
  // the second client to register.
  int adminID = 0, flag = 7;
  ASSERT_EQ(1, list.getAdminConnectionID(&adminID, &flag));
  EXPECT_EQ(2, adminID);
  EXPECT_EQ(0, flag);

  const struct {
    const char* login;
    const char* host;
    int administrator;
  } expected[] = {{"ann", "10.1.2.3", 0}, {"Root", "host.example", 1}, {"cid", ":5503", 0}};
  // Indexes count from 0 and registration IDs from 1, so in this fresh list the client at index 0
  // has ID 1.
  for (unsigned index = 0; index < 3; ++index) {
    CXString login, host;
    int administrator = -1, productID = 0;
    unsigned registrationID = 0;
    ASSERT_EQ(1, list.getIndConnectedClient(index, &login, &host, &administrator, &registrationID, &productID));
    EXPECT_EQ(expected[index].login, utf8Of(login));
    EXPECT_EQ(expected[index].host, utf8Of(host));
    EXPECT_EQ(expected[index].administrator, administrator);
    EXPECT_EQ(index + 1, registrationID);
  }
  // The outputs are filled beforehand to show that a failed call resets them: index 3 is one past
  // the last of three clients, gives error 64 and leaves the product ID at -1 instead of 0.
  CXString login("x"), host("y");
  int administrator = 1, productID = 0;
  unsigned registrationID = 9;
  EXPECT_EQ(0, list.getIndConnectedClient(3, &login, &host, &administrator, &registrationID, &productID));
  EXPECT_EQ(64u, takeErrorDetails().number);
  EXPECT_EQ("", utf8Of(login));
  EXPECT_EQ(-1, productID);
}

TEST_F(ListenerLists, TheClientPackListsEveryEntryAlsoOneWithoutAUser) {
  registeredClient("ann", {}, "10.1.2.3:5501");
  // Entered directly on the list with neither target nor user. Such an entry still counts and must
  // be listed, with no administrator flag.
  ASSERT_EQ(1, list.registerTarget(nullptr, nullptr, 0, 0, nullptr));
  tPackRef clientsPack;
  ASSERT_EQ(1, list.getConnectedClients(&clientsPack));
  tPackRef first, second;
  // The pack numbers its clients from 1, unlike the index of getIndConnectedClient, which starts
  // at 0.
  ASSERT_EQ(0, clientsPack->getPack(1, &first));
  ASSERT_EQ(0, clientsPack->getPack(2, &second));
  CXString login, host;
  int since = 0, administrator = 1;
  ASSERT_EQ(0, first->getString("USNM"_4cc, &login));
  ASSERT_EQ(0, first->getString("HosN"_4cc, &host));
  EXPECT_EQ("ann", utf8Of(login));
  EXPECT_EQ("10.1.2.3", utf8Of(host));
  ASSERT_EQ(0, second->getString("USNM"_4cc, &login));
  ASSERT_EQ(0, second->getLong("ToLg"_4cc, &since));
  ASSERT_EQ(0, second->getBool("IsAd"_4cc, &administrator));
  EXPECT_EQ("", utf8Of(login));
  // The entry carries the time at which it was registered, taken from the fixture's clock and cut
  // to whole seconds.
  EXPECT_EQ(int(now()), since);
  EXPECT_EQ(0, administrator);
}

TEST_F(ListenerLists, AnotherSessionCannotSubscribeOrUnregisterARegistration) {
  tClient& ann = registeredClient("ann");
  tClient& mallory = connectClient("mallory");
  const int annID = ann.registration.registrationID();
  tPackRef reply;
  // The requests are written out by hand because a client registration would send its own ID. Both
  // name ann's ID but come through mallory's session. They are answered with success, yet change
  // nothing; the checks below look at the list itself.
  ASSERT_EQ(kcomSuccess, mallory.serverObject->sendAndWait(kListCode,
                                                           packOf({{kgdbListCommandKey, int(kgdbListAddKind)},
                                                                   {kgdbListRegistrationKey, annID},
                                                                   {kgdbListKindKey, int(kActivity)}}),
                                                           nullptr, &reply, nullptr, 10000));
  ASSERT_EQ(kcomSuccess,
            mallory.serverObject->sendAndWait(
                kListCode, packOf({{kgdbListCommandKey, int(kgdbListUnregister)}, {kgdbListRegistrationKey, annID}}),
                nullptr, &reply, nullptr, 10000));
  EXPECT_EQ(1u, count());
  // The kind broadcast goes first and the general one serves as a marker. Had the subscription
  // taken effect, ann would have heard kPing before kPing + 1.
  ASSERT_EQ(1, list.sendToAllRegisteredTargets(kPing, kActivity, nullptr));
  ASSERT_EQ(1, list.sendToAllTargets(kPing + 1, nullptr));
  ASSERT_TRUE(eventually([&] { return !ann.heard().empty(); }));
  EXPECT_EQ(std::vector<unsigned>{kPing + 1}, ann.heard());
}

// The requests as the server sees them, each of one session's user; no
// transport is needed.
class ListenerListRequests : public OrvanComponentsTest {
 protected:
  unsigned count() {
    unsigned entries = 99;
    EXPECT_EQ(1, list.countTargets(&entries));
    return entries;
  }
  CServerTargetList list{0};
};

TEST_F(ListenerListRequests, AUserIsConnectedByTheExactUniqueIDOfItsContext) {
  FakeUserContext context("U-1");
  CInterfacePtr<IUserInfo> ann = newUser("ann");
  ASSERT_EQ(kcomSuccess, ann->setIUserContext(&context));
  // An entry without a user comes first, so the search has to pass over it to find ann behind it.
  ASSERT_EQ(1, list.registerTarget(nullptr, nullptr, 0, 0, nullptr));
  ASSERT_EQ(1, list.registerTarget(nullptr, ann, 0, 0, nullptr));
  // The unique ID is compared exactly: "U-1" is connected, while "u-1" is not. That differs from
  // the selection by login name, which ignores case. An ID that is merely unknown is a successful
  // answer of 0.
  const struct {
    const char* id;
    int result;
    int connected;
  } cases[] = {{"U-1", 1, 1}, {"u-1", 1, 0}, {"U-2", 1, 0}, {"", 0, 0}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.id);
    int connected = 7;
    EXPECT_EQ(each.result, list.isUserConnected(CXString(each.id), &connected));
    EXPECT_EQ(each.connected, connected);
  }
  // The context is a local variable, while the list is a member of the fixture and outlives it
  // with ann's entry. The user must therefore let go of the context here.
  ann->setIUserContext(nullptr);
}

TEST_F(ListenerListRequests, MalformedRequestsFailAndUnknownRegistrationsChangeNothing) {
  CInterfacePtr<IUserInfo> ann = newUser("ann");
  tPackRef reply;
  // Gives the list one entry with ID 1, so the rows below can name an existing registration (1)
  // and an unknown one (9), and every row can check that this entry survives.
  ASSERT_EQ(1, list.registerTarget(nullptr, ann, 0, 0, &reply));
  tPackRef stringCommand = packOf({});
  stringCommand->putString(kgdbListCommandKey, CXString("REGS"));
  tPackRef stringProduct = packOf({{kgdbListCommandKey, int(kgdbListRegister)}});
  stringProduct->putString(kgdbListProductIDKey, CXString("7"));
  // A missing value or one of the wrong type gives error 6, a command that is not known gives 42,
  // and a well-formed request for an ID that is not there succeeds without an error. The array
  // holds raw pointers, so each pack is detached from its temporary and the loop has to release
  // it.
  const struct {
    const char* what;
    IPack* request;
    tResultCode result;
    unsigned error;
  } cases[] = {
      {"no pack", nullptr, kcomFailure, 6},
      {"no command", packOf({{kgdbListRegistrationKey, 1}}).detach(), kcomFailure, 6},
      {"a command that is no Long", stringCommand.detach(), kcomFailure, 6},
      {"an unknown command", packOf({{kgdbListCommandKey, int("XXXX"_4cc)}}).detach(), kcomFailure, 42},
      {"a product ID that is no Long", stringProduct.detach(), kcomFailure, 6},
      {"AddL without its kind",
       packOf({{kgdbListCommandKey, int(kgdbListAddKind)}, {kgdbListRegistrationKey, 1}}).detach(), kcomFailure, 6},
      {"UNRG without its ID", packOf({{kgdbListCommandKey, int(kgdbListUnregister)}}).detach(), kcomFailure, 6},
      {"AddL of an unknown ID",
       packOf({{kgdbListCommandKey, int(kgdbListAddKind)}, {kgdbListRegistrationKey, 9}, {kgdbListKindKey, 5}})
           .detach(),
       kcomSuccess, 0},
      {"UNRG of an unknown ID",
       packOf({{kgdbListCommandKey, int(kgdbListUnregister)}, {kgdbListRegistrationKey, 9}}).detach(), kcomSuccess, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    tPackRef answer;
    EXPECT_EQ(each.result, list.handleMessage(ann, each.request, nullptr, &answer));
    EXPECT_EQ(each.error, takeErrorDetails().number);
    // No row produces a reply, not even those that succeed.
    EXPECT_FALSE(answer);
    EXPECT_EQ(1u, count());
    if (each.request) each.request->Release();
  }
  tPackRef answer;
  ASSERT_EQ(kcomSuccess,
            list.handleMessage(ann, packOf({{kgdbListCommandKey, int(kgdbListRegister)}, {kgdbListProductIDKey, 2133}}),
                               nullptr, &answer));
  int registrationID = 0;
  ASSERT_EQ(0, answer->getLong(kgdbListRegistrationKey, &registrationID));
  // The next ID is 2: none of the requests above used one up, including the register request that
  // was refused for its product ID.
  EXPECT_EQ(2, registrationID);
}

TEST_F(ListenerLists, TheClientRegistrationKeepsItsStates) {
  // Before it is bound, a missing sink is reported first, with error 30; with a sink the missing
  // binding gives 14. Unregistering where nothing is registered succeeds.
  tProxyRegistration unbound;
  tRecordingSink sink;
  EXPECT_EQ(0, unbound.registerTarget(nullptr));
  EXPECT_EQ(30u, takeErrorDetails().number);
  EXPECT_EQ(0, unbound.registerTarget(&sink));
  EXPECT_EQ(14u, takeErrorDetails().number);
  EXPECT_EQ(0, unbound.addTargetListener(kActivity));
  EXPECT_EQ(14u, takeErrorDetails().number);
  EXPECT_EQ(1, unbound.unregisterTarget());

  tClient& ann = registeredClient("ann");
  // Binding twice and registering twice are both refused with error 75, and the existing
  // registration stays: the list still has its one entry.
  EXPECT_EQ(0, ann.registration.initialize(ann.serverObject, kListCode));
  EXPECT_EQ(75u, takeErrorDetails().number);
  EXPECT_EQ(0, ann.registration.registerTarget(&ann.sink));
  EXPECT_EQ(75u, takeErrorDetails().number);
  EXPECT_EQ(1, count());

  // A registration whose server has gone is forgotten without an error.
  // Until the client's IO thread reads the closed connection, a send still
  // lands in the socket's buffer and succeeds.
  server->shutDown(2000);
  ASSERT_TRUE(eventually([&] { return ann.channel->isAccessible() != kcomSuccess; }));
  // The call returns 0 because the server could not be told, but the client's ID is cleared all
  // the same and no error stays on the thread.
  EXPECT_EQ(0, ann.registration.unregisterTarget());
  EXPECT_EQ(-1, ann.registration.registrationID());
  EXPECT_EQ(0u, takeErrorDetails().number);
}

// What the server learns and what a proxy's closing and rebinding leave.
TEST_F(ListenerLists, TheRegistrationCarriesTheProductAndEndsQuietlyWhenTheConnectionWent) {
  tProductInfo* product = nullptr;
  int isSet = 0;
  ASSERT_EQ(1, updGetInfo(&product, &isSet));
  // Works on a copy of the current information and changes the kind alone. This has to happen
  // before the client registers, because the registration request carries the product kind, which
  // the list then reports as the product ID.
  tProductInfo desktop = *product;
  desktop.productKind = kupdKindDesktopClient;
  ASSERT_EQ(1, updSetInfo(&desktop));
  tClient& ann = registeredClient("ann");
  CXString login, host;
  int administrator = 0, productID = -1;
  unsigned registrationID = 0;
  ASSERT_EQ(1, list.getIndConnectedClient(0, &login, &host, &administrator, &registrationID, &productID));
  EXPECT_EQ(int(kupdKindDesktopClient), productID);
  EXPECT_EQ(unsigned(ann.registration.registrationID()), registrationID);

  // With the server gone, exit has nobody to unregister from. It must still clear the ID and leave
  // no error, after which the same registration can be bound again.
  server->shutDown(2000);
  ann.registration.exit();
  EXPECT_EQ(0u, takeErrorDetails().number);
  EXPECT_EQ(-1, ann.registration.registrationID());
  // Released, the registration binds again.
  EXPECT_EQ(1, ann.registration.initialize(ann.serverObject, kListCode));
}

// A process that never said what product it is registers as product 0.
TEST_F(ListenerLists, WithoutProductInformationTheRegistrationCarriesProductZero) {
  tProductInfo* product = nullptr;
  int isSet = 0;
  ASSERT_EQ(1, updGetInfo(&product, &isSet));
  // Copied before the information is forgotten, so that it can be put back below.
  tProductInfo desktop = *product;
  desktop.productKind = kupdKindDesktopClient;
  ASSERT_EQ(1, updSetInfo(&desktop));
  updForgetInfo();
  registeredClient("ann");
  // Restored once the client has registered, so that later tests in this process find product
  // information. The entry keeps the 0 it was registered with.
  ASSERT_EQ(1, updSetInfo(&desktop));
  CXString login, host;
  int administrator = 0, productID = -1;
  unsigned registrationID = 0;
  ASSERT_EQ(1, list.getIndConnectedClient(0, &login, &host, &administrator, &registrationID, &productID));
  EXPECT_EQ(0, productID);
}

// Registrations, sweeps and broadcasts from many threads while peers go.
TEST_F(ListenerLists, ConcurrentRegistrationsSweepsAndBroadcastsKeepTheListWhole) {
  std::vector<tClient*> peers;
  for (const char* login : {"a1", "a2", "a3"}) {
    // The first peer uses the shared connection; the second and third get their own, so that they
    // can be cut off without harming the first.
    peers.push_back(&registeredClient(login, {kgdbKindConnectedClients}, "127.0.0.1:4000", login[1] != '1'));
  }
  std::atomic<bool> running{true};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    while (running) list.sendToAllTargets(kPing, nullptr);
  });
  // Sweeps the list by connection and by closing time while the first thread broadcasts over it,
  // and counts the clients in between.
  threads.emplace_back([&] {
    while (running) {
      list.removeDisconnectedTargets();
      list.checkAndCloseTargets(0);
      unsigned total = 0;
      list.countConnectedClients(&total, nullptr);
    }
  });
  // Adds and removes 200 short-lived entries. The same user registers and unregisters, since a
  // registration is not given up for another session.
  threads.emplace_back([&] {
    CInterfacePtr<IUserInfo> local = newUser("local");
    for (int round = 0; round < 200; ++round) {
      tPackRef reply;
      list.registerTarget(nullptr, local, 0, 0, &reply);
      int id = 0;
      reply->getLong(kgdbListRegistrationKey, &id);
      list.unregisterTarget(local, packOf({{kgdbListRegistrationKey, id}}));
    }
  });
  // Both connections are cut while all three threads are at work, so entries vanish in the middle
  // of broadcasts and sweeps.
  client->removeChannel(peers[1]->channel);
  client->removeChannel(peers[2]->channel);
  // This thread ends by itself after its rounds and is joined first; until then its passing
  // entries could disturb the count of 1 that is awaited next.
  threads[2].join();
  // Each try broadcasts again, since it is through sending and sweeping that the lost peers are
  // found and dropped. Only the first peer's entry may remain.
  EXPECT_TRUE(eventually([&] {
    list.sendToAllTargets(kPing, nullptr);
    return count() == 1;
  }));
  // The two endless threads are stopped only now, so the list reached its final state while still
  // under load.
  running = false;
  threads[0].join();
  threads[1].join();
  // The broadcasts travel to the peer on its own connection.
  EXPECT_TRUE(eventually([&] { return !peers[0]->heard().empty(); }));
}

}  // namespace
