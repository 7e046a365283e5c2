// The options store over loopback TCP: a store below a private
// configuration folder served by one server sink per client proxy, the
// server's requests as the sink passes them on, the change pushes that
// reach a proxy's listeners, and the proxy's own listening and checks.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "COrvanCOM.h"
#include "CInterfacePtr.h"
#include "CUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IMessageSink.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrClient.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "OrvanComponentsTestSupport.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/OptionsMgrClient.h"
#include "options/OptionsMgrServer.h"
#include "options/UserContextWrapper.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/TCP_Socket.h"
#include "transport/Target.h"

namespace {

// Runs client proxies and server sinks against each other in one process, over real sockets. The
// fixture makes a store, two connection managers and one connection with a logged-in
// administrator; serve puts a new sink over the store at the server's end and returns the client's
// target to it, and proxy binds an options proxy to such a target. Requests go from proxy to sink
// to store, and changes come back as pushes at a time the test does not control, so tests wait for
// those. The store is also read directly, to compare it with what went over the wire.
constexpr char kAdminUID[] = "U:{0d4c2b1a-9e8f-4a7b-8c6d-5e4f3a2b1c0d}:ann";
constexpr char kPortraitsPath[] = "/SSET/RCVW/[SNam]:[Portraits]";

CInterfacePtr<IPack> recordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  return pack;
}

// A set of a layout that no read migrates, whose 'Valu' tells it from
// others of its name, and the value of a set (-1 without one).
CInterfacePtr<IPack> valuedSet(const char* name, int value) {
  CInterfacePtr<IPack> set = recordPack();
  set->putString("SNam"_4cc, CXString(name));
  set->putLong("Vers"_4cc, 0x80502);
  set->putLong("Valu"_4cc, value);
  return set;
}

int valueOf(IPack* set) {
  int value = -1;
  return set && succeeded(set->getLong("Valu"_4cc, &value)) ? value : -1;
}

// Pushes may arrive in another thread while the test polls, so the vector is guarded. heard
// returns a copy, which the caller can walk through without holding the lock. The registry is
// given the listener's address, so the listener has to be removed before it goes out of scope.
class WireListener : public CStackCounted<INotifyPrefsChanged> {
 public:
  WireListener() : CStackCounted(IID_INotifyPrefsChanged) {}
  tResultCode preferencesChanged(const CXString& changedPath, const CXString&) override {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_heard.push_back(changedPath.getUTF8String());
    return kcomSuccess;
  }
  std::vector<std::string> heard() {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_heard;
  }

 private:
  std::mutex m_lock;
  std::vector<std::string> m_heard;
};

// The wrapper starts with its creator's reference. The interface query adds one for `context`, and
// the release then drops the first, so the returned pointer keeps the object alive. The tests pass
// flag 1 for a connection's administrator and 0 for a plain reader.
CInterfacePtr<IUserContext> contextOf(const char* login, const char* uid, int flags) {
  CInterfacePtr<IPack> pack = recordPack();
  pack->putLong("UFlg"_4cc, flags);
  pack->putString("LNam"_4cc, CXString(login));
  pack->putString("UsID"_4cc, CXString(uid));
  CInterfacePtr<IUserContext> context;
  auto* const wrapper = new CUserContextWrapper;
  EXPECT_EQ(1, wrapper->initialize(pack)) << takeError();
  wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context));
  wrapper->ExternalRelease();
  return context;
}

class OptionsMgrWireTest : public ConnectionManagerTest {
 protected:
  // The list file is written before the store is made, and both managers exist before they are
  // connected. connect runs inside ASSERT_NO_FATAL_FAILURE because a fatal assertion in it returns
  // from connect alone, and SetUp would go on with a half-made connection.
  void SetUp() override {
    ConnectionManagerTest::SetUp();
    ASSERT_TRUE(folder.ok());
    setOptionsConfigurationFolder(folder.root().c_str());
    folder.makeFolder("Options");
    folder.makeFolder("Options/Server");
    CInterfacePtr<IPack> list;
    ASSERT_EQ(0, createListPackInstance(&list));
    list->appendPack(valuedSet("Portraits", 1));
    list->appendPack(valuedSet("Landscapes", 2));
    CInterfacePtr<IFileRef> file;
    ASSERT_EQ(1, getOptionsServerRef(CXString("RecordViewSets.xml"), &file));
    ASSERT_EQ(1, saveToFile(list, file));
    store = new COptionsMgr;

    server = serverManager(true);
    client = clientManager(true);
    ASSERT_TRUE(protocol = initialisedProtocol());
    std::vector<tConnection> first;
    ASSERT_NO_FATAL_FAILURE(connect({{"ann", kAdminUID}}, &first));
    m_connection = first.front();
    // This is the same object the server's session was made from, so a test that changes it
    // changes what the server sees of the caller.
    user = m_connection.user;
  }

