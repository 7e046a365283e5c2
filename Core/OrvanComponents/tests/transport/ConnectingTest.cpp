// Connecting to server objects over loopback TCP: a threaded server with
// recording server objects, one that checks logins itself and one that
// leaves them to the system's accounts, and a threaded client whose
// proxies are the test module's (fixtures/TransportTestClasses.h). Raw
// sockets stand in for a client or a server where a test must see or
// forge the hand-shake's packs.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IAssetStoreMgr.h"
#include "IObjectPack.h"
#include "IServerDatabases.h"
#include "ISetProgress.h"
#include "IUserAuthentication.h"
#include "RecordingRelay.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "TransportTestClasses.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/ExcludeList.h"
#include "transport/FrameFormat.h"
#include "transport/KnownServers.h"
#include "transport/LoginThrottle.h"
#include "transport/MessageCodes.h"
#include "transport/SecurityLog.h"
#include "transport/RefusingAuthentication.h"
#include "transport/ServerIdentity.h"
#include "transport/SocketAddress.h"
#include "transport/TransportClock.h"
#include "transport/TransportPreferences.h"
#include "transport/opensslLibraries.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kConnectMs = 10000;
// A server object class of the tests' own.
constexpr _GUID kPlainObjectClass = {0x5EC0DE22, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};

// A server object that records the users of the calls it serves; with
// `authenticating` it also checks logins against its own passwords.
class tServerObject final : public IMessageSink, public tRefusingAuthentication {
 public:
  struct tCall {
    std::string login;
    std::string address;
    unsigned permissions;
    int isASM;
  };

  explicit tServerObject(bool authenticating) : m_authenticating(authenticating) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IMessageSink) {
      *out = static_cast<IMessageSink*>(this);
    } else if (iid == IID_IUserAuthentication && m_authenticating) {
      *out = static_cast<IUserAuthentication*>(this);
    } else {
      return kcomFailure;
    }
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack*, ITarget*, IPack**, IUnknown**) override {
    if (code == kmsgPeerGone) return kcomSuccess;
    tCall call = {"", "", 0, 0};
    CXString text;
    caller->getLoginName(&text);
    call.login = utf8Of(text);
    caller->getAddressString(&text);
    call.address = utf8Of(text);
    caller->getProductPermissions(&call.permissions);
    caller->getIsASM(&call.isASM);
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(call);
    return kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }

  tResultCode authenticateUser(const CXString& login, const CXString& password, int* isAdministrator) override {
    std::lock_guard<std::mutex> guard(m_lock);
    checked.push_back(utf8Of(login) + "/" + utf8Of(password));
    *isAdministrator = 0;
    const auto found = passwords.find(utf8Of(login));
    return found != passwords.end() && found->second == utf8Of(password) ? kcomSuccess : kcomFailure;
  }
  tResultCode changePassword(const CXString& login, const CXString& oldPassword,
                             const CXString& newPassword) override {
    std::lock_guard<std::mutex> guard(m_lock);
    std::string& stored = passwords[utf8Of(login)];
    if (stored != utf8Of(oldPassword)) return kcomFailure;
    stored = utf8Of(newPassword);
    return kcomSuccess;
  }
  tResultCode fillUserInfo(const CXString&, IUserInfo*, int* writeAccess) override {
    if (!grantsWriting) *writeAccess = 0;
    return kcomSuccess;
  }
  std::vector<tCall> calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
  }

  std::map<std::string, std::string> passwords;
  std::vector<std::string> checked;  // "login/password" of each check
  bool grantsWriting = true;

 private:
  const bool m_authenticating;
  std::mutex m_lock;
  std::vector<tCall> m_calls;
  std::atomic<u32> m_references{0};
};

CInterfacePtr<IUserInfo> user(const char* login, const char* password) {
  CInterfacePtr<IUserInfo> made;
  EXPECT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&made)));
  made->setLoginName(CXString(login));
  made->setPassword(CXString(password));
  return made;
}

int longOf(IPack* pack, u32 key) {
  int value = -1;
  CuerSilentScope silent;
  if (pack) pack->getLong(key, &value);
  return value;
}

size_t streamChannels(CConnectionManager* manager) {
  std::vector<CInterfacePtr<IChannel>> channels;
  manager->getChannels(&channels);
  size_t count = 0;
  for (const CInterfacePtr<IChannel>& channel : channels) {
    tChannelType type = kChannelBroadcast;
    channel->getChannelType(&type);
    count += type == kChannelStream;
  }
  return count;
}

class Connecting : public ConnectionManagerTest {
 protected:
  void SetUp() override {
    ConnectionManagerTest::SetUp();
    const osFileSpec classes(TRANSPORT_TEST_CLASSES);
    ASSERT_EQ(1, comregRegisterModule(&classes));
    root.passwords = {{"ann", "secret"}};
  }
  void TearDown() override {
    for (tManagerRef* manager : {&client, &server}) {
      if (manager->manager) (*manager)->shutDown(2000);
    }
    client = tManagerRef();
    server = tManagerRef();
    emptyExcludeList();
    ConnectionManagerTest::TearDown();
  }

  // A server of `version` with the two server objects (threaded unless
  // told), and a threaded client.
  void start(u32 version = 7, bool threadedServer = true) {
    // A server's refusals name its product; a refusal that names none
    // puts the server on the exclude list.
    productKind = kupdKindTarnisServer;
    server = serverManager(threadedServer, version);
    ASSERT_EQ(1, server->setServerObject(static_cast<IMessageSink*>(&root), CLSID_CDBManagerServer));
    ASSERT_EQ(1, server->setServerObject(static_cast<IMessageSink*>(&plain), kPlainObjectClass));
    client = clientManager(true);
  }

