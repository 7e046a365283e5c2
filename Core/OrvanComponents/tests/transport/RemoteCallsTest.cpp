// Remote calls between two connection managers over loopback TCP: a
// threaded server process with one dispatch thread, and a client with or
// without threads. The server's sinks are registered for the connection
// as the connection hand-shake registers them; the client calls them
// through proxy targets. Raw channels stand in for a peer where a test
// must see or forge the packs themselves.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IUserInfo.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "runtime/updProductInfoInternal.h"
#include "scSessionContext.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/MessageCodes.h"
#include "transport/SocketAddress.h"
#include "transport/Target.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kCallMs = 10000;
constexpr u32 kTestDataKey = "tDat"_4cc;

// A message sink whose answer a test scripts; it records every call with
// the thread it ran on and the user the thread saw.
class tScriptedSink final : public IMessageSink {
 public:
  typedef std::function<tResultCode(IPack* data, ITarget* callback, IPack** replyData, IUnknown** replyObject)>
      tHandler;
  struct tCall {
    unsigned code;
    std::thread::id thread;
    std::string callerLogin;
    std::string currentLogin;  // of the thread's session context; "-" without one
    int servingRequest;        // scIsServingRequest on the thread
  };

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* data, ITarget* callback, IPack** replyData,
                            IUnknown** replyObject) override {
    if (code == kmsgPeerGone) return kcomSuccess;
    tCall call = {code, std::this_thread::get_id(), loginOf(caller), "-", scIsServingRequest()};
    CInterfacePtr<IUserInfo> current;
    {
      CuerSilentScope silent;
      if (scGetCurrentUserInfo(&current)) call.currentLogin = loginOf(current);
    }
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_calls.push_back(call);
    }
    tHandler script;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      script = handler;
    }
    return script ? script(data, callback, replyData, replyObject) : kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int id) override {
    targetID = id;
    return kcomSuccess;
  }

  void script(tHandler given) {
    std::lock_guard<std::mutex> guard(m_lock);
    handler = std::move(given);
  }
  std::vector<tCall> calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
  }

  std::atomic<int> targetID{0};

 private:
  static std::string loginOf(IUserInfo* user) {
    CXString login;
    if (user) user->getLoginName(&login);
    return user ? utf8Of(login) : "";
  }

  std::mutex m_lock;
  tHandler handler;
  std::vector<tCall> m_calls;
  std::atomic<u32> m_references{0};
};

tPackRef packWith(std::initializer_list<std::pair<u32, int>> longs) {
  tPackRef pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  for (const auto& [key, value] : longs) pack->putLong(key, value);
  return pack;
}

int longOf(IPack* pack, u32 key, int otherwise = -1) {
  int value = 0;
  CuerSilentScope silent;
  return pack && pack->getLong(key, &value) == kcomSuccess ? value : otherwise;
}

bool hasKey(IPack* pack, u32 key) {
  int has = 0;
  return pack && pack->hasKey(key, &has) == kcomSuccess && has;
}

// A sink's script that answers with its data's test item plus one.
tResultCode echoPlusOne(IPack* data, ITarget*, IPack** replyData, IUnknown**) {
  *replyData = packWith({{kTestDataKey, longOf(data, kTestDataKey) + 1}}).detach();
  return kcomSuccess;
}

class RemoteCalls : public ConnectionManagerTest {
 protected:
  void TearDown() override {
    for (tManagerRef* manager : {&client, &server}) {
      if (manager->manager) (*manager)->shutDown(2000);
    }
    client = tManagerRef();
    server = tManagerRef();
    ConnectionManagerTest::TearDown();
  }

  // A threaded server and a client connected to it.
  void connect(bool threadedClient) {
    server = serverManager(true);
    client = clientManager(threadedClient);
    clientChannel = dialServer(client.manager);
    serverChannel = acceptedChannel();
    ASSERT_TRUE(serverChannel);
  }

  // The protocol of the built module, initialised once per test.
  INetworkProtoTCP* moduleProtocol() {
    if (!m_protocolReady) m_protocolReady = bool(initialisedProtocol());
    return protocol;
  }

  // A new connection of `manager` to the server's port; its end.
  tChannelRef dialServer(CConnectionManager* manager) {
    tChannelRef dialled;
    const std::string address = "127.0.0.1:" + std::to_string(serverPort);
    EXPECT_EQ(0, moduleProtocol()->connectToAddress(newAddress(address.c_str()), &dialled));
    EXPECT_EQ(1, manager->appendChannel(dialled));
    return dialled;
  }

  // The server's end of a connection it accepted and the test has not
  // taken yet (at most 10 s).
  tChannelRef acceptedChannel() { return untakenStreamChannel(server.manager, &m_accepted); }