  // One client's connection: its channel at each end and the server's
  // session of its logged-in administrator.
  struct tConnection {
    tChannelRef channel;
    tChannelRef serverChannel;
    CInterfacePtr<IUserInfo> user;
    CInterfacePtr<ISessionContext> context;
  };

  // New connections of the client manager to the server's, one for each
  // login with its unique ID, in that order. They are made at once, since
  // the server takes in new connections about once a second.
  void connect(const std::vector<std::pair<std::string, std::string>>& users, std::vector<tConnection>* made) {
    const std::string address = "127.0.0.1:" + std::to_string(serverPort);
    made->resize(users.size());
    std::map<u16, tConnection*> byPort;
    for (tConnection& connection : *made) {
      ASSERT_EQ(0, protocol->connectToAddress(newAddress(address.c_str()), &connection.channel));
      ASSERT_EQ(1, client->appendChannel(connection.channel));
      // Connections may be accepted in another order than they were made. The client's own port is
      // the one the server sees as its peer's, so it identifies the pair.
      byPort[portOf(connection.channel, getsockname)] = &connection;
    }
    for (size_t taken = 0; taken < users.size(); ++taken) {
      // The channels taken so far are passed along in a member, so that a second call of connect
      // does not pick up those of the first.
      tChannelRef accepted = untakenStreamChannel(server.manager, &m_accepted);
      ASSERT_TRUE(accepted);
      // For an unknown port the map inserts a null pointer, which the next assertion catches.
      tConnection* const connection = byPort[portOf(accepted, getpeername)];
      ASSERT_TRUE(connection);
      connection->serverChannel = accepted;
    }
    for (size_t i = 0; i < users.size(); ++i) {
      tConnection& connection = (*made)[i];
      ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo,
                                                       reinterpret_cast<void**>(&connection.user)));
      connection.user->setLoginName(CXString(users[i].first.c_str()));
      connection.user->setAddressString(CXString("127.0.0.1:4000"));
      connection.user->setLoggedIn(1);
      // The user is logged in and has its context before the session is created from it.
      connection.user->setIUserContext(contextOf(users[i].first.c_str(), users[i].second.c_str(), 1));
      ASSERT_EQ(1, server->createSessionContext(connection.user, &connection.context));
    }
  }

  // The port of the socket under `channel`, or of its peer.
  static u16 portOf(IChannel* channel, int (*name)(int, sockaddr*, socklen_t*)) {
    CTCP_Socket* socket = nullptr;
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    if (comFailed(channel->getSocket(&socket)) ||
        name(socket->getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return 0;
    return ntohs(address.sin_port);
  }

  // What a test's own connection holds goes before the managers do.
  static void release(tConnection* connection) {
    if (connection->user) connection->user->setIUserContext(nullptr);
    *connection = tConnection();
  }

  // Both managers are shut down before either is let go, so neither end still serves messages when
  // the connection and the store are released. The store goes while the configuration folder is
  // still set, because its release may write files. The null checks cover a SetUp that stopped
  // early.
  void TearDown() override {
    for (tManagerRef* manager : {&client, &server}) {
      if (manager->manager) (*manager)->shutDown(2000);
    }
    client = tManagerRef();
    server = tManagerRef();
    release(&m_connection);
    m_accepted.clear();
    user = nullptr;
    if (store) store->ExternalRelease();
    setOptionsConfigurationFolder(nullptr);
    ConnectionManagerTest::TearDown();
  }

  // A new sink over the store, served on the connection (the first one
  // without `over`); its target on the client's end.
  // With `clientVersion`, the sink is made for a client of that release.
  CInterfacePtr<ITarget> serve(IMessageSink** sinkOut = nullptr, unsigned clientVersion = 0,
                               const tConnection* over = nullptr) {
    if (!over) over = &m_connection;
    CInterfacePtr<IMessageSink> sink;
    // The sink learns the client's version from the session in force while it is made, so the
    // scope surrounds newObject alone. Version 0 stands for a client that tells none.
    FakeUserInfo creator;
    creator.tellsVersion = clientVersion != 0;
    creator.version = clientVersion;
    {
      const SessionScope session(&creator);
      EXPECT_EQ(1, COptionsMgrServer::newObject(&store->m_xIOptionsMgr, &sink)) << takeError();
    }
    int id = 0;
    CInterfacePtr<ITarget> target;
    // The id that the server gives the sink is what the client's target needs to address it, so
    // the sink is added first.
    EXPECT_EQ(1, server->addTarget(over->serverChannel, sink, over->context, 0, &id));
    EXPECT_EQ(1, newTarget(id, over->channel, nullptr, client.manager, &target));
    // Hands the reference over to the caller, who then has to release it.
    if (sinkOut) *sinkOut = sink.detach();
    return target;
  }

  // A proxy bound to a new sink, as the root proxy binds it.
  CInterfacePtr<IOptionsMgr> proxy(unsigned clientVersion = 0, const tConnection* over = nullptr) {
    CInterfacePtr<IOptionsMgr> made;
    // The new object comes with a reference of its own, which is dropped once `made` holds one.
    COrvanTarget* const object = COptionsMgrClient::CreateObject();
    EXPECT_EQ(0, object->ExternalQueryInterface(IID_IOptionsMgr, reinterpret_cast<void**>(&made)));
    object->ExternalRelease();
    CInterfacePtr<IMessageClient> binding;
    EXPECT_EQ(0, made->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&binding)));
    // Each proxy gets a sink of its own, so two proxies act as two clients even when they share a
    // connection.
    EXPECT_EQ(0, binding->init(serve(nullptr, clientVersion, over)));
    return made;
  }

  // Waits for the answer, so the store can be examined as soon as this returns. The result is
  // compared with 0 by the tests, and a reply pack is wanted by some of them only.
  static tResultCode send(ITarget* target, unsigned code, IPack* request, IPack** reply = nullptr) {
    return target->sendAndWait(code, request, nullptr, reply, nullptr, 10000);
  }

  // The value of the set at `path` as the store holds it.
  int stored(const char* path) {
    // A missing set gives -1. The reset keeps the failed lookup from showing up in a later
    // takeError.
    CInterfacePtr<IPack> set;
    const int value = store->loadOptionsPackLocal(nullptr, CXString(path), &set) ? valueOf(set) : -1;
    uerResetError();
    return value;
  }

  TestFolder folder;
  COptionsMgr* store = nullptr;
  tManagerRef server;
  tManagerRef client;
  CInterfacePtr<IUserInfo> user;

 private:
  tConnection m_connection;
  std::vector<tChannelRef> m_accepted;
};