  std::string serverAddress(const char* host = "127.0.0.1") const {
    return std::string(host) + ":" + std::to_string(serverPort);
  }

 public:
  static double clockNow() { return now(); }
  static void moveClockTo(double seconds) { setNow(seconds); }

 protected:
  // createConnection's result; the proxy's target in *target.
  int connect(IUserInfo* who, const _GUID& serverClass = CLSID_CDBManagerServer, std::string address = "",
              ITarget** target = nullptr, unsigned ms = kConnectMs) {
    CInterfacePtr<IUnknown> proxy;
    const int connected = client->createConnection(CLSID_TestProxy, serverClass,
                                                   CXString((address.empty() ? serverAddress() : address).c_str()),
                                                   who, 1, ms, &proxy);
    EXPECT_EQ(connected, proxy ? 1 : 0);
    if (connected && target) {
      CInterfacePtr<ITestProxy> test;
      EXPECT_EQ(kcomSuccess, proxy->QueryInterface(IID_ITestProxy, reinterpret_cast<void**>(&test)));
      *target = test->target();
      if (*target) (*target)->AddRef();
    }
    return connected;
  }

  // The sinks outlive the managers, whose targets hold them.
  tServerObject root{true};
  tServerObject plain{false};
  tManagerRef server;
  tManagerRef client;
};

// The transport's waits for its clock (a login the throttle holds): with
// `jumping` the clock moves to the time waited for at once, else the
// wait is recorded for the test, which moves the clock itself.
struct tClockWaits {
  static void handle(double due) {
    std::lock_guard<std::mutex> guard(lock);
    if (jumping) {
      if (Connecting::clockNow() < due) Connecting::moveClockTo(due);
      return;
    }
    waitedFor.push_back(due);
    changed.notify_all();
  }
  // The next time waited for that the test has not taken, within 10 s; 0
  // when none comes.
  static double next() {
    std::unique_lock<std::mutex> guard(lock);
    if (!changed.wait_for(guard, std::chrono::seconds(10), [] { return taken < waitedFor.size(); })) return 0;
    return waitedFor[taken++];
  }
  static inline std::mutex lock;
  static inline std::condition_variable changed;
  static inline bool jumping = true;
  static inline std::vector<double> waitedFor;
  static inline size_t taken = 0;
};

// A request of a client of the test's own: 'soRQ' for the root, as `who`
// (none when null).
tPackRef connectRequest(int serial, IUserInfo* who = nullptr) {
  tPackRef request;
  EXPECT_EQ(0, createRecPackInstance(&request));
  request->putLong(kmsgKindKey, int(kmsgConnectRequest));
  request->putLong(kmsgVersionKey, 7);
  request->putLong(kmsgSerialKey, serial);
  request->putGUID("cSOC"_4cc, CLSID_CDBManagerServer);
  if (who) {
    CInterfacePtr<IObjectPack> packed;
    tPackRef userPack;
    EXPECT_EQ(kcomSuccess, who->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&packed)));
    EXPECT_EQ(0, packed->getPack(&userPack));
    request->putPack("cUIN"_4cc, userPack);
  }
  return request;
}

// The kind of the answer to a connection request `request` sent through
// `client` (0 when none comes within 10 s).
u32 answerKind(tTlsClient& client, IPack* request) {
  if (!client.send(frameOf(request))) return 0;
  bool closed = false;
  const std::string header = client.receive(4, 10000, &closed);
  if (header.size() != 4) return 0;
  const std::string body =
      client.receive(frameWord(reinterpret_cast<const unsigned char*>(header.data())), 10000, &closed);
  tPackRef answer = newPack();
  loadUnchecked(answer, body.data(), unsigned(body.size()));
  if (comFailed(answer->swap(0))) return 0;
  return u32(longOf(answer, kmsgKindKey));
}

TEST_F(Connecting, AClientGetsAProxyWhoseCallsReachTheServerObjectAsTheServersUser) {
  start();
  CInterfacePtr<ITarget> target;
  ASSERT_EQ(1, connect(user("ann", "secret"), CLSID_CDBManagerServer, "", &target)) << takeErrorDetails().number;
  ASSERT_TRUE(target);
  tPackRef reply;
  ASSERT_EQ(kcomSuccess, target->sendAndWait(5, nullptr, nullptr, &reply, nullptr, kConnectMs));
  const std::vector<tServerObject::tCall> calls = root.calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("ann", calls[0].login);
  EXPECT_EQ(0u, calls[0].address.find("127.0.0.1:")) << calls[0].address;
  EXPECT_EQ(kuiWriteAccess, calls[0].permissions);
  EXPECT_EQ(0, calls[0].isASM);
  EXPECT_EQ(std::vector<std::string>{"ann/secret"}, root.checked);

  // An address without a port is given the client port ("PortNumber", the
  // server's here) before the exclude list is asked.
  EXPECT_EQ(1, connect(user("ann", "secret"), CLSID_CDBManagerServer, "127.0.0.1"));
  const std::string excluded = "10.255.0.1";
  checkExcludeList(CXString((excluded + ":" + std::to_string(serverPort)).c_str()), 1);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(0, connect(user("ann", "secret"), CLSID_CDBManagerServer, excluded));
  EXPECT_EQ(3015u, takeErrorDetails().number);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST_F(Connecting, RefusedConnectionsRaiseTheServersErrorAndLeaveNoChannel) {
  start();
  const struct {
    const char* login;  // null: no user information
    const char* password;
    const _GUID* serverClass;
    unsigned error;
  } cases[] = {
      {nullptr, nullptr, &CLSID_CDBManagerServer, 86},
      {"ann", "wrong", &CLSID_CDBManagerServer, 86},
      {"", "", &kPlainObjectClass, 86},
      {"nobody-of-this-system", "x", &kPlainObjectClass, 86},
      {"ann", "secret", &CLSID_CAssetStoreMgr, 87},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login ? c.login : "(no user)");
    EXPECT_EQ(0, connect(c.login ? static_cast<IUserInfo*>(user(c.login, c.password)) : nullptr, *c.serverClass));
    EXPECT_EQ(c.error, takeErrorDetails().number);
    EXPECT_EQ(0u, streamChannels(client.manager));
  }
  EXPECT_TRUE(root.calls().empty());
}