  static CInterfacePtr<IUserInfo> user(const char* login, bool loggedIn = true) {
    CInterfacePtr<IUserInfo> made;
    EXPECT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&made)));
    made->setLoginName(CXString(login));
    if (loggedIn) made->setLoggedIn(0);
    return made;
  }

  // Registers `sink` on the server for `channel` (the client's connection
  // by default) in a session of `who`; its target ID.
  int serve(IMessageSink* sink, IUserInfo* who, IChannel* channel = nullptr) {
    CInterfacePtr<ISessionContext> context;
    EXPECT_EQ(1, server->createSessionContext(who, &context));
    int id = 0;
    EXPECT_EQ(1, server->addTarget(channel ? channel : serverChannel.operator IChannel*(), sink, context, 0, &id));
    return id;
  }
  int serve(IMessageSink* sink) { return serve(sink, user("ann")); }

  CInterfacePtr<ITarget> target(int id) {
    CInterfacePtr<ITarget> made;
    EXPECT_EQ(1, newTarget(id, clientChannel, nullptr, client.manager, &made));
    return made;
  }

  // The sinks outlive the managers, whose targets hold them.
  tScriptedSink sink;
  tScriptedSink other;
  tManagerRef server;
  tManagerRef client;
  tChannelRef clientChannel;
  tChannelRef serverChannel;

 private:
  bool m_protocolReady = false;
  std::vector<tChannelRef> m_accepted;
};

// A connection whose manager end is a channel of the built module, as all
// the manager's own connections are (the module's selector and sockets then
// serve it throughout), and whose far end the test drives: the manager
// dials a listener of the test.
struct tDialledConnection {
  tDialledConnection(INetworkProtoTCP* protocol, CConnectionManager* manager) {
    const std::string address = "127.0.0.1:" + std::to_string(ntohs(listener.address.sin_port));
    // The dial waits for the far end's side of the hand-shake.
    std::thread dialler([&] { EXPECT_EQ(0, protocol->connectToAddress(newAddress(address.c_str()), &channel)); });
    tSocketAddress from = {};
    EXPECT_EQ(1, listener.socket.accept(&from, &far));
    peer = serverEndOver(far, "127.0.0.1:5000");
    EXPECT_TRUE(finishHandshake(peer));
    dialler.join();
    EXPECT_EQ(1, manager->appendChannel(channel));
  }
  tLoopbackListener listener;
  CTCP_Socket far;
  tChannelRef channel;
  tChannelRef peer;
};

class RemoteCallsByClientKind : public RemoteCalls, public ::testing::WithParamInterface<bool> {};

TEST_P(RemoteCallsByClientKind, ACallRoundTripsItsDataAndTheSinkSeesTheCallersVersionAndUser) {
  connect(GetParam());
  sink.script([](IPack* data, ITarget* callback, IPack** replyData, IUnknown** object) {
    EXPECT_EQ(7, longOf(data, kmsgVersionKey));
    return echoPlusOne(data, callback, replyData, object);
  });
  CInterfacePtr<ITarget> remote = target(serve(&sink, user("ann")));
  for (int round = 0; round < 3; ++round) {
    tPackRef reply;
    ASSERT_EQ(kcomSuccess,
              remote->sendAndWait(42, packWith({{kTestDataKey, round}}), nullptr, &reply, nullptr, kCallMs));
    EXPECT_EQ(round + 1, longOf(reply, kTestDataKey));
  }
  const std::vector<tScriptedSink::tCall> calls = sink.calls();
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ(42u, calls[0].code);
  EXPECT_EQ("ann", calls[0].callerLogin);
  EXPECT_EQ("ann", calls[0].currentLogin);
  EXPECT_NE(std::this_thread::get_id(), calls[0].thread);
}

// A list pack has no keys for the caller's version: it reaches the sink
// as it was sent, and the call does not fail for it.
TEST_P(RemoteCallsByClientKind, AListPackReachesTheSinkWithItsItemsOnly) {
  connect(GetParam());
  sink.script([](IPack* data, ITarget*, IPack** replyData, IUnknown**) {
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, data->countItems(&count));
    *replyData = packWith({{kTestDataKey, int(count)}}).detach();
    return kcomSuccess;
  });
  CInterfacePtr<ITarget> remote = target(serve(&sink, user("ann")));
  tPackRef list;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
  for (int item = 0; item < 2; ++item) ASSERT_EQ(kcomSuccess, list->appendPack(packWith({{kTestDataKey, item}})));
  tPackRef reply;
  ASSERT_EQ(kcomSuccess, remote->sendAndWait(42, list, nullptr, &reply, nullptr, kCallMs));
  EXPECT_EQ(2, longOf(reply, kTestDataKey));
}

TEST_P(RemoteCallsByClientKind, AReturnedObjectBecomesATargetAndTheCallersSinkIsCalledBack) {
  connect(GetParam());
  other.script(echoPlusOne);
  sink.script([&](IPack* data, ITarget* callback, IPack** replyData, IUnknown** object) {
    // Calls the client's own sink back while the client waits.
    tPackRef back;
    EXPECT_TRUE(callback);
    if (callback) {
      EXPECT_EQ(kcomSuccess, callback->sendAndWait(9, data, nullptr, &back, nullptr, kCallMs));
    }
    EXPECT_EQ(2, longOf(back, kTestDataKey));
    other.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    return kcomSuccess;
  });
  tScriptedSink clientSink;
  clientSink.script(echoPlusOne);
  {
    CInterfacePtr<ITarget> remote = target(serve(&sink));
    CInterfacePtr<ITarget> made;
    ASSERT_EQ(kcomSuccess, remote->sendAndWait(1, packWith({{kTestDataKey, 1}}), &clientSink, nullptr, &made, kCallMs));
    ASSERT_TRUE(made);
    tPackRef reply;
    ASSERT_EQ(kcomSuccess, made->sendAndWait(2, packWith({{kTestDataKey, 5}}), nullptr, &reply, nullptr, kCallMs));
    EXPECT_EQ(6, longOf(reply, kTestDataKey));
    ASSERT_EQ(1u, clientSink.calls().size());
    EXPECT_EQ(9u, clientSink.calls()[0].code);
  }
  client->shutDown(2000);
}