// The numbers 0, 1 and 2 stand for three list codes, while 'RQry' travels as its own code. Each
// row stores another value, 10 to 13, so a set that ended up in the wrong list cannot pass for the
// one expected.
TEST_F(OptionsMgrWireTest, SetTypesTravelAsNumbersOrAsTheirOwnCodes) {
  const CInterfacePtr<ITarget> target = serve();
  const struct {
    int sent;
    const char* listed;
  } cases[] = {{0, "RCVW"}, {1, "CTVW"}, {2, "AHST"}, {int("RQry"_4cc), "RQry"}};
  int value = 10;
  for (const auto& row : cases) {
    CInterfacePtr<IPack> request = recordPack();
    request->putString("SetN"_4cc, CXString("Wired"));
    request->putLong("SetT"_4cc, row.sent);
    request->putBool("ShSt"_4cc, 1);
    request->putPack("SetP"_4cc, valuedSet("Wired", value));
    EXPECT_EQ(0, send(target, "NSFP"_4cc, request)) << row.listed << " " << takeError();
    EXPECT_EQ(value, stored((std::string("/SSET/") + row.listed + "/[SNam]:[Wired]").c_str())) << row.listed;
    ++value;
  }
}

// The same request is sent twice, before and after the login flag is set, with no new connection
// in between. It names no merge mode, and the stored Portraits stays at 1 while the incoming one
// becomes "Portraits 1" with 7, which is the outcome of keeping both.
TEST_F(OptionsMgrWireTest, MergesAndUnloadsAreForAdministratorsAndMergeKeepsBothByDefault) {
  const CInterfacePtr<ITarget> target = serve();
  CInterfacePtr<IPack> sets = recordPack();
  CInterfacePtr<IPack> merged;
  ASSERT_EQ(0, createListPackInstance(&merged));
  merged->appendPack(valuedSet("Portraits", 7));
  sets->putPack("RCVW"_4cc, merged);
  CInterfacePtr<IPack> request = recordPack();
  request->putPack("PPck"_4cc, sets);

  user->setLoggedIn(0);
  EXPECT_NE(0, send(target, "MSSt"_4cc, request));
  uerResetError();
  EXPECT_NE(0, send(target, "UDCU"_4cc, recordPack()));
  uerResetError();
  // The refused merge must have left nothing behind, not merely returned an error.
  EXPECT_EQ(-1, stored("/SSET/RCVW/[SNam]:[Portraits 1]"));

  user->setLoggedIn(1);
  EXPECT_EQ(0, send(target, "MSSt"_4cc, request)) << takeError();
  EXPECT_EQ(1, stored(kPortraitsPath));
  EXPECT_EQ(7, stored("/SSET/RCVW/[SNam]:[Portraits 1]"));
}

