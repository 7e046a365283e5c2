// The asset-store manager component: its interface map and parts, the
// forwarded interface query, initialisation, close, reload and release
// (AssetStoreMgr.h).

#include "assetstoremgr/AssetStoreMgr.h"

#include "CCthLockGuard.h"
#include "COptionsWrapper.h"
#include "CXString.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/Asset.h"
#include "common/ComponentCalls.h"
#include "serverroot/DBManagerServer.h"
#include "updProductInfo.h"

namespace {

// The interface `iid` of the process's server root, when it has one.
tResultCode askServerRoot(const _GUID& iid, void** out) {
  *out = nullptr;
  // The root is looked up on every query and not kept, so one that appears or goes during the
  // manager's life is taken into account. Without a root the answer is kcomNoInterface, with *out
  // already null.
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  return root ? root->ExternalQueryInterface(iid, out) : kcomNoInterface;
}

// A new options view of `moduleID` below `parent` in `view`, replacing the
// one it held.
int replaceView(IOptions* parent, const _GUID& moduleID, CInterfacePtr<IOptions>& view) {
  // The old view is let go first, so a failed creation does not leave the manager working on the
  // options of an earlier initialisation.
  view = nullptr;
  return COptionsWrapper::createOptionsWrapper(parent, CXString(moduleID), kOptionsPlugInModule, &view);
}

}  // namespace

// Each interface is entered twice below: in the interface map, and in a query macro naming
// queryInterface, which sends a query made on that part through the manager's own method with its
// fallback to the server root. A new interface needs both lines.
ORVAN_IMPLEMENT_CREATABLE(CAssetStoreFilterMgr, CLSID_CAssetStoreMgr, "Orvan.AssetStoreFilter Mgr.1",
                          "Orvan AssetStore Filter Manager")

ORVAN_BEGIN_INTERFACE_MAP(CAssetStoreFilterMgr, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IAssetStoreMgr, IAssetStoreMgr)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IAssetStoreMgrSDK, IAssetStoreMgrSDK)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IModulesReload, IModulesReload)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IFilterMgr, IFilterMgr)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IFilterMgr2, IFilterMgr2)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IFilterMgr3, IFilterMgr3)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IFilterMgr4, IFilterMgr4)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IRemoteModule, IRemoteModule)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IRemoteModule2, IRemoteModule2)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IRemoteModule3, IRemoteModule3)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IRemoteModule4, IRemoteModule4)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IRemoteModule5, IRemoteModule5)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IRemoteModule6, IRemoteModule6)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IRemoteModule7, IRemoteModule7)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IRemoteModule8, IRemoteModule8)
ORVAN_INTERFACE_PART(CAssetStoreFilterMgr, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IAssetStoreMgr, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IAssetStoreMgrSDK, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IModulesReload, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IFilterMgr, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IFilterMgr2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IFilterMgr3, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IFilterMgr4, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IRemoteModule, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IRemoteModule2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IRemoteModule3, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IRemoteModule4, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IRemoteModule5, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IRemoteModule6, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IRemoteModule7, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IRemoteModule8, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CAssetStoreFilterMgr, IMessageSink, queryInterface)

CAssetStoreFilterMgr::CAssetStoreFilterMgr() : CGDBObject("CAssetStoreFilterMgr") {
  // Paired with the decrease in the destructor, so the count follows the object's lifetime and not
  // whether it was initialised or closed.
  increaseModuleUsage(__FILE__, __LINE__);
}

CAssetStoreFilterMgr::~CAssetStoreFilterMgr() { decreaseModuleUsage(__FILE__, __LINE__); }

// The manager's own answer wins, and the root is asked only after it fails in a server product. If
// the root fails as well, the manager's own failure code is returned, not the root's. An interface
// found this way belongs to the root object, not to this manager.
tResultCode CAssetStoreFilterMgr::queryInterface(const _GUID& iid, void** out) {
  const tResultCode own = ExternalQueryInterface(iid, out);
  if (!comFailed(own) || !updProductIsServer()) return own;
  const tResultCode root = askServerRoot(iid, out);
  return comFailed(root) ? own : root;
}

tResultCode CAssetStoreFilterMgr::init(IOptions* options, int full, IConnectionManager* connections, IUserInfo* user) {
  // The three steps run in order and stop at the first failure: if the first view cannot be made,
  // the filter view is not touched and the remote stores are not bound. The connection manager is
  // passed as an argument because m_connections is set only afterwards.
  const int bound = replaceView(options, CLSID_CAssetStoreMgr, m_assetStoreMgrOptions) &&
                    replaceView(options, CLSID_CFilterMgr, m_filterMgrOptions) &&
                    m_remoteAssetStores.initialize(this, connections);
  m_connections = connections;
  // close reads this flag to decide whether the format list is saved.
  m_fullInitialization = full;
  m_userInfo = user;
  return comResultOf(bound);
}

tResultCode CAssetStoreFilterMgr::close() {
  // The flag is 0 after the SDK initialisation and also on a manager that was never initialised,
  // so both take this path. It has to come before the lists are dropped.
  if (!m_fullInitialization) saveFormatList();
  m_remoteAssetStores.close();
  // The modules' options views lie below the manager's, so the lists go before the two views are
  // let go. The result is not looked at: close answers success even when the module lock could not
  // be taken.
  reloadModules();
  m_filterMgrOptions = nullptr;
  m_assetStoreMgrOptions = nullptr;
  m_connections = nullptr;
  m_userInfo = nullptr;
  return kcomSuccess;
}