TEST_F(Connecting, APendingPasswordChangeComesBeforeTheLogin) {
  start();
  root.passwords = {{"ann", "old"}};
  CInterfacePtr<IUserInfo> ann = user("ann", "old");
  CXString oldPassword("old"), newPassword("new");
  ann->setCommand(1, &oldPassword, &newPassword);
  ASSERT_EQ(1, connect(ann)) << takeErrorDetails().number;
  EXPECT_EQ("new", root.passwords["ann"]);
  EXPECT_EQ(std::vector<std::string>{"ann/new"}, root.checked);
}

TEST_F(Connecting, TheAssetStoreManagerMayServeUnauthenticatedSessions) {
  setPreference(kprefUseAuthenticatedASMSessionsKey, 0);
  start();
  ASSERT_EQ(1, server->setServerObject(static_cast<IMessageSink*>(&root), CLSID_CAssetStoreMgr));
  CInterfacePtr<ITarget> target;
  ASSERT_EQ(1, connect(user("guest", "-"), CLSID_CAssetStoreMgr, "", &target)) << takeErrorDetails().number;
  tPackRef reply;
  ASSERT_EQ(kcomSuccess, target->sendAndWait(5, nullptr, nullptr, &reply, nullptr, kConnectMs));
  ASSERT_EQ(1u, root.calls().size());
  EXPECT_EQ(1, root.calls()[0].isASM);
  EXPECT_TRUE(root.checked.empty());
  // Every other server object still checks its users.
  EXPECT_EQ(0, connect(user("guest", "-")));
  EXPECT_EQ(86u, takeErrorDetails().number);
}

// A client of the test's own: the hand-shake's packs as they travel.
TEST_F(Connecting, TheServersUserMayWriteOnlyAsTheLoginGranted) {
  start();
  const struct {
    int wanted;
    bool granted;
    int answered;
    unsigned permissions;
  } cases[] = {
      {1, true, 1, kuiWriteAccess},
      {0, true, 0, 0},
      {1, false, 0, 0},
  };
  size_t callsBefore = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted * 10 + c.granted);
    root.grantsWriting = c.granted;
    tSocketAddress address = {};
    initAddressHost(&address, serverPort, CXString("127.0.0.1"));
    CTCP_Socket near;
    ASSERT_EQ(1, near.create());
    ASSERT_EQ(1, near.connect(address));
    const tChannelRef peer = clientEndOver(near, "127.0.0.1:5000");
    ASSERT_TRUE(peer);
    tPackRef request, userPack;
    ASSERT_EQ(0, createRecPackInstance(&request));
    request->putLong(kmsgKindKey, int(kmsgConnectRequest));
    request->putLong(kmsgVersionKey, 7);
    request->putLong(kmsgSerialKey, 1);
    request->putGUID("cSOC"_4cc, CLSID_CDBManagerServer);
    request->putBool("cFWr"_4cc, c.wanted);
    CInterfacePtr<IObjectPack> packed;
    ASSERT_EQ(kcomSuccess, user("ann", "secret")->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&packed)));
    ASSERT_EQ(0, packed->getPack(&userPack));
    request->putPack("cUIN"_4cc, userPack);
    ASSERT_TRUE(writePackNow(peer, request));
    const tPackRef answer = nextPack(peer);
    ASSERT_EQ(kmsgConnectReply, kindOf(answer));
    int writeAccess = -1;
    EXPECT_EQ(0, answer->getBool("cFWr"_4cc, &writeAccess));
    EXPECT_EQ(c.answered, writeAccess);
    EXPECT_EQ(1, longOf(answer, kmsgSerialKey));
    EXPECT_EQ(7, longOf(answer, kmsgVersionKey));

    tPackRef call;
    ASSERT_EQ(0, createRecPackInstance(&call));
    call->putLong(kmsgKindKey, int(kmsgObjectMessage));
    call->putLong(kmsgSerialKey, 2);
    call->putLong(kmsgTargetIDKey, longOf(answer, kmsgTargetIDKey));
    call->putLong(kmsgMessageCodeKey, 5);
    ASSERT_TRUE(writePackNow(peer, call));
    EXPECT_EQ(kmsgObjectReply, kindOf(nextPack(peer)));
    const std::vector<tServerObject::tCall> calls = root.calls();
    ASSERT_EQ(callsBefore + 1, calls.size());
    EXPECT_EQ(c.permissions, calls.back().permissions);
    callsBefore = calls.size();
  }
}