// The stamp is asked for by itself first and then read from the reply with the options. Nothing is
// saved in between, so the two must agree; a client can thus tell which state of the store its
// options belong to.
TEST_F(OptionsMgrWireTest, ReadingUserOptionsTellsTheTimeStampOfTheStore) {
  const CInterfacePtr<ITarget> target = serve();
  CInterfacePtr<IPack> stamp;
  CInterfacePtr<IPack> options;
  ASSERT_EQ(0, send(target, "GUOT"_4cc, recordPack(), &stamp)) << takeError();
  ASSERT_EQ(0, send(target, "RdUO"_4cc, recordPack(), &options)) << takeError();
  // The different starting values keep two untouched variables from comparing as equal.
  int before = -1;
  int read = -2;
  ASSERT_EQ(0, stamp->getLong("TIME"_4cc, &before));
  ASSERT_EQ(0, options->getLong("TIME"_4cc, &read));
  EXPECT_EQ(before, read);
  CInterfacePtr<IPack> userOptions;
  EXPECT_EQ(0, options->getPack("SetP"_4cc, &userOptions));
}

TEST_F(OptionsMgrWireTest, UnknownCodesFailAtTheStoreAndEverythingAnswers17AfterThePeerHasGone) {
  CInterfacePtr<IMessageSink> sink;
  const CInterfacePtr<ITarget> target = serve(&sink);
  EXPECT_NE(0, send(target, "Zzzz"_4cc, recordPack()));
  uerResetError();
  CInterfacePtr<IPack> reply;
  // Calling the sink directly gives its own error number, without the transport in between.
  EXPECT_NE(kcomSuccess, sink->handleMessage(user, "Zzzz"_4cc, nullptr, nullptr, &reply, nullptr));
  EXPECT_EQ(3001u, takeError());

  CInterfacePtr<IPack> listen = recordPack();
  listen->putString("PATH"_4cc, CXString("/SSET"));
  EXPECT_EQ(kcomSuccess, sink->handleMessage(user, "APrL"_4cc, listen, nullptr, nullptr, nullptr));
  EXPECT_EQ(1, store->listeners().hasListeners());
  // With this code the sink learns that its peer has gone. It must take its listener off the store
  // at once, or the store would go on telling a client that no longer exists. From then on known
  // and unknown codes get the same answer.
  EXPECT_EQ(COptionsMgrServer::kSinkGone, sink->handleMessage(user, 0xFFFFFFFFu, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, store->listeners().hasListeners());
  EXPECT_EQ(COptionsMgrServer::kSinkGone, sink->handleMessage(user, "Zzzz"_4cc, nullptr, nullptr, &reply, nullptr));
  EXPECT_EQ(COptionsMgrServer::kSinkGone, sink->handleMessage(user, "GUOT"_4cc, nullptr, nullptr, &reply, nullptr));
}

// Each proxy has a sink of its own, so the save reaches the listener by way of the store and not
// inside one proxy. The push comes on its own after the save has been answered, hence the wait.
// Listening to "/SSET" brings the full path of the changed set.
TEST_F(OptionsMgrWireTest, AListeningProxyHearsTheSaveOfAnotherClient) {
  const CInterfacePtr<IOptionsMgr> listening = proxy();
  const CInterfacePtr<IOptionsMgr> saving = proxy();
  CInterfacePtr<INotifyOptionsMgr> registry;
  ASSERT_EQ(0, listening->QueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(&registry)));
  WireListener listener;
  ASSERT_EQ(0, registry->addPreferencesChangeListener(CXString("/SSET"), &listener)) << takeError();

  ASSERT_EQ(0, saving->saveOptionsPack(CXString(kPortraitsPath), valuedSet("Portraits", 5))) << takeError();
  EXPECT_EQ(5, stored(kPortraitsPath));
  EXPECT_TRUE(eventually([&] { return !listener.heard().empty(); }));
  EXPECT_EQ(std::vector<std::string>{kPortraitsPath}, listener.heard());
  EXPECT_EQ(0, registry->removeAllPreferencesChangeListenerEntries(&listener));
}