TEST_P(RemoteCallsByClientKind, APeerThatGoesMidCallWakesTheCallerWith78) {
  connect(GetParam());
  // The sink holds its reply back until the caller has given up.
  auto release = std::make_shared<std::atomic<bool>>(false);
  CConnectionManager* const serving = server.manager;
  IChannel* const channel = serverChannel;
  sink.script([release, serving, channel](IPack*, ITarget*, IPack**, IUnknown**) {
    serving->removeChannel(channel);
    while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return kcomSuccess;
  });
  CInterfacePtr<ITarget> remote = target(serve(&sink));
  tPackRef reply;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kcomFailure, remote->sendAndWait(1, nullptr, nullptr, &reply, nullptr, 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(78u, takeErrorDetails().number);
  *release = true;
}

TEST_P(RemoteCallsByClientKind, APeerProcessKilledMidCallNeverHangsTheCaller) {
  tManagerRef manager = clientManager(GetParam());
  // The peer's listener is a plain socket: the child may use nothing else.
  const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof bound;
  ASSERT_EQ(0, ::bind(listening, reinterpret_cast<sockaddr*>(&bound), sizeof bound));
  ASSERT_EQ(0, ::listen(listening, 1));
  ASSERT_EQ(0, ::getsockname(listening, reinterpret_cast<sockaddr*>(&bound), &length));
  int told[2];
  ASSERT_EQ(0, pipe(told));
  fflush(nullptr);
  const pid_t peer = fork();
  ASSERT_NE(-1, peer);
  if (peer == 0) {
    // The peer takes the call and says so, then waits to be killed; it
    // makes system calls only, as a child of a threaded process must.
    const int accepted = ::accept(listening, nullptr, nullptr);
    char byte = 0;
    if (accepted >= 0 && ::read(accepted, &byte, 1) == 1 && ::write(told[1], &byte, 1) == 1) pause();
    _exit(1);
  }
  close(told[1]);
  close(listening);
  // The peer speaks no TLS: the connection is made below the protocol.
  const std::string address = "127.0.0.1:" + std::to_string(ntohs(bound.sin_port));
  CTCP_Socket dialled;
  ASSERT_EQ(1, dialled.create());
  ASSERT_EQ(1, dialled.connect(bound));
  tChannelRef channel = newChannel(dialled, kChannelStream, address.c_str());
  ASSERT_EQ(1, manager->appendChannel(channel));
  CInterfacePtr<ITarget> remote;
  ASSERT_EQ(1, newTarget(5, channel, nullptr, manager.manager, &remote));
  std::thread killer([&] {
    char byte = 0;
    EXPECT_EQ(1, ::read(told[0], &byte, 1));
    kill(peer, SIGKILL);
  });
  tPackRef reply;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kcomFailure, remote->sendAndWait(1, nullptr, nullptr, &reply, nullptr, 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(78u, takeErrorDetails().number);
  killer.join();
  int status = 0;
  EXPECT_EQ(peer, waitpid(peer, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status));
  close(told[0]);
  remote = nullptr;
  manager->shutDown(1000);
}

INSTANTIATE_TEST_SUITE_P(ThreadedAndNot, RemoteCallsByClientKind, ::testing::Bool());

TEST_F(RemoteCalls, ALongTaskRunsOnAThreadOfItsOwnWhileDispatchThreadsAreFree) {
  connect(true);
  // Long tasks get threads of their own only in a multi-threaded server.
  tProductInfo info = {};
  std::strncpy(info.productName, "TransportTest", sizeof info.productName - 1);
  info.isServer = 1;
  info.isMultiThreaded = 1;
  updSetInfo(&info);
  CInterfacePtr<ITarget> remote = target(serve(&sink));
  tPackRef reply;
  ASSERT_EQ(kcomSuccess, remote->sendAndWait(1, nullptr, nullptr, &reply, nullptr, kCallMs));
  ASSERT_EQ(kcomSuccess, remote->sendAndWait_longTask(2, nullptr, nullptr, &reply, nullptr, kCallMs));
  ASSERT_EQ(kcomSuccess, remote->sendAndWait(3, nullptr, nullptr, &reply, nullptr, kCallMs));
  const std::vector<tScriptedSink::tCall> calls = sink.calls();
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ(calls[0].thread, calls[2].thread);
  EXPECT_NE(calls[0].thread, calls[1].thread);
}

TEST_F(RemoteCalls, AHandlersFailureIsShownByTheCallerAlone) {
  // Both ends are in this process, which may show errors: a failure shown
  // on the serving side would be a second line.
  withUI = true;
  connect(true);
  sink.script([](IPack*, ITarget*, IPack**, IUnknown**) {
    CXString param("the parameter");
    uerNoErrorParam(kcomsErrUnknownHost, &param);
    return kcomFailure;
  });
  CInterfacePtr<ITarget> remote = target(serve(&sink));
  ASSERT_EQ(kuerShowAtOnce, uerGetShow());
  ::testing::internal::CaptureStderr();
  tPackRef reply;
  EXPECT_EQ(kcomFailure, remote->sendAndWait(1, nullptr, nullptr, &reply, nullptr, kCallMs));
  // The serving thread has ended its request once the target is free.
  ASSERT_TRUE(eventually([&] { return sink.calls().size() == 1; }));
  server->shutDown(2000);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, std::count(shown.begin(), shown.end(), '\n')) << shown;
  EXPECT_NE(std::string::npos, shown.find("the parameter")) << shown;
}

// Many callers at once, over one connection or one each: every caller gets
// the replies of its own calls.
class RemoteCallsAtOnce : public RemoteCalls, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr int kCallers = 16;
  static constexpr int kCallsEach = 300;
};