TEST_F(Connecting, AServerOfAnOlderVersionIsExcludedUntilTheListExpires) {
  start(6);
  const std::string address = serverAddress();
  EXPECT_EQ(0, connect(user("ann", "secret")));
  EXPECT_EQ(3015u, takeErrorDetails().number);
  EXPECT_EQ(1, checkExcludeList(CXString(address.c_str()), 0));
  EXPECT_EQ(0, connect(user("ann", "secret")));
  EXPECT_EQ(3015u, takeErrorDetails().number);
  EXPECT_EQ(0u, streamChannels(client.manager));

  // An hour later the address is tried again: a listener that never
  // answers now stands at the port, and the client says so.
  advance(kExcludeListLife + 1);
  server->shutDown(2000);
  server = tManagerRef();
  tLoopbackListener silent;
  const std::string silentAddress = "127.0.0.1:" + std::to_string(ntohs(silent.address.sin_port));
  checkExcludeList(CXString(silentAddress.c_str()), 1);
  advance(kExcludeListLife + 1);
  EXPECT_EQ(0, connect(user("ann", "secret"), CLSID_CDBManagerServer, silentAddress, nullptr, 300));
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(76u, error.number);
  EXPECT_EQ(silentAddress, error.param);
  EXPECT_EQ(0u, streamChannels(client.manager));
}

TEST_F(Connecting, AnAcknowledgementOfAServerTooOldIsRefused) {
  client = clientManager(true);
  tLoopbackListener listener;
  std::thread oldServer([&] {
    tSocketAddress from = {};
    CTCP_Socket far;
    ASSERT_EQ(1, listener.socket.accept(&from, &far));
    const tChannelRef peer = serverEndOver(far, "127.0.0.1:5000");
    const tPackRef request = nextPack(peer);
    tPackRef answer;
    ASSERT_EQ(0, createRecPackInstance(&answer));
    answer->putLong(kmsgKindKey, int(kmsgConnectReply));
    answer->putLong(kmsgTargetIDKey, 1);
    answer->putLong("cPID"_4cc, 0);
    answer->putLong(kmsgSerialKey, longOf(request, kmsgSerialKey));
    answer->putLong(kmsgVersionKey, 6);
    writePackNow(peer, answer);
    nextPack(peer);  // until the client closes
  });
  const std::string address = "127.0.0.1:" + std::to_string(ntohs(listener.address.sin_port));
  EXPECT_EQ(0, connect(user("ann", "secret"), CLSID_CDBManagerServer, address));
  EXPECT_EQ(85u, takeErrorDetails().number);
  EXPECT_EQ(0u, streamChannels(client.manager));
  oldServer.join();
}

// The user of an interactive product may cancel a connect that takes
// long; a product without a user interface connects on the calling
// thread, never asking.
TEST_F(Connecting, ACancelledConnectFailsWith1AndAProductWithoutUIConnectsDirectly) {
  start();
  const osFileSpec classes(TRANSPORT_TEST_CLASSES);
  const osFileSpec module(ORVANCOMPONENTS_MODULE_PATH);
  ASSERT_EQ(1, comregUnregister(&CLSID_CProgressDialog));
  ASSERT_EQ(1, comregRegister(&classes, &CLSID_CProgressDialog, nullptr, nullptr, 0, nullptr));
  // A listener whose queue is full: the connect waits for it.
  const int full = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof bound;
  ASSERT_EQ(0, ::bind(full, reinterpret_cast<sockaddr*>(&bound), sizeof bound));
  ASSERT_EQ(0, ::listen(full, 0));
  ASSERT_EQ(0, ::getsockname(full, reinterpret_cast<sockaddr*>(&bound), &length));
  const int queued = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(0, ::connect(queued, reinterpret_cast<sockaddr*>(&bound), sizeof bound));

  // Whether the connecting thread may show a user interface.
  updSetThreadHasUI(1);
  const std::string waiting = "127.0.0.1:" + std::to_string(ntohs(bound.sin_port));
  EXPECT_EQ(0, connect(user("ann", "secret"), CLSID_CDBManagerServer, waiting));
  EXPECT_EQ(1u, takeErrorDetails().number);
  EXPECT_EQ(0u, streamChannels(client.manager));

  updSetThreadHasUI(0);
  EXPECT_EQ(1, connect(user("ann", "secret"))) << takeErrorDetails().number;
  updExit();

  ::close(queued);
  ::close(full);
  ASSERT_EQ(1, comregUnregister(&CLSID_CProgressDialog));
  ASSERT_EQ(1, comregRegister(&module, &CLSID_CProgressDialog, nullptr, nullptr, 0, nullptr));
}

}  // namespace