// The boundary is version 0x00080000. Below it, a path inside a template is cut to "/SSET/PeTL";
// from it on, the full path is told. A change of the list itself looks the same either way.
TEST_F(OptionsMgrWireTest, OlderClientsHearAChangeInsideAPermissionTemplateAsTheTemplatesList) {
  const char* const inTemplate = "/SSET/PeTL/[SNam]:[T]";
  const struct {
    unsigned version;
    const char* changed;
    const char* heard;
  } cases[] = {{0x0007FFFF, inTemplate, "/SSET/PeTL"},
               {0x0007FFFF, "/SSET/PeTL", "/SSET/PeTL"},
               {0x00080000, inTemplate, inTemplate}};
  // Every case's proxy is kept to the end: the client closes a connection
  // once its last target has gone, which may happen before the next
  // case's target is made.
  std::vector<CInterfacePtr<IOptionsMgr>> proxies;
  for (const auto& row : cases) {
    const CInterfacePtr<IOptionsMgr> options = proxies.emplace_back(proxy(row.version));
    CInterfacePtr<INotifyOptionsMgr> registry;
    ASSERT_EQ(0, options->QueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(&registry)));
    WireListener listener;
    ASSERT_EQ(0, registry->addPreferencesChangeListener(CXString("/SSET"), &listener)) << takeError();
    // Fired straight at the store's listeners, so the rows need no stored template and no save.
    store->listeners().firePreferencesChanged(CXString(row.changed), nullptr);
    EXPECT_TRUE(eventually([&] { return !listener.heard().empty(); }));
    EXPECT_EQ(std::vector<std::string>{row.heard}, listener.heard()) << row.version << " " << row.changed;
    // The proxy outlives this row but the listener does not, so it has to be removed here.
    EXPECT_EQ(0, registry->removeAllPreferencesChangeListenerEntries(&listener));
  }
}

// A server registration for "/SSET" already covers "/SSET/RCVW", so adding the narrower listener
// sends no second one. The wide registration must then outlast the wide listener, because the
// narrow one now depends on it; it goes when the last listener does.
TEST_F(OptionsMgrWireTest, TheProxyAsksTheServerOncePerPathAndGivesUpWhenItsLastListenerGoes) {
  const CInterfacePtr<IOptionsMgr> options = proxy();
  CInterfacePtr<INotifyOptionsMgr> registry;
  ASSERT_EQ(0, options->QueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(&registry)));
  WireListener wide;
  WireListener narrow;
  ASSERT_EQ(0, registry->addPreferencesChangeListener(CXString("/SSET"), &wide)) << takeError();
  ASSERT_EQ(0, registry->addPreferencesChangeListener(CXString("/SSET/RCVW"), &narrow)) << takeError();
  // The sink listens for "/SSET" only: the narrower path was never asked.
  EXPECT_EQ(1, store->listeners().hasListenersForPath(CXString("/SSET")));
  EXPECT_EQ(0, store->listeners().hasListenersForPath(CXString("/SSET/RCVW")));

  ASSERT_EQ(0, registry->removePreferencesChangeListener(CXString("/SSET"), &wide));
  // Giving up "/SSET" here would leave the narrow listener deaf, as its own path was not
  // registered with the server.
  EXPECT_EQ(1, store->listeners().hasListenersForPath(CXString("/SSET")));
  ASSERT_EQ(0, registry->removePreferencesChangeListener(CXString("/SSET/RCVW"), &narrow));
  EXPECT_EQ(0, store->listeners().hasListeners());

  // Listening again registers anew.
  ASSERT_EQ(0, registry->addPreferencesChangeListener(CXString("/SSET"), &wide)) << takeError();
  // A save that arrives shows that the new registration works from end to end, not just that the
  // call succeeded.
  ASSERT_EQ(0, options->saveOptionsPack(CXString(kPortraitsPath), valuedSet("Portraits", 6))) << takeError();
  EXPECT_TRUE(eventually([&] { return !wide.heard().empty(); }));
  EXPECT_EQ(0, registry->removeAllPreferencesChangeListenerEntries(&wide));
}

