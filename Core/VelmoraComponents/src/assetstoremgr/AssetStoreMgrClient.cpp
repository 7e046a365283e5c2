// The proxy of another host's asset-store manager (AssetStoreMgrClient.h):
// its references, its requests and the closed flag. The nested parts and
// the fixed answers of the manager contract are in
// AssetStoreMgrClientParts.cpp.

#include "assetstoremgr/AssetStoreMgrClient.h"

#include <cstddef>
#include <type_traits>

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/AssetAccessClient.h"
#include "assetstoremgr/AssetAccessServer.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/AssetStoreMgrServer.h"
#include "assetstoremgr/DataStreamClient.h"
#include "assetstoremgr/PixmapClient.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u32 kRemoteMessageKey = "Mess"_4cc;

// A new record pack filled by `fill(IPack*)`; null when either fails.
template <class Fill>
CInterfacePtr<IPack> requestOf(Fill fill) {
  CInterfacePtr<IPack> request;
  if (comFailed(createRecPackInstance(&request)) || !fill(static_cast<IPack*>(request))) return CInterfacePtr<IPack>();
  return request;
}

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CAssetStoreMgrClient, CLSID_AssetStoreMgrClient, "Orvan.gdb.AssetStoreMgrClient.1",
                          "AssetStore Manager (Client)")

CAssetStoreMgrClient::CAssetStoreMgrClient() : CGDBObject("CAssetStoreMgrClient") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CAssetStoreMgrClient::~CAssetStoreMgrClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CAssetStoreMgrClient::OnFinalRelease() {
  close();
  {
    const CCthLockGuard<CCthSimpleLock> guard(m_lock);
    m_filterMgr = nullptr;
    m_options = nullptr;
  }
  COrvanTarget::OnFinalRelease();
}

tResultCode CAssetStoreMgrClient::queryInterface(const _GUID& iid, void** out) {
  if (succeeded(ExternalQueryInterface(iid, out))) return kcomSuccess;
  const CInterfacePtr<IFilterMgr> local = filterMgr();
  return local ? local->QueryInterface(iid, out) : kcomNoInterface;
}

CInterfacePtr<ITarget> CAssetStoreMgrClient::target() {
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return m_target;
}

CInterfacePtr<IFilterMgr> CAssetStoreMgrClient::filterMgr() {
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return m_filterMgr;
}

CInterfacePtr<IOptions> CAssetStoreMgrClient::options() {
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return m_options;
}

tResultCode CAssetStoreMgrClient::init(ITarget* target) {
  if (!target) return kcomFailure;
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  m_target = target;
  return kcomSuccess;
}

tResultCode CAssetStoreMgrClient::initialize(IFilterMgr* filterMgr, IOptions* options) {
  const CCthLockGuard<CCthSimpleLock> guard(m_lock);
  m_filterMgr = filterMgr;
  m_options = options;
  return kcomSuccess;
}

tResultCode CAssetStoreMgrClient::close() {
  CInterfacePtr<ITarget> dropped;
  {
    const CCthLockGuard<CCthSimpleLock> guard(m_lock);
    dropped = static_cast<ITarget*>(m_target);
    m_target = nullptr;
  }
  m_closed = 1;
  return kcomSuccess;
}

tResultCode CAssetStoreMgrClient::hasClosed(int* closed) {
  if (!m_closed) {
    const CInterfacePtr<ITarget> server = target();
    int connected = 0;
    if (!server || comFailed(server->isConnected(&connected)) || !connected) m_closed = 1;
  }
  *closed = m_closed;
  return kcomSuccess;
}

int CAssetStoreMgrClient::send(unsigned code, IPack* request, IMessageSink* sink, IPack** reply, ITarget** newTarget) {
  const CInterfacePtr<ITarget> server = target();
  return server && succeeded(server->sendAndWait(code, request, sink, reply, newTarget, kReplyTimeoutMs));
}

template <class Build, class Read>
int CAssetStoreMgrClient::askModuleList(unsigned code, Build build, Read read) {
  constexpr bool asksReply = !std::is_same_v<Read, std::nullptr_t>;
  CInterfacePtr<IPack> reply;
  const CInterfacePtr<IPack> request = requestOf(build);
  int done = request && send(code, request, nullptr, asksReply ? &reply : nullptr, nullptr);
  if constexpr (asksReply) done = done && reply && read(static_cast<IPack*>(reply));
  if (!done) m_closed = 1;
  return done;
}

int CAssetStoreMgrClient::countModules(unsigned* count) {
  return askModuleList(
      "cMod"_4cc, [](IPack*) { return 1; },
      [&](IPack* reply) {
        int value = 0;
        if (comFailed(reply->getLong(kasmModuleCountKey, &value))) return 0;
        *count = unsigned(value);
        return 1;
      });
}

int CAssetStoreMgrClient::getIndModuleClassID(unsigned index, _GUID* classID) {
  return askModuleList(
      "gMID"_4cc, [&](IPack* request) { return succeeded(request->putLong(kasmModuleIndexKey, int(index))); },
      [&](IPack* reply) { return succeeded(reply->getGUID(kasmModuleKey, classID)); });
}

