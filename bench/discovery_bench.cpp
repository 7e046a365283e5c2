// Discovery of another host's asset-store manager on a network of the
// benchmark's own (a network namespace with a veth pair, which needs the
// right to make one and iproute2): the time from an empty list of remote
// managers until the client's manager has discovered the server's,
// connected to it and found its module there. The manager ticks at most
// every 0.5 s and reads one answer per tick, so the figure holds at least
// one tick. Beside it, the anchor: the transport's own discovery round
// trip, a find broadcast until its first answer arrives, on the same
// network and managers.
//
// Both connection managers are of the compiled-in class in this process;
// the manager connects through the test stand-in of the manager client
// (Core/VelmoraComponents/tests/fixtures/AssetStoreMgrClientStandIn.cpp),
// so the benchmark is built with the tests. Run a Release build:
//   build/release-bench/bench/discovery_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchMain.h"
#include "COptionsWrapper.h"
#include "CPreferences.h"
#include "CPrefs.h"
#include "FourCharCode.h"
#include "FreeLoopbackPort.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "TestPaths.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "transport/ConnectionManager.h"
#include "transport/OwnNetwork.h"
#include "transport/RefusingAuthentication.h"
#include "transport/TransportPreferences.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr _GUID kModule = {0x6D0D0D0D, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x04}};
constexpr char kEnableBroadcastASMKey[] = "{3F6D6BC9-1C8B-42e9-BA1A-54AC7D2E8ACB}";
constexpr auto kGiveUp = std::chrono::seconds(10);

// The server's manager as other hosts see it: every module is there. Its
// logins are those of a server that does not authenticate the sessions of
// asset-store managers: it is asked nothing.
class tModulesSink final : public IMessageSink, public tRefusingAuthentication {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IMessageSink) *out = static_cast<IMessageSink*>(this);
    if (iid == IID_IUserAuthentication) *out = static_cast<IUserAuthentication*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
  tResultCode handleMessage(IUserInfo*, unsigned code, IPack*, ITarget*, IPack** reply, IUnknown**) override {
    if (code == kmsgPeerGone) return kcomSuccess;
    if (code != "Test"_4cc || comFailed(createRecPackInstance(reply))) return kcomFailure;
    return (*reply)->putBool("Acce"_4cc, 1);
  }
};

struct tNetwork {
  tModulesSink sink;
  CConnectionManager* server = nullptr;
  CConnectionManager* client = nullptr;
  CInterfacePtr<IAssetStoreMgr> managerInterface;
  CAssetStoreFilterMgr* manager = nullptr;
};
tNetwork* g_network = nullptr;

CConnectionManager* newManager() {
  CConnectionManager* const made = static_cast<CConnectionManager*>(CConnectionManager::CreateObject());
  return made && made->init(CLSID_CNetworkProtoTCP, 1, 1, 1, 7) ? made : nullptr;
}

// The process as `product` (a server, or a discovering desktop client)
// with its preferences, which belong to the product's name: the port the
// server listens on and the client broadcasts to, and discovery on.
bool recordProduct(const char* product, bool server, unsigned port) {
  tProductInfo info = {};
  std::strncpy(info.productName, product, sizeof info.productName - 1);
  info.productKind = server ? 0 : kupdKindDesktopClient;
  info.isServer = server ? 1 : 0;
  info.isAnyClient = server ? 0 : 1;
  info.isMultiThreaded = 1;
  updSetInfo(&info);
  CPrefs prefs;
  return prefs.setPrefInteger(kprefPortSetKey, 1) == 1 && prefs.setPrefInteger(kprefPortNumberKey, port) == 1 &&
         prefs.setPrefInteger(kprefUseAuthenticatedASMSessionsKey, 0) == 1 &&
         prefs.setPrefInteger(kprefEnableBroadcastKey, 1) == 1 && prefs.setPrefInteger(kEnableBroadcastASMKey, 1) == 1;
}

