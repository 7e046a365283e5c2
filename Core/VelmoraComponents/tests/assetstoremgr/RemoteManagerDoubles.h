// What the tests of the remote asset-store managers share: a manager over
// a connection manager of the test's own, which answers discovery from a
// queue, resolves host names from a table and connects to the proxies the
// test has made reachable; proxies that record what they are asked; a
// clock that the test moves; and the product the process says it is.

#ifndef VELMORACOMPONENTS_TESTS_REMOTE_MANAGER_DOUBLES_H
#define VELMORACOMPONENTS_TESTS_REMOTE_MANAGER_DOUBLES_H

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IConnectionManager.h"
#include "IRemoteASM.h"
#include "PrefsTestSupport.h"
#include "assetstoremgr/AssetStoreMgr.h"

// Records the process as product `name` of `kind`, a server or not.
void recordProduct(const char* name, u16 kind, bool server);
// Sets EnableBroadcast, and EnableBroadcastASM to `broadcastASM`, in the
// current registry: a client manager made next discovers with both set.
void setDiscoveryPreferences(int broadcastASM);

// A new manager initialised over `connections` with an options view of an
// unbound preferences object and a user "ann" (password "secret"); the
// object behind the interface in *object.
void newInitialisedManager(IConnectionManager* connections, CInterfacePtr<IAssetStoreMgr>* manager,
                           CAssetStoreFilterMgr** object);

// A proxy of another host's manager. Calls are recorded as "hasClosed",
// "checkRemoteModule", "sendMessage", "gSLs", "getRemoteAssetAccess",
// "doServerAssetAction" and "getRemotePreview".
class RemoteASMDouble final : public CAssetStoreMgrStub,
                              public IRemoteASM,
                              public IRemoteASM3,
                              public IRemoteASM4,
                              public IRemoteASM5,
                              public IRemoteFilterMgr {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  tResultCode initialize(IFilterMgr* filterMgr, IOptions* options, IConnectionManager* connections,
                         IUserInfo* user) override;
  tResultCode hasClosed(int* closed) override;
  tResultCode checkRemoteModule(_GUID moduleClassID, int* exists) override;
  tResultCode sendMessage(_GUID moduleClassID, IPack* message, IPack** reply) override;
  tResultCode getRemoteAssetAccess(IPack* asset, IAssetAccess** access) override;
  tResultCode sendMessageToRemoteASM(unsigned int code, IPack* pack, IPack** reply) override;
  tResultCode doServerAssetAction(IAssetAccess* asset, const _GUID& moduleClassID, IPack* parameters,
                                  IPack** reply, ITarget** target) override;
  tResultCode getRemotePreview(IPack* assetReference, _GUID previewID, IUnknown** preview) override;

  std::vector<std::string> calls();
  void clearCalls();
  u32 references() const { return m_references; }

  std::atomic<bool> closed{false};
  std::atomic<bool> hasClosedFails{false};
  bool hasModule = true;
  bool actionSucceeds = true;
  bool answersAssets = true;
  // What getRemoteAssetAccess hands out when it answers (may be null).
  CInterfacePtr<IAssetAccess> assetAnswer;
  // Runs inside hasClosed when set (a test holds the list there).
  std::function<void()> whileAsked;
  // The reply to 'gSLs' and to sendMessage; null: the call fails.
  CInterfacePtr<IPack> serverList;
  CInterfacePtr<IPack> messageReply;
  CInterfacePtr<IPack> lastMessage;
  int initializedWithEverything = 0;

 private:
  void record(const char* call);

  std::mutex m_lock;
  std::vector<std::string> m_calls;
  std::atomic<u32> m_references{0};
};

// One answer of a discovery.
struct tDiscoveryAnswer {
  std::string address;
  int port;
  std::string alternate;
};

// One connection asked for.
struct tConnectCall {
  std::string address;
  std::string login;
  std::string guid;
  std::string password;
  unsigned timeoutMs;
};

class ConnectionsDouble final : public IConnectionManager, public IConnectionMgrServices {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  tResultCode init(_GUID, int, int, unsigned, unsigned) override { return kcomNotImplemented; }
  tResultCode setServerObject(IUnknown*, _GUID) override { return kcomNotImplemented; }
  tResultCode createConnection(const _GUID& clientClassID, const _GUID& serverClassID, const CXString& address,
                               IUserInfo* user, int wantWriteAccess, unsigned timeoutMs, IUnknown** proxy) override;
  tResultCode createConnection(const _GUID&, const _GUID&, const CXString&, IUserInfo*, int, IUnknown**) override {
    return kcomNotImplemented;
  }
  tResultCode findObject(_GUID serverClassID, unsigned* findID) override;
  tResultCode getFindResult(unsigned findID, CXString* name, int* port, CXString* address, int* flags) override;
  tResultCode handleNextEvent(unsigned, int*) override { return kcomNotImplemented; }
  tResultCode handleIncomingRequests(unsigned) override { return kcomNotImplemented; }
  tResultCode shutDown(unsigned) override { return kcomNotImplemented; }
  tResultCode usesIOThread(int*) override { return kcomNotImplemented; }
  tResultCode findTarget(int, IMessageSink**) override { return kcomNotImplemented; }
  tResultCode setChannelByTargetID(IMessageSink*, int) override { return kcomNotImplemented; }
  tResultCode isConnectionIdInUse(const CXString&, int, int*) override { return kcomNotImplemented; }

  tResultCode getActivityQuotient(double*) override { return kcomNotImplemented; }
  tResultCode getHostName(const CXString& address, CXString* name) override;
  tResultCode getHostAddress(const CXString& address, CXString* numeric) override;

  std::vector<tConnectCall> connects();
  int discoveries() const { return m_discoveries; }

  // The proxies that connections reach, by address; an address not here
  // cannot be reached.
  std::map<std::string, RemoteASMDouble*> reachable;
  std::deque<tDiscoveryAnswer> answers;
  // Host name to numeric address, and back.
  std::map<std::string, std::string> numericOf;
  std::map<std::string, std::string> nameOf;

 private:
  std::mutex m_lock;
  std::vector<tConnectCall> m_connects;
  std::atomic<int> m_discoveries{0};
  std::atomic<u32> m_references{0};
};

// A manager of a process that is `product` ("VelmoraClient" of kind 2133
// unless told), initialised over the double with a user "ann", in a
// registry of the test's own; the clock stands still until advance().
class RemoteManagersTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the preferences and product, then makes and initialises the
  // manager. `broadcastASM` is EnableBroadcastASM.
  void start(const char* product = "VelmoraClient", u16 kind = kupdKindDesktopClient, bool server = false,
             int broadcastASM = 1);
  static void advance(double seconds);

  // The list as its pack gives it: "address|alternate|local" per entry.
  std::vector<std::string> listed();
  // A new proxy that connections to `address` reach (none: unreachable).
  RemoteASMDouble& proxyAt(const std::string& address = "");

  PrefsRegistry registry;
  ConnectionsDouble connections;
  // The proxies outlive the manager, whose list holds them.
  std::deque<RemoteASMDouble> proxies;
  CAssetStoreFilterMgr* manager = nullptr;
  CInterfacePtr<IAssetStoreMgr> managerInterface;

 private:
  static std::atomic<double> s_now;
  static double now() { return s_now; }
};

#endif  // VELMORACOMPONENTS_TESTS_REMOTE_MANAGER_DOUBLES_H