TEST_F(OptionsMgrWireTest, TheProxyRefusesBlankNamesAndPushesWithoutTheirListenedPath) {
  const CInterfacePtr<IOptionsMgr> options = proxy();
  // A name of nothing but spaces and tabs counts as blank.
  EXPECT_NE(0, options->renameUserSet(int("RCVW"_4cc), CXString("Portraits"), CXString(" \t ")));
  EXPECT_EQ(6u, takeError());
  EXPECT_EQ(1, stored(kPortraitsPath));

  CInterfacePtr<INotifyOptionsMgr> registry;
  CInterfacePtr<IMessageSink> pushes;
  ASSERT_EQ(0, options->QueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(&registry)));
  // The proxy is itself a message sink for the server's pushes, so the test can hand it one
  // without a connection.
  ASSERT_EQ(0, options->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&pushes)));
  WireListener listener;
  ASSERT_EQ(0, registry->addPreferencesChangeListener(CXString("/SSET"), &listener)) << takeError();
  CInterfacePtr<IPack> push = recordPack();
  push->putString("PATH"_4cc, CXString("/SSET/RCVW"));
  // 'PATH' tells what changed and 'LPth' which listened path the push answers. With the second one
  // absent the push fails and reaches no listener.
  EXPECT_NE(kcomSuccess, pushes->handleMessage(nullptr, "FPrC"_4cc, push, nullptr, nullptr, nullptr));
  EXPECT_TRUE(listener.heard().empty());
  push->putString("LPth"_4cc, CXString("/SSET"));
  EXPECT_EQ(kcomSuccess, pushes->handleMessage(nullptr, "FPrC"_4cc, push, nullptr, nullptr, nullptr));
  // No wait is needed: the push was handled in this thread, and the listener was called before
  // handleMessage returned.
  EXPECT_EQ(std::vector<std::string>{"/SSET/RCVW"}, listener.heard());
  EXPECT_EQ(0, registry->removeAllPreferencesChangeListenerEntries(&listener));
}

// The language is set on the client's proxy and read from the user object of the server's session,
// so it must have crossed the connection. The 0 it starts from is replaced if it did.
TEST_F(OptionsMgrWireTest, TheLanguageReachesTheCallersUserInformation) {
  const CInterfacePtr<IOptionsMgr> options = proxy();
  CInterfacePtr<IOptionsMgrClient> clientPart;
  ASSERT_EQ(0, options->QueryInterface(IID_IOptionsMgrClient, reinterpret_cast<void**>(&clientPart)));
  EXPECT_EQ(0, clientPart->setDefaultLanguage("deDE"_4cc));
  unsigned language = 0;
  EXPECT_EQ(0, user->getDefaultLanguage(&language));
  EXPECT_EQ(unsigned("deDE"_4cc), language);
}