namespace {

// Three hundred guesses at ann's password over one connection, then the
// right one: each guess after the fifth waits its turn (one second,
// doubling up to thirty), the right one as long as the last guess;
// meanwhile bob, from another address, logs in at once, and a success lets
// ann in at once again.
TEST_F(Connecting, FailedLoginsWaitLongerWhileOtherUsersLogInAtOnce) {
  start();
  root.passwords = {{"ann", "secret"}, {"bob", "bobs"}};
  // The guesses come from 127.0.0.2, bob's login from 127.0.0.1.
  tTlsClient guesser(serverPort, "127.0.0.1", "127.0.0.2");
  ASSERT_TRUE(guesser.connected());
  tClockWaits::jumping = true;
  transportClockSetWaitHandler(tClockWaits::handle);
  const double started = now();
  for (int guess = 0; guess < 300; ++guess) {
    const std::string password = "guess" + std::to_string(guess);
    ASSERT_EQ(kmsgErrorReply, answerKind(guesser, connectRequest(guess + 1, user("ann", password.c_str())))) << guess;
  }
  EXPECT_EQ(1 + 2 + 4 + 8 + 16 + 30.0 * 290, now() - started);
  EXPECT_EQ(300u, root.checked.size()) << "every guess is checked, in its turn";

  tClockWaits::jumping = false;
  u32 rightOne = 0;
  std::thread ann([&] { rightOne = answerKind(guesser, connectRequest(301, user("ann", "secret"))); });
  const double due = tClockWaits::next();
  EXPECT_EQ(30.0, due - now());
  // Held, the right password waits outside every lock of the server's.
  EXPECT_EQ(1, connect(user("bob", "bobs"))) << takeErrorDetails().number;
  EXPECT_EQ(301u, root.checked.size()) << "only bob's login was checked";
  setNow(due);
  transportClockMoved();
  ann.join();
  EXPECT_EQ(kmsgConnectReply, rightOne);
  // The success reset ann's and the address's counts: no wait.
  EXPECT_EQ(kmsgErrorReply, answerKind(guesser, connectRequest(302, user("ann", "guess"))));
  EXPECT_EQ(kmsgConnectReply, answerKind(guesser, connectRequest(303, user("ann", "secret"))));
  EXPECT_EQ(1u, tClockWaits::waitedFor.size());
  transportClockSetWaitHandler(nullptr);
}

// A server without threads serves each request on the thread that pumps
// its events: a login the throttle held comes back to that thread once its
// turn has come, and is answered like the others. The six requests are
// those of a fuzz input that found a held login left unanswered.
TEST_F(Connecting, AServerWithoutThreadsAnswersTheLoginsItsThrottleHeld) {
  start(7, false);
  std::atomic<bool> stop{false};
  std::thread pump([&] {
    while (!stop) server->handleIncomingRequests(20);
  });
  tTlsClient guesser(serverPort, "127.0.0.1", "127.0.0.2");
  ASSERT_TRUE(guesser.connected());
  tClockWaits::jumping = true;
  transportClockSetWaitHandler(tClockWaits::handle);
  const double started = now();
  for (int guess = 1; guess <= CLoginThrottle::kFreeFailures + 1; ++guess) {
    EXPECT_EQ(kmsgErrorReply, answerKind(guesser, connectRequest(guess, user("ann", "guess")))) << guess;
  }
  EXPECT_EQ(CLoginThrottle::kFirstWait, now() - started) << "the sixth waited its turn";
  EXPECT_EQ(kmsgConnectReply, answerKind(guesser, connectRequest(7, user("ann", "secret"))));
  transportClockSetWaitHandler(nullptr);
  stop = true;
  pump.join();
}

// Until its user has logged in a connection may send no frame longer than
// 64 KiB, plain or compressed: a longer one closes it as soon as its header
// has come. Afterwards LargestPackSize bounds its frames.
TEST_F(Connecting, BeforeALoginAFrameLongerThan64KiBClosesTheConnection) {
  start();
  const struct {
    const char* what;
    u32 header;
  } cases[] = {{"plain, a GiB less one", 0x3FFFFFFF},
               {"compressed, 1023 MiB", kFrameFlag | (1023u << 20)},
               {"one byte too many", kLargestFrameBeforeLogin + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tTlsClient guest(serverPort);
    ASSERT_TRUE(guest.connected());
    std::string header(4, '\0');
    putFrameWord(c.header, reinterpret_cast<unsigned char*>(header.data()));
    ASSERT_TRUE(guest.send(header + std::string(1024, 'x')));
    EXPECT_TRUE(guest.closedByServer(10000));
  }
  // A frame of 64 KiB is read (and, holding no user, refused).
  tTlsClient guest(serverPort);
  ASSERT_TRUE(guest.connected());
  tPackRef request = connectRequest(5);
  const std::string filler(kLargestFrameBeforeLogin - 200, 'f');
  request->putItemPtr("fill"_4cc, "Byte"_4cc, reinterpret_cast<const unsigned char*>(filler.data()),
                      unsigned(filler.size()));
  const std::string frame = frameOf(request);
  ASSERT_LE(frame.size() - 4, size_t(kLargestFrameBeforeLogin));
  ASSERT_TRUE(guest.send(frame));
  bool closed = false;
  const std::string answer = guest.receive(4, 10000, &closed);
  EXPECT_EQ(4u, answer.size()) << "an error reply's frame";
  // A logged-in client sends larger packs.
  CInterfacePtr<ITarget> target;
  ASSERT_EQ(1, connect(user("ann", "secret"), CLSID_CDBManagerServer, "", &target));
  tPackRef large = packOfSize(1 << 20, 3, false), reply;
  EXPECT_EQ(kcomSuccess, target->sendAndWait(5, large, nullptr, &reply, nullptr, kConnectMs));
  EXPECT_EQ(1u, root.calls().size());
}

// All connections together hold at most IncomingFramesBudget of frames
// they have not received whole: the one that would exceed it is closed,
// the others read on.
TEST_F(Connecting, PartlyReceivedFramesOfAllConnectionsStayWithinTheBudget) {
  setPreference(kprefIncomingFramesBudgetKey, 160 * 1024);
  start();
  tPackRef request = connectRequest(7);
  const std::string filler(60 * 1024, 'f');
  request->putItemPtr("fill"_4cc, "Byte"_4cc, reinterpret_cast<const unsigned char*>(filler.data()),
                      unsigned(filler.size()));
  const std::string frame = frameOf(request);
  const std::string begun = frame.substr(0, frame.size() - 10);
  std::vector<std::unique_ptr<tTlsClient>> guests;
  for (int index = 0; index < 3; ++index) {
    guests.push_back(std::make_unique<tTlsClient>(serverPort));
    ASSERT_TRUE(guests.back()->connected());
    ASSERT_TRUE(guests.back()->send(begun));
  }
  // The third frame's room would pass 160 KiB: its connection goes; the
  // first two end their frames and are answered.
  EXPECT_TRUE(guests[2]->closedByServer(10000));
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(guests[index]->send(frame.substr(begun.size())));
    bool closed = false;
    EXPECT_EQ(4u, guests[index]->receive(4, 10000, &closed).size());
  }
}

}  // namespace