// The client's manager over its connection manager, logged in as "bench".
bool startManager(tNetwork* network) {
  COrvanTarget* const made = CAssetStoreFilterMgr::CreateObject();
  if (!made) return false;
  network->manager = static_cast<CAssetStoreFilterMgr*>(made);
  made->ExternalQueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&network->managerInterface));
  made->ExternalRelease();
  CPreferences* const preferences = new CPreferences;
  CInterfacePtr<IOptions> options;
  CInterfacePtr<IUserInfo> user;
  const int wrapped = COptionsWrapper::createOptionsWrapper(
      preferences, CXString("{0A1B2C3D-0000-4000-8000-000000000004}"), 1, CXString(), &options);
  preferences->Release();
  if (!wrapped ||
      comFailed(comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)))) {
    return false;
  }
  user->setLoginName(CXString("bench"));
  IConnectionManager* const connections = &network->client->m_xIConnectionManager;
  return !comFailed(network->managerInterface->initialize(nullptr, options, connections, user));
}

// The network, both connection managers and the manager, made once per
// process.
tNetwork* network() {
  static const bool made = [] {
    if (!ownNetwork() || !benchComponentsStarted(DISCOVERY_BENCH_COMPONENTS_MODULE)) return false;
    const osFileSpec standIn(DISCOVERY_BENCH_CLIENT_STAND_IN);
    const std::filesystem::path registry = catalogBenchFolder() / "discovery_bench" / "registry";
    std::filesystem::remove_all(registry.parent_path());
    std::filesystem::create_directories(registry.parent_path());
    regUsePath(registry.c_str());
    const unsigned port = freeLoopbackPort();
    if (comregRegisterModule(&standIn) != 1 || !recordProduct("VelmoraServer", true, port)) return false;
    g_network = new tNetwork;
    g_network->server = newManager();
    if (!recordProduct("VelmoraClient", false, port)) return false;
    g_network->client = newManager();
    return g_network->server && g_network->client &&
           g_network->server->setServerObject(static_cast<IMessageSink*>(&g_network->sink), CLSID_CAssetStoreMgr) &&
           startManager(g_network);
  }();
  return made ? g_network : nullptr;
}

void BM_TransportDiscoveryRoundTrip(benchmark::State& state) {
  tNetwork* const held = network();
  if (!held) return state.SkipWithError("no network namespace with a veth pair could be made");
  for (auto _ : state) {
    u32 findID = 0;
    CXString name, address;
    int port = 0, flags = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
    if (!held->client->findObject(CLSID_CAssetStoreMgr, &findID)) return state.SkipWithError("the find failed");
    while (held->client->getFindResult(findID, &name, &port, &address, &flags) && address.isEmpty()) {
      if (std::chrono::steady_clock::now() > giveUp) return state.SkipWithError("no server answered");
      std::this_thread::yield();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransportDiscoveryRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiscoveryToConnect(benchmark::State& state) {
  tNetwork* const held = network();
  if (!held) return state.SkipWithError("no network namespace with a veth pair could be made");
  CInterfacePtr<IPack> empty;
  if (comFailed(createListPackInstance(&empty))) return state.SkipWithError("no list pack");
  for (auto _ : state) {
    state.PauseTiming();
    held->managerInterface->setRemoteAssetStoreListPack(empty);
    // A forced discovery waits for the tick after the last one.
    std::this_thread::sleep_for(std::chrono::milliseconds(510));
    state.ResumeTiming();
    held->manager->remoteAssetStores().doIdle(true);
    // Until then the next server with the module is the empty text.
    bool found = false;
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
    while (!found) {
      if (std::chrono::steady_clock::now() > giveUp) return state.SkipWithError("no server was discovered");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      held->manager->remoteAssetStores().doIdle(false);
      unsigned short* server = nullptr;
      CuerSilentScope noServerYet;
      held->manager->getNextRemoteModule(kModule, nullptr, &server);
      found = server && *server;
      if (server) uStringDispose(server);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscoveryToConnect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The manager and both connection managers, shut down.
void endNetwork() {
  if (g_network) {
    if (g_network->managerInterface) g_network->managerInterface->close();
    g_network->managerInterface = nullptr;
    for (CConnectionManager* manager : {g_network->client, g_network->server}) {
      if (!manager) continue;
      manager->shutDown(2000);
      manager->ExternalRelease();
    }
    delete g_network;
  }
  regUsePath(nullptr);
}

}  // namespace

int main(int argc, char** argv) { return benchMainThen(argc, argv, endNetwork); }
