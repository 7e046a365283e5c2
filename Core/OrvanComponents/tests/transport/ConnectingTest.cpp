// Connecting to server objects over loopback TCP: a threaded server with
// recording server objects, one that checks logins itself and one that
// leaves them to the system's accounts, and a threaded client whose
// proxies are the test module's (fixtures/TransportTestClasses.h). Raw
// sockets stand in for a client or a server where a test must see or
// forge the hand-shake's packs.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "COrvanCOM.h"
#include "IAssetStoreMgr.h"
#include "IObjectPack.h"
#include "IServerDatabases.h"
#include "ISetProgress.h"
#include "IUserAuthentication.h"
#include "transport/RefusingAuthentication.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "TransportTestClasses.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/ExcludeList.h"
#include "transport/MessageCodes.h"
#include "transport/SocketAddress.h"
#include "transport/TransportPreferences.h"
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

  // A threaded server of `version` with the two server objects, and a
  // threaded client.
  void start(u32 version = 7) {
    // A server's refusals name its product; a refusal that names none
    // puts the server on the exclude list.
    productKind = kupdKindTarnisServer;
    server = serverManager(true, version);
    ASSERT_EQ(1, server->setServerObject(static_cast<IMessageSink*>(&root), CLSID_CDBManagerServer));
    ASSERT_EQ(1, server->setServerObject(static_cast<IMessageSink*>(&plain), kPlainObjectClass));
    client = clientManager(true);
  }

  std::string serverAddress() const { return "127.0.0.1:" + std::to_string(serverPort); }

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