namespace {

// The forms in which a text could stand in packs: UTF-8, UTF-16 of either
// byte order.
std::vector<std::string> formsOf(const std::string& text) {
  std::string big, little;
  for (const char letter : text) {
    big += std::string{'\0', letter};
    little += std::string{letter, '\0'};
  }
  return {text, big, little};
}

std::string identityFile(const TestFolder& folder, const char* name) {
  const std::string path = folder.path(name);
  CServerIdentity identity(opensslCalls(nullptr));
  EXPECT_EQ(1, identity.writeNew(path)) << takeErrorDetails().param;
  return path;
}

// A login and a call through a relay: the relay sees a TLS hand-shake and
// records, neither the password nor the call's text in any of its forms.
TEST_F(Connecting, AListenerOnTheWireSeesNeitherThePasswordNorWhatACallCarries) {
  start();
  root.passwords = {{"ann", "Lantern-7361-secret"}};
  tRecordingRelay relay(serverPort);
  ASSERT_NE(0u, relay.port());
  CInterfacePtr<ITarget> target;
  ASSERT_EQ(1, connect(user("ann", "Lantern-7361-secret"), CLSID_CDBManagerServer,
                       "127.0.0.1:" + std::to_string(relay.port()), &target))
      << takeErrorDetails().number;
  tPackRef data = newPack(), reply;
  ASSERT_EQ(0, data->putString("text"_4cc, CXString("Saffron record of the catalog")));
  ASSERT_EQ(kcomSuccess, target->sendAndWait(5, data, nullptr, &reply, nullptr, kConnectMs));
  ASSERT_EQ(1u, root.calls().size());
  target = nullptr;
  client->shutDown(2000);
  const std::string capture = relay.capture();
  ASSERT_GT(capture.size(), 100u);
  EXPECT_EQ('\x16', capture[0]) << "the client's first bytes begin a TLS hand-shake";
  for (const char* secret : {"Lantern-7361-secret", "Saffron record"}) {
    for (const std::string& form : formsOf(secret)) {
      EXPECT_EQ(std::string::npos, capture.find(form)) << secret;
    }
  }
}

// A client pins the certificate a server shows the first time and refuses
// the server once it shows another; one that trusts certificate
// authorities takes the certificates they vouch for, for the address it
// connects to, and refuses others.
TEST_F(Connecting, AServerShowingAnotherCertificateThanTheOnePinnedIsRefused) {
  const std::string first = identityFile(store.folder, "first.pem");
  const std::string second = identityFile(store.folder, "second.pem");
  ASSERT_EQ(1, CPrefs().setPrefString(kprefServerCertificateFileKey, CXString(first.c_str())));
  start();
  ASSERT_EQ(1, connect(user("ann", "secret"))) << takeErrorDetails().number;
  const std::string pinned = knownServerFingerprint(serverAddress());
  EXPECT_EQ(64u, pinned.size());
  ASSERT_EQ(1, connect(user("ann", "secret"))) << "the same certificate again";

  ASSERT_EQ(1, CPrefs().setPrefString(kprefServerCertificateFileKey, CXString(second.c_str())));
  EXPECT_EQ(0, connect(user("ann", "secret")));
  const tTakenError refusal = takeErrorDetails();
  EXPECT_EQ(88u, refusal.number);
  EXPECT_NE(std::string::npos, refusal.param.find(serverAddress())) << refusal.param;
  EXPECT_NE(std::string::npos, refusal.param.find(store.folder.path("known_servers"))) << refusal.param;
  EXPECT_EQ(pinned, knownServerFingerprint(serverAddress())) << "the pin stays";
  EXPECT_EQ(0u, streamChannels(client.manager));
  EXPECT_EQ((std::vector<std::string>{"ann/secret", "ann/secret"}), root.checked) << "the refused one sent nothing";

  // A certificate of the address itself, which the client trusts as its
  // own authority.
  const std::string vouched = std::string(TLS_FIXTURE_DIR) + "/vouched-127.0.0.1.pem";
  ASSERT_EQ(1, CPrefs().setPrefString(kprefTrustedCertificatesFileKey, CXString(vouched.c_str())));
  EXPECT_EQ(0, connect(user("ann", "secret")));
  const tTakenError untrusted = takeErrorDetails();
  EXPECT_EQ(90u, untrusted.number) << "the second identity is vouched for by nobody: " << untrusted.param;
  ASSERT_EQ(1, CPrefs().setPrefString(kprefServerCertificateFileKey, CXString(vouched.c_str())));
  EXPECT_EQ(1, connect(user("ann", "secret"))) << takeErrorDetails().param;
  EXPECT_EQ(pinned, knownServerFingerprint(serverAddress())) << "a vouched-for server is not pinned";
}

// The identity a server makes for itself is written once, readable by its
// user alone; a second writer keeps the first one's file.
TEST_F(Connecting, AServersOwnIdentityIsWrittenOnceForItsUserAlone) {
  const std::string path = identityFile(store.folder, "identity.pem");
  struct stat status = {};
  ASSERT_EQ(0, stat(path.c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 0777);
  const std::string text = readFile(path);
  EXPECT_NE(std::string::npos, text.find("-----BEGIN PRIVATE KEY-----"));
  EXPECT_NE(std::string::npos, text.find("-----BEGIN CERTIFICATE-----"));
  identityFile(store.folder, "identity.pem");
  EXPECT_EQ(text, readFile(path));
}

}  // namespace

// ---- Clients that attack the port: connections that never finish their
// hand-shake or never log in, and guessers of a password, over loopback
// from addresses of their own (127.0.0.x). The counts are the least that
// show each bound at work, not the thousands an attack would bring: the
// bound is the point.

namespace {

// A connection from `from` that has sent one byte of a TLS hand-shake (a
// record's type) and nothing more; empty when it cannot be made.
CTCP_Socket tricklingConnection(u16 port, const char* from) {
  tSocketAddress server = {}, source = {};
  server.sin_family = source.sin_family = AF_INET;
  server.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  inet_pton(AF_INET, from, &source.sin_addr);
  CTCP_Socket socket;
  if (!socket.create() || !socket.bind(source) || !socket.connect(server) || !socket.send("\x16", 1)) {
    socket.close();
    return CTCP_Socket();
  }
  return socket;
}

// Whether the server has closed `socket`'s connection (within 10 s).
bool closedByServer(CTCP_Socket& socket) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (!socket.waitUntilReady(false, 100)) continue;
    unsigned char bytes[256];
    u32 got = 0;
    bool ended = false;
    if (!socket.receiveWithoutWaiting(bytes, sizeof bytes, &got, &ended) || ended) return true;
  }
  return false;
}