// Forty clients, each on a connection of its own, save and read back their
// own record view set and shared ones at once, while each listens to the
// shared sets: every save reads back as made, every client hears every
// shared change, and a store opened after the close holds the last of each.
TEST_F(OptionsMgrWireTest, FortyClientsSaveAndReadTheirOwnAndSharedSetsAtOnce) {
  constexpr int kClients = 40;
  constexpr int kRounds = 4;
  struct tClient {
    std::string uid;
    std::string ownPath;
    CInterfacePtr<IOptionsMgr> options;
    CInterfacePtr<INotifyOptionsMgr> registry;
    WireListener listener;
  };
  std::vector<std::pair<std::string, std::string>> users;
  for (int i = 0; i < kClients; ++i) {
    const std::string login = "user" + std::to_string(i);
    // Counting up from 10000000 keeps the number at eight digits and gives each client an ID of
    // its own.
    users.emplace_back(login, "U:{" + std::to_string(10000000 + i) + "-0000-4000-8000-000000000000}:" + login);
  }
  std::vector<tConnection> connections;
  ASSERT_NO_FATAL_FAILURE(connect(users, &connections));
  // Created at full size and not grown: a listener holds a mutex and cannot be moved, and the
  // registries keep its address.
  std::vector<tClient> clients(kClients);
  for (int i = 0; i < kClients; ++i) {
    tClient& c = clients[i];
    c.uid = users[i].second;
    CXString own;
    ASSERT_EQ(1, CUtils::getUserOptionsPath(CXString(c.uid.c_str()), &own));
    c.ownPath = own.getUTF8String() + "/RCVW/[SNam]:[Own]";
    c.options = proxy(0, &connections[i]);
    ASSERT_EQ(0, c.options->QueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(&c.registry)));
    ASSERT_EQ(0, c.registry->addPreferencesChangeListener(CXString("/SSET/RCVW"), &c.listener)) << takeError();
  }
  const auto sharedName = [](int client) { return "Shared " + std::to_string(client); };
  const auto sharedPath = [&](int client) { return "/SSET/RCVW/[SNam]:[" + sharedName(client) + "]"; };
  // A save through a path replaces a shared set; the sets come first.
  for (int i = 0; i < kClients; ++i) {
    // The loop before this has registered all the listeners, so each of them also hears the making
    // of each shared set.
    ASSERT_EQ(0, clients[i].options->newUserSetFromPack(int("RCVW"_4cc), CXString(sharedName(i).c_str()), 1,
                                                        valuedSet(sharedName(i).c_str(), 0)))
        << takeError();
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      IOptionsMgr* const options = clients[i].options;
      for (int round = 1; round <= kRounds; ++round) {
        const std::pair<std::string, std::string> sets[] = {{clients[i].ownPath, "Own"},
                                                            {sharedPath(i), sharedName(i)}};
        for (const auto& [path, name] : sets) {
          // Client and round can be read from the value: 703 is client 7 in round 3. With four
          // rounds, no two clients' values meet.
          const int value = i * 100 + round;
          CInterfacePtr<IPack> read;
          // Each thread writes just its own set and its own shared one, so what it reads back must
          // be its latest save even while the others write to the same list.
          if (options->saveOptionsPack(CXString(path.c_str()), valuedSet(name.c_str(), value)) != kcomSuccess ||
              options->loadOptionsPack(CXString(path.c_str()), &read) != kcomSuccess || valueOf(read) != value) {
            // Counted in an atomic and checked after the join, when no other thread is running.
            ++failures;
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load()) << takeError();

  for (tClient& c : clients) {
    // Each client heard the making of every shared set, then its saves.
    EXPECT_TRUE(eventually([&] { return c.listener.heard().size() >= size_t(kClients * (kRounds + 1)); }));
    std::map<std::string, int> heard;
    for (const std::string& path : c.listener.heard()) ++heard[path];
    // The 40 shared sets and the list path make 41. Saves of the clients' own sets lie outside
    // "/SSET/RCVW" and must not appear, or the number would be higher.
    EXPECT_EQ(size_t(kClients + 1), heard.size());
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(kRounds, heard[sharedPath(i)]) << sharedPath(i);
    // Making a set is told as a change of the list, whereas a save through a path is told as a
    // change of the set.
    EXPECT_EQ(kClients, heard["/SSET/RCVW"]);
    EXPECT_EQ(0, c.registry->removeAllPreferencesChangeListenerEntries(&c.listener));
  }

  ASSERT_EQ(1, store->close()) << takeError();
  store->ExternalRelease();
  // The new store has nothing in memory, so what it returns was read from the files. TearDown
  // releases it in place of the old one.
  store = new COptionsMgr;
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(i * 100 + kRounds, stored(sharedPath(i).c_str()));
    const CInterfacePtr<IUserContext> owner = contextOf("reader", clients[i].uid.c_str(), 0);
    CInterfacePtr<IPack> own;
    // A new store has to read a user's options before a path inside them can be loaded. The
    // context carries the owner's unique ID under another login name, so the options are found by
    // the ID.
    EXPECT_EQ(1, store->readUserOptions(owner, true)) << takeError();
    EXPECT_EQ(1, store->loadOptionsPackLocal(owner, CXString(clients[i].ownPath.c_str()), &own)) << takeError();
    EXPECT_EQ(i * 100 + kRounds, valueOf(own));
  }
  // The proxies go before the connections that their targets use, and both before TearDown shuts
  // the managers down.
  for (tClient& c : clients) {
    c.registry = nullptr;
    c.options = nullptr;
  }
  for (tConnection& connection : connections) release(&connection);
}

}  // namespace
