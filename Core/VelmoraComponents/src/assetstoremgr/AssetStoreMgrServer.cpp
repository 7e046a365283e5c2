// The server object of the asset-store manager's module list
// (AssetStoreMgrServer.h).

#include "assetstoremgr/AssetStoreMgrServer.h"

#include "FourCharCode.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "serverroot/DBManagerServer.h"

// Serves the module list of one asset-store manager to a client: each message code is turned into
// a call on the manager, and the manager's answer is packed as the reply. A manager has to be
// bound through setSingleObject first; without one handleMessage answers kmsgFinished to any code.
// The two interface parts only forward to the object that contains them. The handlers are chains
// of && that stop at the first failing step, so a reply is made only after the manager has
// answered, and comResultOf turns their 1 or 0 into the message's result.
ORVAN_IMPLEMENT_CREATABLE(CAssetStoreMgrServer, CLSID_AssetStoreMgrServer, "Orvan.AssetStoreMgrServer.1",
                          "Orvan AssetStore Manager Server")

ORVAN_BEGIN_INTERFACE_MAP(CAssetStoreMgrServer, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetStoreMgrServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CAssetStoreMgrServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAssetStoreMgrServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CAssetStoreMgrServer, ISetBaseObject)

tResultCode CAssetStoreMgrServer::XIMessageSink::handleMessage(IUserInfo* caller, unsigned code, IPack* request,
                                                               ITarget*, IPack** reply, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreMgrServer, IMessageSink);
  return pThis->handleMessage(caller, code, request, reply);
}

tResultCode CAssetStoreMgrServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreMgrServer, IMessageSink);
  // Only the target ID is kept; the connection services handed over with it are not used.
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

tResultCode CAssetStoreMgrServer::XISetBaseObject::setSingleObject(IUnknown* object) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreMgrServer, ISetBaseObject);
  return pThis->setSingleObject(object);
}

namespace {

// The module type of `request`: 'MTyp' when it is there, else an asset
// store.
int moduleTypeOf(IPack* request, tASMModuleType* type) {
  // The default is set before the request is looked at, so a request without the key ends up with
  // it. A key that is there but cannot be read as a long fails the request instead of falling
  // back. The number itself is not checked against the known types here.
  int has = 0, value = kASMAssetStore;
  if (comFailed(request->hasKey(kasmModuleTypeKey, &has)) || (has && comFailed(request->getLong(kasmModuleTypeKey, &value)))) return 0;
  *type = tASMModuleType(value);
  return 1;
}

}  // namespace

CAssetStoreMgrServer::CAssetStoreMgrServer() : CGDBObject("CAssetStoreMgrServer") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CAssetStoreMgrServer::~CAssetStoreMgrServer() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CAssetStoreMgrServer::setSingleObject(IUnknown* object) { return m_manager.bind(object, IID_IAssetStoreMgr); }

tResultCode CAssetStoreMgrServer::handleMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply) {
  // Holds a reference of its own for the whole call, so that the manager outlives it even if
  // m_manager is dropped in the meantime.
  const CInterfacePtr<IAssetStoreMgr> manager = m_manager.get();
  if (!manager) return kmsgFinished;
  switch (code) {
    case "cMod"_4cc:
      return comResultOf(countModules(manager, reply));
    case "gMID"_4cc:
      return comResultOf(getIndModuleClassID(manager, request, reply));
    case "gAct"_4cc:
      return comResultOf(isModuleActive(manager, request, reply));
    case "sAct"_4cc:
      // The order of the && matters: for any caller who is not an administrator the request is
      // neither read nor passed to the manager.
      return comResultOf(CDBManagerServer::callerIsAdministrator(user) && setModuleActive(manager, request));
    case kmsgPeerGone:
      m_manager.drop();
      return kmsgFinished;
    default:
      return comResultOf(uerNoError(kgdbErrInvalidArgument));
  }
}

int CAssetStoreMgrServer::countModules(IAssetStoreMgr* manager, IPack** reply) {
  unsigned count = 0;
  return succeeded(manager->countModules(&count)) &&
         serverReply(reply, [&](IPack* made) { return succeeded(made->putLong(kasmModuleCountKey, int(count))); });
}

int CAssetStoreMgrServer::getIndModuleClassID(IAssetStoreMgr* manager, IPack* request, IPack** reply) {
  int index = 0;
  _GUID module = NULL_GUID;
  // The index is not checked here. A negative one turns into a large unsigned number, -1 into
  // 4294967295, and it is left to the manager to refuse it.
  return request && succeeded(request->getLong(kasmModuleIndexKey, &index)) &&
         succeeded(manager->getIndModuleClassID(unsigned(index), &module)) &&
         serverReply(reply, [&](IPack* made) { return succeeded(made->putGUID(kasmModuleKey, module)); });
}

int CAssetStoreMgrServer::isModuleActive(IAssetStoreMgr* manager, IPack* request, IPack** reply) {
  _GUID module = NULL_GUID;
  tASMModuleType type = kASMAssetStore;
  int active = 0;
  return request && succeeded(request->getGUID(kasmModuleKey, &module)) && moduleTypeOf(request, &type) &&
         succeeded(manager->isModuleActive(module, type, &active)) &&
         serverReply(reply, [&](IPack* made) { return succeeded(made->putBool(kasmModuleActiveKey, active)); });
}

int CAssetStoreMgrServer::setModuleActive(IAssetStoreMgr* manager, IPack* request) {
  _GUID module = NULL_GUID;
  tASMModuleType type = kASMAssetStore;
  int active = 0;
  // All items are read before the manager is called, so a request with a missing or unreadable
  // item changes nothing.
  return request && succeeded(request->getGUID(kasmModuleKey, &module)) &&
         succeeded(request->getBool(kasmModuleActiveKey, &active)) && moduleTypeOf(request, &type) &&
         succeeded(manager->setModuleActive(module, type, active));
}