// The server's stream channels whose peer is at `host`.
size_t streamChannelsFrom(CConnectionManager* manager, const std::string& host) {
  std::vector<CInterfacePtr<IChannel>> channels;
  manager->getChannels(&channels);
  size_t count = 0;
  for (const CInterfacePtr<IChannel>& channel : channels) {
    CInterfacePtr<IAddress> address;
    CXString peer;
    tChannelType type = kChannelBroadcast;
    channel->getChannelType(&type);
    if (type == kChannelStream && !comFailed(channel->getAddress(&address)) && address &&
        !comFailed(address->getHostAddressAsString(&peer))) {
      count += utf8Of(peer) == host;
    }
  }
  return count;
}

// The lines the security log gained since it was `offset` bytes long that
// hold every one of `parts`.
std::vector<std::string> securityLogLines(size_t offset, std::initializer_list<std::string> parts) {
  std::vector<std::string> lines;
  const std::string text = readFile(securityLogFile());
  std::istringstream in(text.size() > offset ? text.substr(offset) : std::string());
  for (std::string line; std::getline(in, line);) {
    bool holds = true;
    for (const std::string& part : parts) holds = holds && line.find(part) != std::string::npos;
    if (holds) lines.push_back(line);
  }
  return lines;
}

size_t securityLogSize() { return readFile(securityLogFile()).size(); }

// The descriptors of /dev/null that push every socket opened meanwhile
// beyond the 1024 of a descriptor set; none when the process may not open
// so many.
struct tDescriptorFill {
  explicit tDescriptorFill(int count) {
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < rlim_t(count) + 512) return;
    for (int descriptor = 0; descriptor < count;) {
      descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (descriptor < 0) break;
      fillers.push_back(descriptor);
    }
  }
  ~tDescriptorFill() {
    for (int descriptor : fillers) close(descriptor);
  }
  std::vector<int> fillers;
};

// Connections that never finish their hand-shake, from one address, keep
// no user out: the server holds at most PreLoginConnectionsPerAddress of
// them, each new one pushing out that address's oldest, while a user at
// another address logs in every time. The server's sockets lie beyond the
// 1024 of a descriptor set, where it once refused every connection.
TEST_F(Connecting, ConnectionsThatNeverFinishTheirHandshakeKeepNoUserOut) {
  // A bound below the default, so that a few tricklers pass it.
  constexpr int kPerAddress = 16;
  constexpr int kTricklers = 120;
  const tDescriptorFill beyondADescriptorSet(1100);
  setPreference(kprefPreLoginConnectionsPerAddressKey, kPerAddress);
  start();
  const size_t logStart = securityLogSize();
  std::vector<CTCP_Socket> tricklers;
  for (int index = 0; index < kTricklers; ++index) {
    tricklers.push_back(tricklingConnection(serverPort, "127.0.0.2"));
    ASSERT_TRUE(tricklers.back().isValid()) << index;
    if (index % 24 == 23) {
      EXPECT_EQ(1, connect(user("ann", "secret"))) << "the login after trickler " << index << ": "
                                                     << takeErrorDetails().number;
    }
  }
  if (!beyondADescriptorSet.fillers.empty()) {
    EXPECT_GT(tricklers.back().getUnixOrWinSocket(), 1100);
  }
  EXPECT_TRUE(eventually([&] { return streamChannelsFrom(server.manager, "127.0.0.2") == kPerAddress; }))
      << streamChannelsFrom(server.manager, "127.0.0.2");
  // The oldest were closed, the newest are held; every one pushed out is a
  // line of the security log.
  EXPECT_TRUE(closedByServer(tricklers.front()));
  EXPECT_TRUE(eventually([&] {
    return securityLogLines(logStart, {" dropped ", "address=127.0.0.2:", "reason=connections-from-address"})
               .size() == size_t(kTricklers - kPerAddress);
  }));
  EXPECT_EQ(1, connect(user("ann", "secret"))) << takeErrorDetails().number;
}

