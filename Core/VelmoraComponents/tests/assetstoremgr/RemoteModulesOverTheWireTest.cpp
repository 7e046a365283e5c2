// Remote module access between two connection managers over loopback
// TCP: a client's asset-store manager connects, through the proxy of
// another host's manager (the built module's class, registered alone), to
// a recording message sink served by a server's connection manager under
// the manager's class ID.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IUserAuthentication.h"
#include "RemoteManagerDoubles.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/RefusingAuthentication.h"
#include "transport/TransportPreferences.h"

namespace {

constexpr _GUID kWireModule = {0x6D0D0D0D, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};

// The server side's stand-in for the manager's message sink: it answers
// 'Test' yes, 'Send' with the reversed bytes of the module's request (or,
// for the manager's own class ID, a permission), and records each request.
// Its logins are those of a server that does not authenticate the sessions
// of asset-store managers: it is asked nothing.
class RecordingManagerSink final : public IMessageSink, public tRefusingAuthentication {
 public:
  struct tRequest {
    unsigned code;
    _GUID moduleClassID;
    CInterfacePtr<IPack> message;
  };

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IMessageSink) *out = static_cast<IMessageSink*>(this);
    if (iid == IID_IUserAuthentication) *out = static_cast<IUserAuthentication*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }

  tResultCode handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget*, IPack** reply, IUnknown**) override {
    if (code == kmsgPeerGone) return kcomSuccess;
    tRequest request;
    request.code = code;
    request.moduleClassID = NULL_GUID;
    CuerSilentScope silent;
    if (data) {
      data->getGUID("ASID"_4cc, &request.moduleClassID);
      data->getPack("Mess"_4cc, &request.message);
    }
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      m_requests.push_back(request);
    }
    if (comFailed(createRecPackInstance(reply))) return kcomFailure;
    if (code == "Test"_4cc) return (*reply)->putBool("Acce"_4cc, 1);
    if (code != "Send"_4cc || !request.message) return kcomFailure;
    if (request.moduleClassID == CLSID_CAssetStoreMgr) return (*reply)->putBool("HPrm"_4cc, 1);
    std::string bytes = bytesOfMessage(request.message);
    bytes.assign(bytes.rbegin(), bytes.rend());
    return (*reply)->putByteArray("Repl"_4cc, reinterpret_cast<unsigned char*>(bytes.data()), unsigned(bytes.size()));
  }

  std::vector<tRequest> requests() {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
  }

  // The bytes a 'Byte' pack carries after its header.
  static std::string bytesOfMessage(IPack* pack) {
    unsigned size = 0;
    const unsigned char* bytes = nullptr;
    if (comFailed(pack->getSize(&size)) || size < 4 || comFailed(pack->getPtr(&bytes))) return std::string();
    std::string copy(reinterpret_cast<const char*>(bytes) + 4, size - 4);
    pack->releasePtr();
    return copy;
  }

 private:
  std::mutex m_lock;
  std::vector<tRequest> m_requests;
  std::atomic<u32> m_references{0};
};

class RemoteModulesOverTheWire : public ConnectionManagerTest {
 protected:
  void SetUp() override {
    ConnectionManagerTest::SetUp();
    startManagers(false);
  }
  void TearDown() override {
    stopManagers();
    ConnectionManagerTest::TearDown();
  }
  // The server's manager serving the sink and the client's asset-store
  // manager; with `discovering` the client is a desktop client that
  // discovers the managers of its network.
  void startManagers(bool discovering) {
    const osFileSpec components(VELMORACOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegister(&components, &CLSID_AssetStoreMgrClient, nullptr, nullptr, 0, nullptr));
    setPreference(kprefUseAuthenticatedASMSessionsKey, 0);
    server = serverManager(true);
    ASSERT_EQ(1, server->setServerObject(static_cast<IMessageSink*>(&sink), CLSID_CAssetStoreMgr));
    productKind = kupdKindDesktopClient;
    client = clientManager(true);
    if (discovering) {
      // The preferences belong to the product: the client's port, which its
      // broadcasts go to, is set again under the discovering one's name.
      ::recordProduct("VelmoraClient", kupdKindDesktopClient, false);
      setPreference(kprefUseAuthenticatedASMSessionsKey, 0);
      setPreference(kprefPortSetKey, 1);
      setPreference(kprefPortNumberKey, serverPort);
      setDiscoveryPreferences(1);
    }
    newInitialisedManager(client.interface(), std::addressof(managerInterface), &manager);
    address = unitsOf(CXString(("127.0.0.1:" + std::to_string(serverPort)).c_str()));
  }
  void stopManagers() {
    if (managerInterface) managerInterface->close();
    managerInterface = nullptr;
    for (tManagerRef* held : {&client, &server}) {
      if (held->manager) (*held)->shutDown(2000);
    }
    client = tManagerRef();
    server = tManagerRef();
  }
  unsigned short* serverAddress() { return reinterpret_cast<unsigned short*>(address.data()); }