int CAssetStoreMgrClient::isModuleActive(const _GUID& classID, tASMModuleType type, int* active) {
  return askModuleList(
      "gAct"_4cc,
      [&](IPack* request) {
        return succeeded(request->putGUID(kasmModuleKey, classID)) && succeeded(request->putLong(kasmModuleTypeKey, int(type)));
      },
      [&](IPack* reply) { return succeeded(reply->getBool(kasmModuleActiveKey, active)); });
}

int CAssetStoreMgrClient::setModuleActive(const _GUID& classID, tASMModuleType type, int active) {
  return askModuleList(
      "sAct"_4cc,
      [&](IPack* request) {
        return succeeded(request->putGUID(kasmModuleKey, classID)) && succeeded(request->putLong(kasmModuleTypeKey, int(type))) &&
               succeeded(request->putBool(kasmModuleActiveKey, active));
      },
      nullptr);
}

int CAssetStoreMgrClient::checkRemoteModule(const _GUID& classID, int* accessible) {
  return askModuleList(
      "Test"_4cc, [&](IPack* request) { return succeeded(request->putGUID(kasmModuleKey, classID)); },
      [&](IPack* reply) { return succeeded(reply->getBool("Acce"_4cc, accessible)); });
}

int CAssetStoreMgrClient::getModule(const _GUID& classID, IPlugInModule** module) {
  CInterfacePtr<IPlugInModule> made;
  if (comFailed(comGetFramework()->CoCreateInstance(classID, IID_IPlugInModule, reinterpret_cast<void**>(&made))) ||
      !made || comFailed(made->initialize(&m_xIAssetStoreMgr, options()))) {
    return 0;
  }
  *module = made.detach();
  return 1;
}

int CAssetStoreMgrClient::sendMessage(const _GUID& classID, IPack* message, IPack** reply) {
  const CInterfacePtr<IPack> request = requestOf([&](IPack* made) {
    return succeeded(made->putGUID(kasmModuleKey, classID)) && succeeded(made->putPack(kRemoteMessageKey, message));
  });
  return request && send("Send"_4cc, request, nullptr, reply, nullptr);
}

int CAssetStoreMgrClient::openDataStream(const _GUID& classID, IPack* message, int write, IDataStream** stream) {
  const CInterfacePtr<ITarget> server = target();
  const CInterfacePtr<IPack> request = requestOf([&](IPack* made) {
    return succeeded(made->putGUID(kasmModuleKey, classID)) && succeeded(made->putPack(kRemoteMessageKey, message)) &&
           succeeded(made->putBool("Writ"_4cc, write));
  });
  return server && request && CDataStreamClient::newObject("OStr"_4cc, server, request, write, stream);
}

int CAssetStoreMgrClient::getRemoteAssetAccess(IPack* message, IAssetAccess** access) {
  const CInterfacePtr<ITarget> server = target();
  const CInterfacePtr<IPack> request =
      requestOf([&](IPack* made) { return succeeded(made->putPack(kRemoteMessageKey, message)); });
  return server && request && CAssetAccessClient::newObject(server, "gAss"_4cc, request, options(), message, access);
}

int CAssetStoreMgrClient::sendMessageToRemoteASM(unsigned code, IPack* pack, IPack** reply) {
  return send(code, pack, nullptr, reply, nullptr);
}

int CAssetStoreMgrClient::doServerAssetAction(IAssetAccess* asset, const _GUID& action, IPack* parameters,
                                              IPack** reply, ITarget** newTarget) {
  if (!target()) return 0;
  CInterfacePtr<IPack> description;
  CInterfacePtr<IUnknown> published;
  CInterfacePtr<IMessageSink> sink;
  if (!CAssetAccessServer::createInstance(asset, filterMgr(), &description, &published) ||
      !interfaceOf(static_cast<IUnknown*>(published), IID_IMessageSink, &sink)) {
    return 0;
  }
  const CInterfacePtr<IPack> request = requestOf([&](IPack* made) {
    return succeeded(made->putGUID(kasmModuleKey, action)) && succeeded(made->putPack("AInf"_4cc, description)) &&
           (!parameters || succeeded(made->putPack("SAPa"_4cc, parameters)));
  });
  return request && send("DSAA"_4cc, request, sink, reply, newTarget);
}

int CAssetStoreMgrClient::getRemotePreview(IPack* assetReference, const _GUID& iid, IUnknown** preview) {
  const CInterfacePtr<ITarget> server = target();
  if (iid != IID_IPixmap || !server) return 0;
  const CInterfacePtr<IPack> inner = requestOf([&](IPack* made) {
    return succeeded(made->putGUID("PvID"_4cc, iid)) && succeeded(made->putPack("ARef"_4cc, assetReference));
  });
  CInterfacePtr<IPack> outer;
  return inner && CAssetStoreFilterMgr::buildASMMessagePack("gPrv"_4cc, inner, &outer) &&
         CPixmapClient::newObject("FMgr"_4cc, server, outer, preview);
}