// Nothing is loaded here; the members are only emptied, and comResultOf turns the 1 or 0 into a
// result code.
tResultCode CAssetStoreFilterMgr::reloadModules() { return comResultOf(releaseLists()); }

tResultCode CAssetStoreFilterMgr::createAsset(IAsset** asset) {
  // The asset is given the manager through its IAssetStoreMgr part. The options view is the one
  // init made, so it is null before init and after close.
  return CAssetObj::createInstance(&m_xIAssetStoreMgr, m_assetStoreMgrOptions, asset);
}

int CAssetStoreFilterMgr::releaseLists() {
  // Released outside the lock: the last reference unloads the modules,
  // which may call back into the manager.
  CInterfacePtr<CAssetStoreList> assetStores;
  // Both pointers are declared before the guard because locals are destroyed in reverse order: the
  // guard unlocks first, then the references go. Declaring the guard first would unload modules
  // under the lock.
  CInterfacePtr<CFilterFormatList> filters;
  CCthLockGuard guard(m_moduleLock);
  // Without the lock both members stay as they were and the caller gets 0.
  if (!guard.locked()) return 0;
  // The locals take their own references before the members are cleared, so clearing a member
  // under the lock cannot be the last release. A caller still holding a list keeps it alive past
  // this method.
  assetStores = m_assetStoreList;
  filters = m_filterFormatList;
  m_assetStoreList = nullptr;
  m_filterFormatList = nullptr;
  return 1;
}

tResultCode CAssetStoreFilterMgr::getUserInfo(IUserInfo** user) {
  // There is no user before initialisation, after close, after the SDK initialisation, or when
  // null was passed; *user is then left untouched.
  if (!m_userInfo) return kcomFailure;
  *user = m_userInfo;
  // This reference is the caller's to release; the manager keeps its own.
  m_userInfo->AddRef();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::saveFormatList() { return kcomSuccess; }

void CAssetStoreFilterMgr::OnFinalRelease() {
  // Covers a manager released without close. After a close the members are already null and
  // dropping them again does nothing.
  releaseLists();
  m_filterMgrOptions = nullptr;
  m_assetStoreMgrOptions = nullptr;
  m_connections = nullptr;
  m_userInfo = nullptr;
  // The base class's part comes last, after the members above have been emptied.
  COrvanTarget::OnFinalRelease();
}

// IAssetStoreMgr.
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::initialize(IFilterMgr*, IOptions* options,
                                                              IConnectionManager* connections, IUserInfo* user) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  // The filter manager argument is ignored, since this object is the filter manager too. The 1
  // marks a full initialisation, after which close does not save the format list.
  return pThis->init(options, 1, connections, user);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::countModules(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  // The false here and in the next two methods selects the asset-store list; true would ask the
  // filter list.
  return pThis->countModules(false, count);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::getIndModuleClassID(unsigned int index, _GUID* classID) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->getIndModuleClassID(false, index, classID);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::getModule(const _GUID& classID, IPlugInModule** module) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->getModule(false, classID, module);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::getActiveModule(const _GUID& classID, tASMModuleType type,
                                                                   IPlugInModule** module) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->getActiveModule(classID, type, module);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::close() {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->close();
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::isModuleActive(const _GUID& classID, tASMModuleType type,
                                                                  int* active) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  // The false keeps an inactive module from being an error: the caller gets success with *active
  // at 0, where true would give error 508.
  return pThis->isModuleActive(classID, type, false, active);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::setModuleActive(const _GUID& classID, tASMModuleType type,
                                                                   int active) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->setModuleActive(classID, type, active);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::moduleSupportsVersioning(const _GUID& classID, int* first,
                                                                            int* second) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->moduleSupportsVersioning(classID, first, second);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::getUserInfo(IUserInfo** user) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->getUserInfo(user);
}

// IAssetStoreMgrSDK.
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::initialize(IFilterMgr*, IOptions* options,
                                                                 IConnectionManager* connections) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  // The SDK interface carries no user, so getUserInfo fails after this call, and the 0 makes close
  // save the format list. A manager initialised through both interfaces keeps the values of the
  // later call.
  return pThis->init(options, 0, connections, nullptr);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::countModules(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  return pThis->countModules(false, count);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::getIndModuleClassID(unsigned int index, _GUID* classID) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  return pThis->getIndModuleClassID(false, index, classID);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::getModule(_GUID classID, IPlugInModule** module) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  return pThis->getModule(false, classID, module);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::close() {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  return pThis->close();
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::isModuleActive(_GUID classID, int* active) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  // The SDK method has no type parameter, so it asks about the store role only. A module active
  // just as a processor or a metadata bridge is reported with 0.
  return pThis->isModuleActive(classID, kASMAssetStore, false, active);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::setModuleActive(_GUID classID, int active) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  // As in the query above, the type is fixed to the store role.
  return pThis->setModuleActive(classID, kASMAssetStore, active);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::createAsset(IAsset** asset) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  // Both interfaces' createAsset end in the same method, so an asset made through the SDK part
  // also holds the IAssetStoreMgr part.
  return pThis->createAsset(asset);
}
tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::createAsset(IAsset** asset) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  return pThis->createAsset(asset);
}

// IModulesReload.
tResultCode CAssetStoreFilterMgr::XIModulesReload::reloadModules() {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IModulesReload);
  // Unlike close, this leaves the options views, connections and user in place, so the next use
  // can load the lists again without a new initialisation, and a failed lock is reported to the
  // caller.
  return pThis->reloadModules();
}