// A hand-shake that does not end within HandshakeTimeout, or a login that
// does not come within LoginTimeout of its end (or of a refusal), closes
// the connection, with a line of the security log; a connection that is
// being checked waits as long as its check.
TEST_F(Connecting, AConnectionThatDoesNotFinishItsHandshakeOrLogInInTimeIsDropped) {
  start();
  const size_t logStart = securityLogSize();
  CTCP_Socket silent = tricklingConnection(serverPort, "127.0.0.4");
  ASSERT_TRUE(silent.isValid());
  tTlsClient idle(serverPort, "127.0.0.1", "127.0.0.4");
  tTlsClient refused(serverPort, "127.0.0.1", "127.0.0.4");
  ASSERT_TRUE(idle.connected() && refused.connected());
  // The server's side of the hand-shakes has ended once it reads a request.
  ASSERT_EQ(kmsgErrorReply, answerKind(refused, connectRequest(1, user("ann", "wrong"))));
  EXPECT_TRUE(eventually([&] { return streamChannelsFrom(server.manager, "127.0.0.4") == 3; }));
  advance(1);
  ASSERT_EQ(kmsgErrorReply, answerKind(refused, connectRequest(2, user("ann", "wrong"))));
  advance(double(transportHandshakeTimeout()));
  EXPECT_TRUE(closedByServer(silent));
  EXPECT_TRUE(idle.closedByServer(10000));
  // Refused a second after the others began, it has that second left.
  ASSERT_EQ(kmsgErrorReply, answerKind(refused, connectRequest(3, user("ann", "wrong"))));
  advance(double(transportLoginTimeout()) + 1);
  EXPECT_TRUE(refused.closedByServer(10000));
  EXPECT_EQ(1u, securityLogLines(logStart, {" dropped ", "address=127.0.0.4:", "reason=hand-shake-time-out"}).size());
  EXPECT_EQ(2u, securityLogLines(logStart, {" dropped ", "address=127.0.0.4:", "reason=login-time-out"}).size());
  EXPECT_EQ(1, connect(user("ann", "secret"))) << takeErrorDetails().number;
}

// Four guessers of the administrator's password, two at each of two
// addresses: once their waits have grown to thirty seconds, guesses made
// at once wait thirty seconds each, not a queue of them, round after round;
// the administrator, at an address that has not failed, logs in while
// their guesses wait (the clock standing still) and after. Each refusal and
// each wait is a line of the security log.
TEST_F(Connecting, GuessersOfAPasswordCannotLockItsUserOut) {
  // The clock jumps over the first waits: no hand-shake or login may time
  // out meanwhile.
  setPreference(kprefHandshakeTimeoutKey, 3600);
  setPreference(kprefLoginTimeoutKey, 3600);
  start();
  root.passwords = {{"admin", "right"}};
  const size_t logStart = securityLogSize();
  std::vector<std::unique_ptr<tTlsClient>> guessers;
  for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3"}) {
    guessers.push_back(std::make_unique<tTlsClient>(serverPort, "127.0.0.1", from));
    ASSERT_TRUE(guessers.back()->connected());
  }
  int serial = 0;
  // One after another, five guesses each: ten failures at each address.
  tClockWaits::jumping = true;
  transportClockSetWaitHandler(tClockWaits::handle);
  for (auto& guesser : guessers) {
    for (int guess = 0; guess < 5; ++guess) {
      ASSERT_EQ(kmsgErrorReply, answerKind(*guesser, connectRequest(++serial, user("admin", "guess"))));
    }
  }
  transportClockSetWaitHandler(nullptr);
  // Then all four at once, three rounds; the clock moves only when the
  // test has seen every guess of a round wait.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const size_t roundStart = securityLogSize();
    std::vector<u32> answers(guessers.size());
    std::vector<std::thread> guessing;
    for (size_t index = 0; index < guessers.size(); ++index) {
      const int mine = ++serial;
      guessing.emplace_back(
          [&, index, mine] { answers[index] = answerKind(*guessers[index], connectRequest(mine, user("admin", "x"))); });
    }
    const auto waits = [&] { return securityLogLines(roundStart, {" throttled ", "login=\"admin\""}); };
    EXPECT_TRUE(eventually([&] { return waits().size() == guessers.size(); }));
    for (const std::string& line : waits()) EXPECT_NE(std::string::npos, line.find(" wait=30s")) << line;
    EXPECT_EQ(1, connect(user("admin", "right"))) << "while the guesses wait: " << takeErrorDetails().number;
    setNow(now() + CLoginThrottle::kLongestWait);
    transportClockMoved();
    for (std::thread& thread : guessing) thread.join();
    EXPECT_EQ(std::vector<u32>(guessers.size(), kmsgErrorReply), answers);
  }
  EXPECT_EQ(1, connect(user("admin", "right"))) << "after the attack";
  EXPECT_EQ(size_t(20 + 12), securityLogLines(logStart, {" refused ", "login=\"admin\""}).size());
  EXPECT_EQ(size_t(10 + 12), securityLogLines(logStart, {" throttled ", "login=\"admin\""}).size());
  EXPECT_TRUE(securityLogLines(logStart, {" throttled ", "address=127.0.0.1"}).empty())
      << "the administrator never waited";
}

}  // namespace