TEST_P(RemoteCallsAtOnce, EveryCallerGetsExactlyItsOwnReplies) {
  const bool oneChannel = GetParam();
  connect(true);
  sink.script(echoPlusOne);
  std::vector<CInterfacePtr<ITarget>> targets;
  for (int caller = 0; caller < kCallers; ++caller) {
    if (oneChannel || caller == 0) {
      targets.push_back(target(serve(&sink)));
      continue;
    }
    tChannelRef mine = dialServer(client.manager);
    tChannelRef served = acceptedChannel();
    ASSERT_TRUE(served);
    CInterfacePtr<ITarget> made;
    ASSERT_EQ(1, newTarget(serve(&sink, user("ann"), served), mine, nullptr, client.manager, &made));
    targets.push_back(made);
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int caller = 0; caller < kCallers; ++caller) {
    callers.emplace_back([&, caller] {
      for (int call = 0; call < kCallsEach; ++call) {
        const int value = caller * 100000 + call;
        tPackRef reply;
        if (targets[size_t(caller)]->sendAndWait(1, packWith({{kTestDataKey, value}}), nullptr, &reply, nullptr,
                                                 kCallMs) != kcomSuccess ||
            longOf(reply, kTestDataKey) != value + 1) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(0, wrong.load());
  EXPECT_EQ(size_t(kCallers * kCallsEach), sink.calls().size());
}

INSTANTIATE_TEST_SUITE_P(OneChannelAndMany, RemoteCallsAtOnce, ::testing::Bool());

TEST_F(RemoteCalls, TheObjectMessageCarriesItsKeysAndAReplyWithoutDataSucceeds) {
  tManagerRef manager = clientManager(true);
  tDialledConnection connection(moduleProtocol(), manager.manager);
  CInterfacePtr<ITarget> remote;
  ASSERT_EQ(1, newTarget(5, connection.channel, nullptr, manager.manager, &remote));

  ASSERT_EQ(kcomSuccess, remote->sendAndForget(3, packWith({{kTestDataKey, 1}}), nullptr));
  tPackRef forgotten = nextPack(connection.peer);
  EXPECT_EQ(kmsgObjectMessage, kindOf(forgotten));
  EXPECT_FALSE(hasKey(forgotten, kmsgSerialKey));
  for (u32 key : {kmsgVersionKey, kmsgTargetIDKey, kmsgMessageCodeKey, kmsgDataKey, kmsgWantsDataKey,
                  kmsgWantsTargetKey, kmsgLongTaskKey}) {
    EXPECT_TRUE(hasKey(forgotten, key)) << key;
  }
  EXPECT_EQ(5, longOf(forgotten, kmsgTargetIDKey));
  EXPECT_EQ(3, longOf(forgotten, kmsgMessageCodeKey));

  // The peer answers the next call without data.
  std::thread peer([&] {
    tPackRef call = nextPack(connection.peer);
    EXPECT_TRUE(hasKey(call, kmsgSerialKey));
    writePackNow(connection.peer,
                 packWith({{kmsgKindKey, int(kmsgObjectReply)}, {kmsgSerialKey, longOf(call, kmsgSerialKey)}}));
  });
  tPackRef reply = packWith({});
  EXPECT_EQ(kcomSuccess, remote->sendAndWait(4, nullptr, nullptr, &reply, nullptr, kCallMs));
  EXPECT_FALSE(reply);
  peer.join();
  remote = nullptr;
  manager->shutDown(1000);
}

TEST_F(RemoteCalls, RepliesCountOnlyFromTheRequestsChannelAndForACallThatWaits) {
  tManagerRef manager = clientManager(true);
  tDialledConnection connection(moduleProtocol(), manager.manager);
  tDialledConnection intruder(moduleProtocol(), manager.manager);
  CInterfacePtr<ITarget> remote;
  ASSERT_EQ(1, newTarget(5, connection.channel, nullptr, manager.manager, &remote));
  std::thread peer([&] {
    tPackRef call = nextPack(connection.peer);
    const int serial = longOf(call, kmsgSerialKey);
    // A forged reply on another channel and a stray number come first.
    writePackNow(intruder.peer, packWith({{kmsgKindKey, int(kmsgObjectReply)}, {kmsgSerialKey, serial}}));
    writePackNow(connection.peer, packWith({{kmsgKindKey, int(kmsgObjectReply)}, {kmsgSerialKey, serial + 1000}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tPackRef answer = packWith({{kmsgKindKey, int(kmsgObjectReply)}, {kmsgSerialKey, serial}});
    answer->putPack(kmsgDataKey, packWith({{kTestDataKey, 77}}));
    writePackNow(connection.peer, answer);
  });
  tPackRef reply;
  EXPECT_EQ(kcomSuccess, remote->sendAndWait(4, nullptr, nullptr, &reply, nullptr, kCallMs));
  EXPECT_EQ(77, longOf(reply, kTestDataKey));
  peer.join();
  remote = nullptr;
  manager->shutDown(1000);
}

TEST_F(RemoteCalls, ABlockingCallWithoutTimeFailsAtOnceAndAClosedChannelRefusesToSend) {
  tManagerRef manager = clientManager(true);
  EXPECT_EQ(0u, takeErrorDetails().number);
  tDialledConnection connection(moduleProtocol(), manager.manager);
  CInterfacePtr<ITarget> remote;
  ASSERT_EQ(1, newTarget(5, connection.channel, nullptr, manager.manager, &remote));
  tPackRef reply;
  EXPECT_EQ(kcomFailure, remote->sendAndWait(1, nullptr, nullptr, &reply, nullptr, 0));
  EXPECT_EQ(78u, takeErrorDetails().number);
  EXPECT_TRUE(hasKey(nextPack(connection.peer), kmsgSerialKey));

  // The peer's 'Quit' closes the channel; sending then fails.
  writePackNow(connection.peer, packWith({{kmsgKindKey, int(kmsgQuit)}}));
  ASSERT_TRUE(eventually([&] { return !manager->hasChannel(connection.channel); }));
  EXPECT_EQ(kcomFailure, remote->sendAndForget(1, nullptr, nullptr));
  EXPECT_EQ(84u, takeErrorDetails().number);
  remote = nullptr;
  manager->shutDown(1000);
}

TEST_F(RemoteCalls, SerialNumbersStartAtOneInAProcess) {
  // A process of its own, started afresh: this one has numbered calls.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tManagerRef manager = clientManager(true);
        tDialledConnection connection(moduleProtocol(), manager.manager);
        CInterfacePtr<ITarget> remote;
        newTarget(5, connection.channel, nullptr, manager.manager, &remote);
        tPackRef reply;
        remote->sendAndForget(1, nullptr, nullptr);
        remote->sendAndWait(2, nullptr, nullptr, &reply, nullptr, 0);
        nextPack(connection.peer);
        _exit(longOf(nextPack(connection.peer), kmsgSerialKey));
      },
      ::testing::ExitedWithCode(1), "");
}

// Connections that come without pause keep no request waiting: the round
// that accepts a connection serves the channels found ready beside it.
TEST_F(RemoteCalls, ARoundThatAcceptsAConnectionServesTheReadyChannelsAsWell) {
  server = serverManager(false);
  tSocketAddress address = {};
  initAddressHost(&address, serverPort, CXString("127.0.0.1"));
  auto channelCount = [&] {
    std::vector<CInterfacePtr<IChannel>> channels;
    server->getChannels(&channels);
    return channels.size();
  };
  CTCP_Socket first;
  ASSERT_EQ(1, first.create());
  ASSERT_EQ(1, first.connect(address));
  const size_t before = channelCount();
  int handled = 0;
  ASSERT_EQ(kcomSuccess, server->handleNextEvent(1000, &handled));
  ASSERT_EQ(before + 1, channelCount());
  std::vector<CInterfacePtr<IChannel>> channels;
  server->getChannels(&channels);
  const tChannelRef served = channels.back();
  // The server's side of the hand-shake runs in the rounds pumped meanwhile.
  const tChannelRef peer = clientEndOver(first, "127.0.0.1:5000", [&] { server->handleNextEvent(20, &handled); });
  ASSERT_TRUE(peer);

  // A request waits on the first connection while a second one comes.
  ASSERT_TRUE(writePackNow(peer, packWith({{kmsgKindKey, int(kmsgObjectMessage)},
                                           {kmsgSerialKey, 7},
                                           {kmsgTargetIDKey, 999},
                                           {kmsgMessageCodeKey, 1}})));
  ASSERT_TRUE(waitForChannelBytes(served, 8));
  CTCP_Socket second;
  ASSERT_EQ(1, second.create());
  ASSERT_EQ(1, second.connect(address));
  // Both are ready before the round begins: a loopback connect returns
  // once its connection waits to be accepted.
  ASSERT_EQ(kcomSuccess, server->handleNextEvent(1000, &handled));
  EXPECT_EQ(1, handled);
  EXPECT_EQ(before + 2, channelCount());
  unsigned unread = 1;
  EXPECT_EQ(kcomSuccess, served->numBytesAvailable(&unread));
  EXPECT_EQ(0u, unread) << "the request was read in the same round";

  // Its answer comes.
  tPackRef answer;
  for (int round = 0; round < 50 && !answer; ++round) {
    server->handleNextEvent(20, &handled);
    peer->readPack(&answer, 0);
  }
  EXPECT_EQ(kmsgErrorReply, kindOf(answer));
  EXPECT_EQ(7, longOf(answer, kmsgSerialKey));
}

// A raw client of the server: packs it sends and the server's answers.
// A client of the test's own on the server's port: the server's end
// (`channel`) and the test's (`peer`).
struct tRawClient {
  CTCP_Socket near;
  tChannelRef channel;
  tChannelRef peer;
};

class RemoteRequests : public RemoteCalls {
 protected:
  void SetUp() override {
    RemoteCalls::SetUp();
    server = serverManager(true);
    raw = rawClient();
    serverChannel = raw->channel;
  }

  std::unique_ptr<tRawClient> rawClient() {
    auto made = std::make_unique<tRawClient>();
    tSocketAddress address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(serverPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(1, made->near.create());
    EXPECT_EQ(1, made->near.connect(address));
    made->peer = clientEndOver(made->near, "127.0.0.1:5000");
    made->channel = acceptedChannel();
    EXPECT_TRUE(made->channel);
    return made;
  }
  void TearDown() override {
    raw.reset();
    RemoteCalls::TearDown();
  }

  tPackRef ask(IPack* request) {
    EXPECT_TRUE(writePackNow(raw->peer, request));
    return nextPack(raw->peer);
  }
  tPackRef call(int targetID, int serial, unsigned code = 1) {
    return ask(packWith({{kmsgKindKey, int(kmsgObjectMessage)},
                         {kmsgSerialKey, serial},
                         {kmsgTargetIDKey, targetID},
                         {kmsgMessageCodeKey, int(code)}}));
  }

  std::unique_ptr<tRawClient> raw;
};

TEST_F(RemoteRequests, UnknownKindsAndTargetsAreAnsweredWithErrorsOnlyWhenAReplyIsWanted) {
  tPackRef answer = ask(packWith({{kmsgKindKey, int("Xyzw"_4cc)}, {kmsgSerialKey, 5}}));
  EXPECT_EQ(kmsgErrorReply, kindOf(answer));
  EXPECT_EQ(5, longOf(answer, kmsgSerialKey));
  EXPECT_EQ(37, longOf(answer, "erNu"_4cc));

  // Without 'Ser#' nothing comes back: the next answer is the next call's.
  writePackNow(raw->peer, packWith({{kmsgKindKey, int(kmsgObjectMessage)}, {kmsgTargetIDKey, 999}}));
  answer = call(999, 6);
  EXPECT_EQ(6, longOf(answer, kmsgSerialKey));
  EXPECT_EQ(81, longOf(answer, "erNu"_4cc));
}

TEST_F(RemoteRequests, ATargetOfAnotherConnectionIsUnknownHere) {
  std::unique_ptr<tRawClient> otherClient = rawClient();
  const int foreign = serve(&sink, user("bob"), otherClient->channel);
  tPackRef answer = call(foreign, 1);
  EXPECT_EQ(81, longOf(answer, "erNu"_4cc));
  answer = ask(packWith({{kmsgKindKey, int(kmsgFreeTarget)}, {kmsgTargetIDKey, foreign}, {kmsgSerialKey, 2}}));
  EXPECT_EQ(81, longOf(answer, "erNu"_4cc));
  EXPECT_TRUE(sink.calls().empty());
  EXPECT_EQ(1, server->findTarget(foreign, nullptr, nullptr));
}

TEST_F(RemoteRequests, ARequestWithoutALoggedInUserIsRefused) {
  const int noUser = serve(&sink, nullptr);
  const int notLoggedIn = serve(&other, user("carl", false));
  EXPECT_EQ(86, longOf(call(noUser, 1), "erNu"_4cc));
  EXPECT_EQ(86, longOf(call(notLoggedIn, 2), "erNu"_4cc));
  EXPECT_TRUE(sink.calls().empty());
  EXPECT_TRUE(other.calls().empty());
}

TEST_F(RemoteRequests, EachRequestRunsAsItsOwnUserAndLeavesNoUserBehind) {
  const int ann = serve(&sink, user("ann"));
  const int bob = serve(&other, user("bob"));
  EXPECT_EQ(kmsgObjectReply, kindOf(call(ann, 1)));
  EXPECT_EQ(kmsgObjectReply, kindOf(call(bob, 2)));
  ASSERT_EQ(1u, sink.calls().size());
  ASSERT_EQ(1u, other.calls().size());
  EXPECT_EQ(sink.calls()[0].thread, other.calls()[0].thread);
  EXPECT_EQ("ann", sink.calls()[0].currentLogin);
  EXPECT_EQ("bob", other.calls()[0].currentLogin);
  // A server's request thread is marked as serving its caller.
  EXPECT_EQ(1, sink.calls()[0].servingRequest);
  EXPECT_EQ(1, other.calls()[0].servingRequest);
}

TEST_F(RemoteRequests, AHandlerFailureTravelsWholeAndOneWithoutAnErrorIs77) {
  sink.script([](IPack*, ITarget*, IPack**, IUnknown**) {
    CXString param("the parameter");
    uerNoErrorParam(kcomsErrUnknownHost, &param);
    return kcomFailure;
  });
  other.script([](IPack*, ITarget*, IPack**, IUnknown**) { return kcomFailure; });
  tPackRef failed = call(serve(&sink), 1);
  EXPECT_EQ(kmsgErrorReply, kindOf(failed));
  EXPECT_EQ(kcomsErrUnknownHost, longOf(failed, "erNu"_4cc));
  CXString text;
  EXPECT_EQ(0, failed->getString("erMP"_4cc, &text));
  EXPECT_EQ("the parameter", utf8Of(text));
  EXPECT_EQ(0, failed->getString("erMO"_4cc, &text));
  EXPECT_EQ(getModuleName(), utf8Of(text));
  EXPECT_TRUE(hasKey(failed, "erFN"_4cc));
  EXPECT_TRUE(hasKey(failed, "erL#"_4cc));
  EXPECT_TRUE(hasKey(failed, "erMs"_4cc));

  tPackRef unknown = call(serve(&other), 2);
  EXPECT_EQ(77, longOf(unknown, "erNu"_4cc));
  EXPECT_EQ(0, unknown->getString("erMs"_4cc, &text));
  EXPECT_GT(text.length(), 0u);
}

TEST_F(RemoteRequests, AFinishedSinksTargetIsFreedAndItsLastChannelClosesAfterTheReply) {
  sink.script([](IPack*, ITarget*, IPack**, IUnknown**) { return tResultCode(17); });
  const int id = serve(&sink);
  EXPECT_EQ(kmsgObjectReply, kindOf(call(id, 1)));
  EXPECT_TRUE(eventually([&] {
    CuerSilentScope silent;
    return !server->findTarget(id, nullptr, nullptr);
  }));
  // That was the channel's last target: the channel goes after the reply.
  EXPECT_TRUE(eventually([&] { return !server->hasChannel(raw->channel); }));
}

TEST_F(RemoteRequests, MalformedRequestsAndRepliesHarmNothingAndWaitersStillWake) {
  const int id = serve(&sink);
  // Each request is made anew for each sending, as sending turns a pack
  // into stream order.
  typedef std::function<void(IPack*)> tMore;
  struct tRequestCase {
    std::vector<std::pair<u32, int>> longs;
    tMore more;
  };
  const int objectMessage = int(kmsgObjectMessage);
  const tRequestCase cases[] = {
      {{}, nullptr},
      {{{kmsgKindKey, objectMessage}}, nullptr},
      {{{kmsgKindKey, objectMessage}, {kmsgTargetIDKey, id}}, nullptr},
      {{{kmsgKindKey, objectMessage}, {kmsgTargetIDKey, id}, {kmsgMessageCodeKey, 1}, {kmsgCallbackTargetKey, 0}},
       nullptr},
      {{{kmsgKindKey, objectMessage}, {kmsgTargetIDKey, id}, {kmsgMessageCodeKey, 1}},
       [](IPack* pack) { pack->putString(kmsgDataKey, CXString("no pack")); }},
      {{{kmsgKindKey, objectMessage}, {kmsgMessageCodeKey, 1}},
       [](IPack* pack) { pack->putString(kmsgTargetIDKey, CXString("no number")); }},
      {{{kmsgKindKey, int(kmsgFreeTarget)}}, nullptr},
      {{{kmsgKindKey, int(kmsgFreeTarget)}, {kmsgTargetIDKey, 0}}, nullptr},
      {{{kmsgKindKey, int(kmsgConnectRequest)}}, nullptr},
      {{{kmsgKindKey, int(kmsgHTTPRequest)}}, nullptr},
  };
  auto made = [](const tRequestCase& c, int serial) {
    tPackRef pack;
    EXPECT_EQ(0, createRecPackInstance(&pack));
    for (const auto& [key, value] : c.longs) pack->putLong(key, value);
    if (c.more) c.more(pack);
    if (serial) pack->putLong(kmsgSerialKey, serial);
    return pack;
  };
  int serial = 100;
  for (const tRequestCase& c : cases) {
    // Without a wanted reply nothing comes back; with one, an answer of its
    // own number.
    writePackNow(raw->peer, made(c, 0));
    tPackRef answer = ask(made(c, ++serial));
    EXPECT_EQ(serial, longOf(answer, kmsgSerialKey)) << serial;
  }
  // Replies that no call awaits are dropped.
  writePackNow(raw->peer, packWith({{kmsgKindKey, int(kmsgObjectReply)}, {kmsgSerialKey, 12345}}));
  writePackNow(raw->peer, packWith({{kmsgKindKey, int(kmsgErrorReply)}, {kmsgSerialKey, 12346}}));
  EXPECT_EQ(kmsgErrorReply, kindOf(call(999, ++serial)));
  // A reply without a number costs the sender its connection.
  writePackNow(raw->peer, packWith({{kmsgKindKey, int(kmsgObjectReply)}}));
  EXPECT_TRUE(eventually([&] { return !server->hasChannel(raw->channel); }));
}

// A server with a bound of two pending requests a connection.
class PendingRequestsBound : public RemoteRequests {
 protected:
  void SetUp() override {
    const char* key = nullptr;
    ASSERT_EQ(1, CPrefs::getConfigInfo("MaxPendingRequestsPerConnection", &key, nullptr, nullptr));
    TransportTest::SetUp();
    setPreference(key, 2);
    server = serverManager(true);
    raw = rawClient();
    serverChannel = raw->channel;
  }
};

// A connection that sends without waiting has at most its bound of requests
// waiting: one more that wants an answer is answered at once with the error
// that names the bound, while the others wait for their turn; once they are
// served it sends again. Another connection's requests count on their own.
TEST_F(PendingRequestsBound, ARequestPastTheConnectionsBoundIsAnsweredWithTheBound) {
  std::mutex lock;
  std::condition_variable released;
  bool go = false;
  sink.script([&](IPack*, ITarget*, IPack**, IUnknown**) {
    std::unique_lock<std::mutex> guard(lock);
    released.wait(guard, [&] { return go; });
    return kcomSuccess;
  });
  const int id = serve(&sink);
  const auto request = [&](int serial) {
    return packWith({{kmsgKindKey, int(kmsgObjectMessage)},
                     {kmsgSerialKey, serial},
                     {kmsgTargetIDKey, id},
                     {kmsgMessageCodeKey, 1}});
  };
  ASSERT_TRUE(writePackNow(raw->peer, request(1)));
  ASSERT_TRUE(writePackNow(raw->peer, request(2)));
  const tPackRef refused = ask(request(3));
  EXPECT_EQ(kmsgErrorReply, kindOf(refused));
  EXPECT_EQ(3, longOf(refused, kmsgSerialKey));
  EXPECT_EQ(kcomsErrTooManyPendingRequests, longOf(refused, "erNu"_4cc));
  CXString bound;
  EXPECT_EQ(0, refused->getString("erMP"_4cc, &bound));
  EXPECT_EQ("2", utf8Of(bound));

  std::unique_ptr<tRawClient> otherClient = rawClient();
  other.script([](IPack*, ITarget*, IPack**, IUnknown**) { return kcomSuccess; });
  const int others = serve(&other, user("bob"), otherClient->channel);
  ASSERT_TRUE(writePackNow(otherClient->peer, packWith({{kmsgKindKey, int(kmsgObjectMessage)},
                                                         {kmsgSerialKey, 1},
                                                         {kmsgTargetIDKey, others},
                                                         {kmsgMessageCodeKey, 1}})));

  {
    const std::lock_guard<std::mutex> guard(lock);
    go = true;
  }
  released.notify_all();
  // Its own bound: admitted, and served once a thread is free.
  EXPECT_EQ(kmsgObjectReply, kindOf(nextPack(otherClient->peer)));
  std::vector<int> answered;
  for (int reply = 0; reply < 2; ++reply) {
    const tPackRef answer = nextPack(raw->peer);
    EXPECT_EQ(kmsgObjectReply, kindOf(answer));
    answered.push_back(longOf(answer, kmsgSerialKey));
  }
  std::sort(answered.begin(), answered.end());
  EXPECT_EQ((std::vector<int>{1, 2}), answered);
  EXPECT_EQ(kmsgObjectReply, kindOf(ask(request(4))));
}

TEST_F(RemoteCalls, AWaiterWakesWhenItsChannelGoesWhateverArrivedBefore) {
  tManagerRef manager = clientManager(true);
  tDialledConnection connection(moduleProtocol(), manager.manager);
  CInterfacePtr<ITarget> remote;
  ASSERT_EQ(1, newTarget(5, connection.channel, nullptr, manager.manager, &remote));
  std::thread peer([&] {
    const int serial = longOf(nextPack(connection.peer), kmsgSerialKey);
    for (std::initializer_list<std::pair<u32, int>> junk :
         {std::initializer_list<std::pair<u32, int>>{{kmsgKindKey, int(kmsgFreeTarget)}},
          {{kmsgKindKey, int("Xyzw"_4cc)}, {kmsgSerialKey, serial}},
          {{kmsgKindKey, int(kmsgObjectReply)}, {kmsgSerialKey, serial + 1}}}) {
      writePackNow(connection.peer, packWith(junk));
    }
    // A reply without its number: the client drops the connection.
    writePackNow(connection.peer, packWith({{kmsgKindKey, int(kmsgObjectReply)}}));
  });
  tPackRef reply;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kcomFailure, remote->sendAndWait(1, nullptr, nullptr, &reply, nullptr, 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(78u, takeErrorDetails().number);
  peer.join();
  remote = nullptr;
  manager->shutDown(1000);
}

TEST_F(RemoteRequests, FreeingATargetAndQuittingNeedNoReply) {
  const int first = serve(&sink);
  const int second = serve(&other);
  writePackNow(raw->peer, packWith({{kmsgKindKey, int(kmsgFreeTarget)}, {kmsgTargetIDKey, first}}));
  EXPECT_TRUE(eventually([&] {
    CuerSilentScope silent;
    return !server->findTarget(first, nullptr, nullptr);
  }));
  EXPECT_EQ(1, server->findTarget(second, nullptr, nullptr));
  writePackNow(raw->peer, packWith({{kmsgKindKey, int(kmsgQuit)}}));
  EXPECT_TRUE(eventually([&] { return !server->hasChannel(raw->channel); }));
  tPackRef nothing;
  EXPECT_EQ(0, raw->peer->readPack(&nothing, 0));
  EXPECT_FALSE(nothing);
}

}  // namespace
