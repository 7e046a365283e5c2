// The module-list and format-list server objects of a server's manager,
// reached over loopback TCP by two clients at once, each through a
// connection of its own whose session is its user's: an administrator and
// an ordinary user. Each client works through its own server objects, as
// the server root hands them out, and through the manager's proxy for the
// module list. Run under the thread sanitizer, this is the test of the
// server objects' concurrency.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IFilterMgr.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "RemoteManagerDoubles.h"
#include "TestErrors.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/AssetStoreMgrClient.h"
#include "assetstoremgr/AssetStoreMgrServer.h"
#include "assetstoremgr/FilterMgrServer.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/Target.h"

namespace {

constexpr int kRounds = 20;

class ManagerServersOverTheWire : public ConnectionManagerTest {
 protected:
  // One client: its manager and connection, the proxy of the server's
  // module list and the target of its format-list server.
  struct tClient {
    tManagerRef manager;
    tChannelRef channel;
    CInterfacePtr<IAssetStoreMgr> proxy;
    CInterfacePtr<ITarget> formats;
  };

  void SetUp() override {
    ConnectionManagerTest::SetUp();
    server = serverManager(true);
    newInitialisedManager(server.interface(), std::addressof(managerInterface), &manager);
  }
  void TearDown() override {
    for (tClient* client : {&administrator, &reader}) {
      client->proxy = nullptr;
      client->formats = nullptr;
      if (client->manager.manager) client->manager->shutDown(2000);
      client->manager = tManagerRef();
      client->channel = nullptr;
    }
    if (server.manager) server->shutDown(2000);
    server = tManagerRef();
    m_accepted.clear();
    if (managerInterface) managerInterface->close();
    managerInterface = nullptr;
    ConnectionManagerTest::TearDown();
  }

  // Connects `client` as a user who is an administrator or not and serves
  // it a server object of each kind over the server's manager.
  void connect(tClient& client, int isAdministrator) {
    client.manager = clientManager(true);
    // One protocol object dials both connections.
    if (!m_dialing) {
      ASSERT_TRUE(initialisedProtocol());
      m_dialing = true;
    }
    const std::string address = "127.0.0.1:" + std::to_string(serverPort);
    ASSERT_EQ(0, protocol->connectToAddress(newAddress(address.c_str()), &client.channel));
    ASSERT_EQ(1, client.manager->appendChannel(client.channel));
    const tChannelRef accepted = untakenStreamChannel(server.manager, &m_accepted);
    ASSERT_TRUE(accepted);
    CInterfacePtr<IUserInfo> user;
    ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)));
    user->setLoginName(CXString(isAdministrator ? "admin" : "ann"));
    user->setLoggedIn(isAdministrator);
    CInterfacePtr<ISessionContext> context;
    ASSERT_EQ(1, server->createSessionContext(user, &context));

    CInterfacePtr<ITarget> modules;
    serve(CAssetStoreMgrServer::CreateObject(), accepted, context, client, modules);
    serve(CFilterMgrServer::CreateObject(), accepted, context, client, client.formats);
    COrvanTarget* const proxy = CAssetStoreMgrClient::CreateObject();
    ASSERT_TRUE(proxy);
    ASSERT_EQ(kcomSuccess, proxy->ExternalQueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&client.proxy)));
    proxy->ExternalRelease();
    CInterfacePtr<IMessageClient> binding;
    ASSERT_EQ(kcomSuccess, client.proxy->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&binding)));
    ASSERT_EQ(kcomSuccess, binding->init(modules));
  }

  // `made` bound to the manager and registered for the connection; the
  // client's target of it.
  void serve(COrvanTarget* made, IChannel* accepted, ISessionContext* context, tClient& client,
             CInterfacePtr<ITarget>& target) {
    ASSERT_TRUE(made);
    CInterfacePtr<IMessageSink> sink;
    CInterfacePtr<ISetBaseObject> binding;
    ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_ISetBaseObject, reinterpret_cast<void**>(&binding)));
    made->ExternalRelease();
    ASSERT_EQ(kcomSuccess, binding->setSingleObject(managerInterface));
    int id = 0;
    ASSERT_EQ(1, server->addTarget(accepted, sink, context, 0, &id));
    ASSERT_EQ(1, newTarget(id, client.channel, nullptr, client.manager.manager, &target));
  }

  static tResultCode send(ITarget* target, unsigned code, IPack** reply = nullptr) {
    CInterfacePtr<IPack> request;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
    return target->sendAndWait(code, request, nullptr, reply, nullptr, 10000);
  }

  tManagerRef server;
  CInterfacePtr<IAssetStoreMgr> managerInterface;
  CAssetStoreFilterMgr* manager = nullptr;
  tClient administrator;
  tClient reader;

 private:
  std::vector<tChannelRef> m_accepted;
  bool m_dialing = false;
};

TEST_F(ManagerServersOverTheWire, TwoClientsWorkThroughTheirOwnServerObjectsAtOnce) {
  connect(administrator, 1);
  connect(reader, 0);
  unsigned expectedModules = 0, expectedFormats = 0;
  ASSERT_EQ(kcomSuccess, managerInterface->countModules(&expectedModules));
  CInterfacePtr<IFilterMgr> filters;
  ASSERT_EQ(kcomSuccess, managerInterface->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
  ASSERT_EQ(kcomSuccess, filters->countFormatEntries(&expectedFormats));

  std::atomic<int> wrongAnswers{0};
  std::vector<std::thread> clients;
  for (tClient* client : {&administrator, &reader}) {
    clients.emplace_back([&, client] {
      for (int round = 0; round < kRounds; ++round) {
        unsigned modules = 0;
        int formats = -1;
        CInterfacePtr<IPack> reply;
        if (client->proxy->countModules(&modules) != kcomSuccess || modules != expectedModules) ++wrongAnswers;
        if (send(client->formats, "cFoE"_4cc, &reply) != kcomSuccess || !reply ||
            reply->getLong("nFoE"_4cc, &formats) != kcomSuccess || formats != int(expectedFormats)) {
          ++wrongAnswers;
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(0, wrongAnswers.load());

  // The server asks the session's user whether the format list may be
  // rebuilt for everyone.
  EXPECT_EQ(kcomFailure, send(reader.formats, "Updt"_4cc));
  EXPECT_EQ(kcomSuccess, send(administrator.formats, "Updt"_4cc));
  takeError();

  int closed = -1;
  CInterfacePtr<IRemoteASM> remote;
  ASSERT_EQ(kcomSuccess, reader.proxy->QueryInterface(IID_IRemoteASM, reinterpret_cast<void**>(&remote)));
  ASSERT_EQ(kcomSuccess, remote->hasClosed(&closed));
  EXPECT_EQ(0, closed);
  reader.manager->shutDown(2000);
  EXPECT_TRUE(eventually([&] { return remote->hasClosed(&closed) == kcomSuccess && closed == 1; }));
}

}  // namespace
