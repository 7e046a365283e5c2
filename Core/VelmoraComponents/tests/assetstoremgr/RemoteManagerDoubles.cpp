// The doubles of the remote asset-store managers' tests
// (RemoteManagerDoubles.h).

#include "RemoteManagerDoubles.h"

#include <cstring>
#include <memory>

#include "COptionsWrapper.h"
#include "COrvanCOM.h"
#include "CPreferences.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

constexpr char kEnableBroadcastKey[] = "{91C3D3A3-13DE-4a92-B4DA-E68BE7AD737F}";
constexpr char kEnableBroadcastASMKey[] = "{3F6D6BC9-1C8B-42e9-BA1A-54AC7D2E8ACB}";

std::string textOrEmpty(IUserInfo* user, tResultCode (IUserInfo::*get)(CXString*)) {
  CXString text;
  return user && !comFailed((user->*get)(&text)) ? utf8Of(text) : std::string();
}

}  // namespace

void recordProduct(const char* name, u16 kind, bool server) {
  tProductInfo info = {};
  std::strncpy(info.productName, name, sizeof info.productName - 1);
  info.productKind = kind;
  info.isServer = server ? 1 : 0;
  info.isAnyClient = server ? 0 : 1;
  updSetInfo(&info);
}

void setDiscoveryPreferences(int broadcastASM) {
  CPrefs prefs;
  ASSERT_EQ(1, prefs.setPrefInteger(kEnableBroadcastKey, 1));
  ASSERT_EQ(1, prefs.setPrefInteger(kEnableBroadcastASMKey, u32(broadcastASM)));
}

void newInitialisedManager(IConnectionManager* connections, CInterfacePtr<IAssetStoreMgr>* manager,
                           CAssetStoreFilterMgr** object) {
  COrvanTarget* const made = CAssetStoreFilterMgr::CreateObject();
  ASSERT_TRUE(made);
  *object = static_cast<CAssetStoreFilterMgr*>(made);
  ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&*manager)));
  made->ExternalRelease();
  CPreferences* const preferences = new CPreferences;
  CInterfacePtr<IOptions> options;
  ASSERT_EQ(1, COptionsWrapper::createOptionsWrapper(preferences, CXString("{0A1B2C3D-0000-4000-8000-000000000001}"),
                                                     1, CXString(), &options));
  preferences->Release();
  CInterfacePtr<IUserInfo> user;
  ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)));
  user->setLoginName(CXString("ann"));
  user->setGUID(CXString("{5E5E5E5E-0000-4000-8000-000000000002}"));
  user->setPassword(CXString("secret"));
  ASSERT_EQ(kcomSuccess, (*manager)->initialize(nullptr, options, connections, user));
}

// ---- The proxy

tResultCode RemoteASMDouble::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IRemoteASM) *out = static_cast<IRemoteASM*>(this);
  if (iid == IID_IAssetStoreMgr) *out = static_cast<IAssetStoreMgr*>(this);
  if (iid == IID_IRemoteASM3) *out = static_cast<IRemoteASM3*>(this);
  if (iid == IID_IRemoteASM4) *out = static_cast<IRemoteASM4*>(this);
  if (iid == IID_IRemoteASM5) *out = static_cast<IRemoteASM5*>(this);
  if (iid == IID_IRemoteFilterMgr) *out = static_cast<IRemoteFilterMgr*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

void RemoteASMDouble::record(const char* call) {
  const std::lock_guard<std::mutex> guard(m_lock);
  m_calls.push_back(call);
}

std::vector<std::string> RemoteASMDouble::calls() {
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_calls;
}

void RemoteASMDouble::clearCalls() {
  const std::lock_guard<std::mutex> guard(m_lock);
  m_calls.clear();
}

tResultCode RemoteASMDouble::initialize(IFilterMgr* filterMgr, IOptions* options, IConnectionManager* connections,
                                        IUserInfo* user) {
  initializedWithEverything = filterMgr && options && connections && user;
  return kcomSuccess;
}

tResultCode RemoteASMDouble::hasClosed(int* isClosed) {
  record("hasClosed");
  if (whileAsked) whileAsked();
  if (hasClosedFails) return kcomFailure;
  *isClosed = closed ? 1 : 0;
  return kcomSuccess;
}

tResultCode RemoteASMDouble::checkRemoteModule(_GUID, int* exists) {
  record("checkRemoteModule");
  *exists = hasModule ? 1 : 0;
  return kcomSuccess;
}

tResultCode RemoteASMDouble::sendMessage(_GUID, IPack* message, IPack** reply) {
  record("sendMessage");
  lastMessage = message;
  if (!messageReply) return kcomFailure;
  *reply = messageReply;
  messageReply->AddRef();
  return kcomSuccess;
}

tResultCode RemoteASMDouble::getRemoteAssetAccess(IPack*, IAssetAccess** access) {
  record("getRemoteAssetAccess");
  *access = nullptr;
  if (!answersAssets) return kcomFailure;
  *access = assetAnswer;
  if (assetAnswer) assetAnswer->AddRef();
  return kcomSuccess;
}