  // The sinks outlive the managers, whose targets hold them.
  RecordingManagerSink sink;
  tManagerRef server;
  tManagerRef client;
  CInterfacePtr<IAssetStoreMgr> managerInterface;
  CAssetStoreFilterMgr* manager = nullptr;
  std::u16string address;
};

TEST_F(RemoteModulesOverTheWire, AClientsModuleReachesTheServersManagerAndHearsItsReply) {
  int accessible = 0;
  ASSERT_EQ(kcomSuccess, manager->isRemoteModuleAccessible(serverAddress(), kWireModule, &accessible))
      << takeError();
  EXPECT_EQ(1, accessible);

  CInterfacePtr<IDataStream> request, reply;
  ASSERT_EQ(0, createMemoryStreamInstance(&request));
  ASSERT_EQ(0, request->write("ping", 4));
  ASSERT_EQ(kcomSuccess, manager->sendMessage(serverAddress(), kWireModule, request, &reply)) << takeError();
  u64 position = 99;
  ASSERT_EQ(0, reply->getPos(&position));
  EXPECT_EQ(0u, position);
  char answer[5] = {};
  ASSERT_EQ(0, reply->read(answer, 4));
  EXPECT_STREQ("gnip", answer);

  const std::vector<RecordingManagerSink::tRequest> requests = sink.requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("Test"_4cc, requests[0].code);
  EXPECT_EQ(kWireModule, requests[0].moduleClassID);
  EXPECT_EQ("Send"_4cc, requests[1].code);
  EXPECT_EQ(kWireModule, requests[1].moduleClassID);
  EXPECT_EQ("ping", RecordingManagerSink::bytesOfMessage(requests[1].message));
}

TEST_F(RemoteModulesOverTheWire, APermissionQueryWithoutACatalogSendsNoCatalogName) {
  std::u16string user = unitsOf(CXString("U:{1}:ann"));
  int has = 0;
  ASSERT_EQ(kcomSuccess, manager->hasUserPermission(serverAddress(), nullptr,
                                                    reinterpret_cast<unsigned short*>(user.data()), "Admin", &has));
  EXPECT_EQ(1, has);
  const std::vector<RecordingManagerSink::tRequest> requests = sink.requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(CLSID_CAssetStoreMgr, requests[0].moduleClassID);
  ASSERT_TRUE(requests[0].message);
  int code = 0;
  CInterfacePtr<IPack> asked;
  ASSERT_EQ(0, requests[0].message->getLong("MgID"_4cc, &code));
  EXPECT_EQ(int("CPrm"_4cc), code);
  ASSERT_EQ(0, requests[0].message->getPack("MgPk"_4cc, &asked));
  int hasCatalog = 1;
  ASSERT_EQ(0, asked->hasKey("CNam"_4cc, &hasCatalog));
  EXPECT_EQ(0, hasCatalog);
  CXString permission;
  ASSERT_EQ(0, asked->getString("Perm"_4cc, &permission));
  EXPECT_EQ("Admin", utf8Of(permission));
}

// On a network of the test's own, a discovering client's manager finds the
// server's by broadcast, connects to it under the address it answered
// from and reaches its module.
class DiscoveredRemoteModules : public RemoteModulesOverTheWire {
 protected:
  void SetUp() override { ConnectionManagerTest::SetUp(); }
};

TEST_F(DiscoveredRemoteModules, AClientDiscoversTheServersManagerOnItsNetworkAndReachesItsModule) {
  if (!mayMakeANetwork()) GTEST_SKIP() << "no network namespace with a veth pair can be made here";
  inChildProcess([&] {
    ASSERT_TRUE(ownNetwork());
    startManagers(true);
    // A new link may drop the first broadcasts: the client asks again
    // every two seconds.
    std::string found;
    auto again = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (found.empty() && std::chrono::steady_clock::now() < giveUp) {
      const bool force = std::chrono::steady_clock::now() >= again;
      if (force) again += std::chrono::seconds(2);
      manager->remoteAssetStores().doIdle(force);
      unsigned short* next = nullptr;
      {
        CuerSilentScope noServerYet;
        manager->getNextRemoteModule(kWireModule, nullptr, &next);
      }
      if (next) {
        found = utf8Of(CXString(next));
        uStringDispose(next);
      }
      if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(found.empty()) << "no server was discovered";
    EXPECT_TRUE(found.ends_with(":" + std::to_string(serverPort))) << found;

    CInterfacePtr<IDataStream> request, reply;
    ASSERT_EQ(0, createMemoryStreamInstance(&request));
    ASSERT_EQ(0, request->write("ping", 4));
    std::u16string units = unitsOf(CXString(found.c_str()));
    ASSERT_EQ(kcomSuccess,
              manager->sendMessage(reinterpret_cast<unsigned short*>(units.data()), kWireModule, request, &reply))
        << takeError();
    char answer[5] = {};
    ASSERT_EQ(0, reply->read(answer, 4));
    EXPECT_STREQ("gnip", answer);
    stopManagers();
  });
}

}  // namespace