tResultCode RemoteASMDouble::sendMessageToRemoteASM(unsigned int code, IPack*, IPack** reply) {
  record(code == "gSLs"_4cc ? "gSLs" : "other");
  if (!serverList) return kcomFailure;
  *reply = serverList;
  serverList->AddRef();
  return kcomSuccess;
}

tResultCode RemoteASMDouble::doServerAssetAction(IAssetAccess*, const _GUID&, IPack*, IPack** reply,
                                                 ITarget** target) {
  record("doServerAssetAction");
  *reply = nullptr;
  *target = nullptr;
  return actionSucceeds ? kcomSuccess : kcomFailure;
}

tResultCode RemoteASMDouble::getRemotePreview(IPack*, _GUID, IUnknown** preview) {
  record("getRemotePreview");
  *preview = nullptr;
  return answersAssets ? kcomSuccess : kcomFailure;
}

// ---- The connection manager

tResultCode ConnectionsDouble::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IConnectionManager) *out = static_cast<IConnectionManager*>(this);
  if (iid == IID_IConnectionMgrServices) *out = static_cast<IConnectionMgrServices*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

tResultCode ConnectionsDouble::createConnection(const _GUID& clientClassID, const _GUID& serverClassID,
                                                const CXString& address, IUserInfo* user, int, unsigned timeoutMs,
                                                IUnknown** proxy) {
  *proxy = nullptr;
  EXPECT_EQ(CLSID_AssetStoreMgrClient, clientClassID);
  EXPECT_EQ(CLSID_CAssetStoreMgr, serverClassID);
  const std::string wanted = utf8Of(address);
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_connects.push_back({wanted, textOrEmpty(user, &IUserInfo::getLoginName), textOrEmpty(user, &IUserInfo::getGUID),
                          textOrEmpty(user, &IUserInfo::getPassword), timeoutMs});
  }
  const auto found = reachable.find(wanted);
  if (found == reachable.end()) return kcomFailure;
  return found->second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(proxy));
}

tResultCode ConnectionsDouble::findObject(_GUID serverClassID, unsigned* findID) {
  EXPECT_EQ(CLSID_CAssetStoreMgr, serverClassID);
  ++m_discoveries;
  *findID = 7;
  return kcomSuccess;
}

tResultCode ConnectionsDouble::getFindResult(unsigned findID, CXString* name, int* port, CXString* address,
                                             int* flags) {
  EXPECT_EQ(7u, findID);
  // As the transport, which refuses a call without every result's place.
  if (!name || !port || !address || !flags) return kcomFailure;
  if (answers.empty()) return kcomFailure;
  *flags = 1;
  *name = CXString(answers.front().address.c_str());
  *port = answers.front().port;
  *address = CXString(answers.front().alternate.c_str());
  answers.pop_front();
  return kcomSuccess;
}

tResultCode ConnectionsDouble::getHostName(const CXString& address, CXString* name) {
  const auto found = nameOf.find(utf8Of(address));
  if (found == nameOf.end()) return kcomFailure;
  *name = CXString(found->second.c_str());
  return kcomSuccess;
}

tResultCode ConnectionsDouble::getHostAddress(const CXString& address, CXString* numeric) {
  const auto found = numericOf.find(utf8Of(address));
  if (found == numericOf.end()) return kcomFailure;
  *numeric = CXString(found->second.c_str());
  return kcomSuccess;
}

std::vector<tConnectCall> ConnectionsDouble::connects() {
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_connects;
}

// ---- The fixture

std::atomic<double> RemoteManagersTest::s_now{1.7e9};

void RemoteManagersTest::SetUp() { CRemoteAssetStores::setClock(&RemoteManagersTest::now); }

void RemoteManagersTest::TearDown() {
  if (managerInterface) managerInterface->close();
  managerInterface = nullptr;
  manager = nullptr;
  CRemoteAssetStores::setClock(nullptr);
}

void RemoteManagersTest::advance(double seconds) { s_now = s_now + seconds; }

void RemoteManagersTest::start(const char* product, u16 kind, bool server, int broadcastASM) {
  if (managerInterface) managerInterface->close();
  managerInterface = nullptr;
  recordProduct(product, kind, server);
  setDiscoveryPreferences(broadcastASM);
  newInitialisedManager(&connections, std::addressof(managerInterface), &manager);
}

std::vector<std::string> RemoteManagersTest::listed() {
  CInterfacePtr<IPack> list;
  std::vector<std::string> entries;
  EXPECT_EQ(kcomSuccess, managerInterface->getRemoteAssetStoreListPack(&list));
  unsigned count = 0;
  if (!list || comFailed(list->countItems(&count))) return entries;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> item;
    CXString address, alternate;
    int local = -1;
    list->getIndPack(i, &item);
    item->getString("Addr"_4cc, &address);
    item->getString("AAdr"_4cc, &alternate);
    item->getBool("Locl"_4cc, &local);
    entries.push_back(utf8Of(address) + "|" + utf8Of(alternate) + "|" + std::to_string(local));
  }
  return entries;
}

RemoteASMDouble& RemoteManagersTest::proxyAt(const std::string& address) {
  RemoteASMDouble& made = proxies.emplace_back();
  if (!address.empty()) connections.reachable[address] = &made;
  return made;
}
