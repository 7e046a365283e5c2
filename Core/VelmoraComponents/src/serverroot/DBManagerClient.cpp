// The server root's client proxy (DBManagerClient.h): its class identity
// and interface parts, the catalog-list cache and its lookups, and the
// messages of catalog administration, the managers and the session. The
// request and reply keys are those of the root's message table
// (DBManagerServerMessages.cpp).

#include "serverroot/DBManagerClient.h"

#include <algorithm>

#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IMessageSink.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrClient.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/RemoteFileManagerClient.h"
#include "authentication/AuthenticationManagerClient.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionClient.h"
#include "options/UserContextWrapper.h"
#include "remotecatalogs/DatabaseClient.h"
#include "serverroot/DBManagerServer.h"
#include "tables/ProgressHelpers.h"
#include "uscTextProtection.h"

ORVAN_IMPLEMENT_CREATABLE(CDBManagerClient, CLSID_CDBManagerClient, "Orvan.gdb.DBManagerClient.1",
                          "Database Manager (Client)")

ORVAN_OFFSETOF_BEGIN
long long CDBManagerClient::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CDBManagerClient, m_activitySource), 0};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CDBManagerClient, COrvanTarget)
ORVAN_INTERFACE_PART(CDBManagerClient, IID_IServerDatabases, IServerDatabases)
ORVAN_INTERFACE_PART(CDBManagerClient, IID_IServerInfo, IServerInfo)
ORVAN_INTERFACE_PART(CDBManagerClient, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CDBManagerClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CDBManagerClient, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerClient, IServerDatabases)
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerClient, IServerInfo)
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerClient, IUpdateSource)
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CDBManagerClient, IMessageSink)

#define DB_MANAGER_CLIENT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CDBManagerClient, IServerDatabases, name, parameters, arguments)
ISERVERDATABASES_OPERATIONS(DB_MANAGER_CLIENT_FORWARD)
#undef DB_MANAGER_CLIENT_FORWARD
GDB_FORWARD_PART(CDBManagerClient, IServerInfo, getBaseWebURLs, (IPack * *urls), (urls))
GDB_FORWARD_PART(CDBManagerClient, IServerInfo, getContentOfVersionsTxt, (CXString * text), (text))
GDB_FORWARD_PART(CDBManagerClient, IUpdateSource, registerUpdateInterface, (const _GUID& iid, IUnknown* listener),
                 (iid, listener))
GDB_FORWARD_PART(CDBManagerClient, IUpdateSource, unregisterUpdateInterface,
                 (const _GUID& iid, IUnknown* listener), (iid, listener))
GDB_FORWARD_PART(CDBManagerClient, IMessageClient, init, (ITarget * target), (target))

tResultCode CDBManagerClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget*,
                                                           IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CDBManagerClient, IMessageSink);
  pThis->handleMessage(code, data);
  return kcomSuccess;
}

tResultCode CDBManagerClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CDBManagerClient, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

namespace {

typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CGDBSimpleLock> tCacheGuard;

// The entries of the catalog list and the requests' keys.
constexpr u32 kNameKey = "Name"_4cc;
constexpr u32 kLocationKey = "LOCT"_4cc;
constexpr u32 kDamagedKey = "Dama"_4cc;
constexpr u32 kCanMigrateKey = "CMig"_4cc;
constexpr u32 kDescriptionKey = "Desc"_4cc;
constexpr u32 kDisplayNameKey = "DiNm"_4cc;
constexpr u32 kPermissionsKey = "UPer"_4cc;
constexpr u32 kAdministratorKey = "IsAd"_4cc;
constexpr u32 kGuestKey = "IsGu"_4cc;
constexpr u32 kCollectionTableKey = "CTbN"_4cc;
constexpr u32 kModuleKey = "SMCl"_4cc;
constexpr u32 kModuleDataKey = "MDat"_4cc;
constexpr u32 kOldPasswordKey = "OdPW"_4cc;
constexpr u32 kNewPasswordKey = "NwPW"_4cc;
constexpr u32 kVersionsTextKey = "vtxt"_4cc;
constexpr u32 kReferenceLocationKey = "LocS"_4cc;
constexpr u32 kReferenceOriginKey = "Orig"_4cc;

// The text after the last backslash or slash, or the whole text.
CXString fileNameOf(const CXString& location) {
  const int32 cut = std::max(location.lastIndexOf('\\'), location.lastIndexOf('/'));
  return cut < 0 ? location : location.substring(u32(cut + 1), location.length());
}

// `key` of `pack` into *out when `out` is given.
int readFlag(IPack* pack, u32 key, int* out) { return !out || succeeded(pack->getBool(key, out)); }
int readText(IPack* pack, u32 key, CXString* out) { return !out || succeeded(pack->getString(key, out)); }

// The text of `language` in the sub-pack `key` of `entry` into *out, empty
// when the entry has none.
int readLanguageText(IPack* entry, u32 key, unsigned language, CXString* out) {
  if (!out) return 1;
  *out = CXString();
  int has = 0;
  tPackRef texts;
  if (comFailed(entry->hasKey(key, &has))) return 0;
  if (!has) return 1;
  if (comFailed(entry->getPack(key, &texts)) || comFailed(texts->hasKey(language, &has))) return 0;
  return !has || succeeded(texts->getString(language, out));
}

}  // namespace

// ---- Life and binding

CDBManagerClient::CDBManagerClient() : CGDBObject("DBManagerClient") { increaseModuleUsage(__FILE__, __LINE__); }

CDBManagerClient::~CDBManagerClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CDBManagerClient::OnFinalRelease() {
  exit();
  COrvanTarget::OnFinalRelease();
}

int CDBManagerClient::init(ITarget* target) {
  if (!target) return uerNoError(kgdbErrNoTarget);
  {
    const tCacheGuard guard(m_cacheLock);
    m_target = target;
  }
  return CClientTargetList::initialize(target, kgdbRootListenerList) && registerTarget(&m_xIMessageSink);
}

int CDBManagerClient::target(ITarget** out) {
  const tCacheGuard guard(m_cacheLock);
  if (!m_target) return uerNoError(kgdbErrNoTarget);
  *out = m_target;
  (*out)->AddRef();
  return 1;
}

int CDBManagerClient::close() {
  CInterfacePtr<ITarget> server;
  if (!target(&server)) return 0;
  const int unregistered = unregisterTarget();
  invalidateDatabaseList();
  return unregistered;
}

int CDBManagerClient::rememberUserInfo(IUserInfo* user) {
  if (!user) return uerNoError(kgdbErrInvalidArgument);
  const tCacheGuard guard(m_cacheLock);
  m_userInfo = user;
  return 1;
}

// ---- Sending

int CDBManagerClient::send(unsigned code, IPack* request, IPack** reply, ITarget** newTarget, unsigned timeoutMs) {
  CInterfacePtr<ITarget> server;
  return target(&server) &&
         succeeded(server->sendAndWait(code, request, nullptr, reply, newTarget, timeoutMs ? timeoutMs : replyTimeout()));
}

int CDBManagerClient::emptyRequest(IPack** request) { return succeeded(createRecPackInstance(request)); }

int CDBManagerClient::handOut(unsigned code, IPack* request, ITarget** newTarget) {
  tPackRef empty;
  if (!request && !emptyRequest(&empty)) return 0;
  if (!send(code, request ? request : static_cast<IPack*>(empty), nullptr, newTarget)) return 0;
  return *newTarget || uerNoError(kgdbErrNoTarget);
}

int CDBManagerClient::isAlive() {
  tPackRef request;
  return emptyRequest(&request) && send("Aliv"_4cc, request, nullptr, nullptr, kAliveTimeoutMs);
}

int CDBManagerClient::forceCloseConnection() {
  CInterfacePtr<ITarget> server;
  return target(&server) && succeeded(server->sendForceQuit());
}

// ---- The catalog list

void CDBManagerClient::invalidateDatabaseList() {
  const tCacheGuard guard(m_cacheLock);
  m_catalogList = nullptr;
}

int CDBManagerClient::getDatabaseList(IPack** list) {
  {
    const tCacheGuard guard(m_cacheLock);
    if (!guard.locked()) return 0;
    if (m_catalogList) {
      *list = m_catalogList;
      (*list)->AddRef();
      return 1;
    }
  }
  tPackRef reply, fetched;
  if (!send("GDBs"_4cc, nullptr, &reply)) return 0;
  if (!reply) return uerNoError(kgdbErrNoTable);
  if (comFailed(reply->getPack(kgdbCatalogListKey, &fetched))) return 0;
  const tCacheGuard guard(m_cacheLock);
  m_catalogList = fetched;
  *list = fetched.detach();
  return 1;
}

int CDBManagerClient::getCatalogIDs(int onlyShared, int onlyWebShared, CStdSet<int>* ids) {
  if (!ids) return uerNoError(kgdbErrInvalidArgument);
  ids->clear();
  tPackRef list;
  unsigned count = 0;
  if (!getDatabaseList(&list) || comFailed(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    tPackRef entry;
    int id = -1, shared = 0, webShared = 0;
    if (comFailed(list->getIndPack(i, &entry)) || comFailed(entry->getLong(kgdbCatalogIDKey, &id)) ||
        comFailed(entry->getBool(kgdbSharedKey, &shared)) || comFailed(entry->getBool(kgdbWebSharedKey, &webShared))) {
      return 0;
    }
    if (onlyShared && !shared) continue;
    if (onlyWebShared && !(shared && webShared)) continue;
    if (!ids->add(id)) return uerNoError(kgdbErrOutOfMemory);
  }
  return 1;
}

int CDBManagerClient::findEntry(int id, IPack** entry) {
  tPackRef list;
  unsigned count = 0;
  if (!getDatabaseList(&list) || comFailed(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    tPackRef candidate;
    int candidateID = -1;
    if (comFailed(list->getIndPack(i, &candidate)) || comFailed(candidate->getLong(kgdbCatalogIDKey, &candidateID))) {
      return 0;
    }
    if (candidateID == id) {
      *entry = candidate.detach();
      return 1;
    }
  }
  return uerNoError(kgdbErrCatalogNotListed);
}

int CDBManagerClient::getCatalogInfo(int id, CXString* name, CXString* location, int* shared, int* webShared,
                                     int* damaged, int* canMigrate) {
  tPackRef entry;
  return findEntry(id, &entry) && readText(entry, kNameKey, name) && readText(entry, kLocationKey, location) &&
         readFlag(entry, kgdbSharedKey, shared) && readFlag(entry, kgdbWebSharedKey, webShared) &&
         readFlag(entry, kDamagedKey, damaged) && readFlag(entry, kCanMigrateKey, canMigrate);
}

int CDBManagerClient::getCatalogDescription(int id, unsigned language, CXString* displayName,
                                            CXString* description) {
  tPackRef entry;
  return findEntry(id, &entry) && readLanguageText(entry, kDescriptionKey, language, description) &&
         readLanguageText(entry, kDisplayNameKey, language, displayName);
}

template <class Exact, class Loose>
int CDBManagerClient::findIDBy(unsigned key, Exact exact, Loose loose, int* id) {
  if (!id) return uerNoError(kgdbErrInvalidArgument);
  tPackRef list;
  unsigned count = 0;
  if (!getDatabaseList(&list) || comFailed(list->countItems(&count))) return 0;
  for (const bool exactPass : {true, false}) {
    for (unsigned i = 0; i < count; ++i) {
      tPackRef entry;
      CXString text;
      if (comFailed(list->getIndPack(i, &entry)) || comFailed(entry->getString(key, &text))) return 0;
      if (exactPass ? exact(text) : loose(text)) return succeeded(entry->getLong(kgdbCatalogIDKey, id));
    }
  }
  return 0;
}

int CDBManagerClient::findCatalogID(const CXString& name, int* id) {
  return findIDBy(
      kNameKey, [&](const CXString& text) { return text == name; },
      [&](const CXString& text) { return text.equals(name, kStringCompareIgnoreCase); }, id);
}

int CDBManagerClient::findCatalogIDByLocation(const CXString& location, int* id) {
  const CXString fileName = fileNameOf(location);
  return findIDBy(
      kLocationKey, [&](const CXString& text) { return text == location; },
      [&](const CXString& text) { return fileNameOf(text) == fileName; }, id);
}

int CDBManagerClient::findCatalogID(IPack* reference, int* id) {
  if (!reference) return uerNoError(kgdbErrInvalidArgument);
  CXString location;
  int has = 0;
  if (comFailed(reference->hasKey(kReferenceLocationKey, &has))) return 0;
  if (has) return succeeded(reference->getString(kReferenceLocationKey, &location)) && findCatalogIDByLocation(location, id);
  tPackRef origin;
  return succeeded(reference->getPack(kReferenceOriginKey, &origin)) &&
         succeeded(origin->getString(kReferenceLocationKey, &location)) && findCatalogIDByLocation(location, id);
}

int CDBManagerClient::setSharing(int id, int shared, int webShared) {
  CInterfacePtr<ITarget> server;
  tPackRef sharing, webSharing;
  if (!target(&server) || !emptyRequest(&sharing) || !emptyRequest(&webSharing) ||
      comFailed(sharing->putLong(kgdbCatalogIDKey, id)) || comFailed(sharing->putBool(kgdbSharedKey, shared)) ||
      comFailed(webSharing->putLong(kgdbCatalogIDKey, id)) || comFailed(webSharing->putBool(kgdbWebSharedKey, webShared)) ||
      comFailed(server->sendAndForget("SShr"_4cc, sharing, nullptr)) ||
      comFailed(server->sendAndForget("SWSh"_4cc, webSharing, nullptr))) {
    return 0;
  }
  invalidateDatabaseList();
  return 1;
}

// ---- Catalogs

int CDBManagerClient::openCatalog(int id, IDatabaseClient** catalog) {
  if (!catalog) return uerNoError(kgdbErrInvalidArgument);
  *catalog = nullptr;
  tPackRef request, reply;
  CInterfacePtr<ITarget> catalogTarget;
  int openedID = -1, permissions = 0, administrator = 0, guest = 0;
  if (!emptyRequest(&request) || comFailed(request->putLong(kgdbCatalogIDKey, id)) ||
      !send("IDDB"_4cc, request, &reply, &catalogTarget)) {
    return 0;
  }
  if (!reply || !catalogTarget) return uerNoError(kgdbErrNoTable);
  if (comFailed(reply->getLong(kgdbCatalogIDKey, &openedID)) || comFailed(reply->getLong(kPermissionsKey, &permissions)) ||
      comFailed(reply->getBool(kAdministratorKey, &administrator)) || comFailed(reply->getBool(kGuestKey, &guest))) {
    return 0;
  }
  return CDatabaseClient::newObject(this, openedID, unsigned(permissions), administrator, guest, catalogTarget, catalog);
}

int CDBManagerClient::sendCatalogTask(unsigned code, int sourceID, const CXString& selector,
                                      const CXString& description, IMessageSink* progress, unsigned timeoutMs,
                                      int* newID) {
  CInterfacePtr<ITarget> server;
  tPackRef request, reply;
  _GUID selectorClass = {};
  if (!target(&server) || !emptyRequest(&request) || comFailed(request->putString(kgdbCatalogLocationKey, description)) ||
      (CGUIDUtils::convertStringToGUID(selector, &selectorClass) &&
       comFailed(request->putGUID(kgdbSelectorClassKey, selectorClass))) ||
      (!selector.isEmpty() && comFailed(request->putString(kgdbSelectorNameKey, selector))) ||
      (sourceID != -1 && comFailed(request->putLong(kgdbCatalogIDKey, sourceID)))) {
    return 0;
  }
  if (comFailed(server->sendAndWait_longTask(code, request, progress, newID ? &reply : nullptr, nullptr,
                                             timeoutMs ? timeoutMs : replyTimeout()))) {
    return 0;
  }
  if (newID && (!reply || comFailed(reply->getLong(kgdbCatalogIDKey, newID)))) return uerNoError(kgdbErrNoTable);
  return 1;
}

int CDBManagerClient::addNewCatalog(const CXString& selector, const CXString& description, int* newID) {
  if (!sendCatalogTask("NWDS"_4cc, -1, selector, description, nullptr, 0, newID)) return 0;
  invalidateDatabaseList();
  return 1;
}

int CDBManagerClient::addExistingCatalog(const CXString& selector, const CXString& description, int* newID) {
  if (!sendCatalogTask("ADDS"_4cc, -1, selector, description, nullptr, 0, newID)) return 0;
  invalidateDatabaseList();
  return 1;
}

int CDBManagerClient::addClonedCatalog(int sourceID, const CXString& selector, const CXString& description,
                                       int* newID) {
  if (!sendCatalogTask("ADCS"_4cc, sourceID, selector, description, nullptr, 0, newID)) return 0;
  invalidateDatabaseList();
  return 1;
}

int CDBManagerClient::copyCatalog(int sourceID, const CXString& selector, const CXString& description,
                                  IProgress* progress) {
  CInterfacePtr<IDatabaseClient> source;
  CInterfacePtr<IMessageSink> progressSink;
  const int copied = openCatalog(sourceID, &source) && getMessageSinkFromProgressClient(progress, &progressSink) &&
                     sendCatalogTask("CPDS"_4cc, sourceID, selector, description, progressSink, kCopyTimeoutMs,
                                     nullptr);
  return copied;
}

// ---- The other managers and the session

int CDBManagerClient::createSuperCollection(const CXString& table, ISuperCollectionClient** collection) {
  if (!collection) return uerNoError(kgdbErrInvalidArgument);
  *collection = nullptr;
  tPackRef request;
  CInterfacePtr<ITarget> collectionTarget;
  return emptyRequest(&request) && succeeded(request->putString(kCollectionTableKey, table)) &&
         handOut("GSuC"_4cc, request, &collectionTarget) &&
         CSuperCollectionClient::newObject(collectionTarget, collection);
}

int CDBManagerClient::getAuthenticationManager(IAuthenticationManager** manager) {
  if (!manager) return uerNoError(kgdbErrInvalidArgument);
  *manager = nullptr;
  CInterfacePtr<ITarget> managerTarget;
  return handOut("GAMr"_4cc, nullptr, &managerTarget) && CAuthenticationManagerClient::newObject(managerTarget, manager);
}

int CDBManagerClient::getRemoteFileManager(IRemoteFileManager** manager) {
  if (!manager) return uerNoError(kgdbErrInvalidArgument);
  *manager = nullptr;
  CInterfacePtr<ITarget> managerTarget;
  return handOut("GFMr"_4cc, nullptr, &managerTarget) && CRemoteFileManagerClient::newObject(managerTarget, manager);
}

int CDBManagerClient::createOptionsMgrClient(IOptionsMgr** optionsMgr) {
  if (!optionsMgr) return uerNoError(kgdbErrInvalidArgument);
  *optionsMgr = nullptr;
  CInterfacePtr<ITarget> optionsTarget;
  CInterfacePtr<IOptionsMgr> made;
  CInterfacePtr<IMessageClient> client;
  COrvanCOM* const framework = comGetFramework();
  if (!handOut("GOMr"_4cc, nullptr, &optionsTarget)) return 0;
  if (!framework ||
      comFailed(framework->CoCreateInstance(CLSID_OptionsMgrClient, IID_IOptionsMgr, reinterpret_cast<void**>(&made))) ||
      !made || !interfaceOf(made, IID_IMessageClient, &client)) {
    CXString parameter("OptionsMgrClient");
    return uerNoErrorParam(kgdbErrCannotCreateComponent, &parameter);
  }
  if (comFailed(client->init(optionsTarget))) return 0;
  *optionsMgr = made.detach();
  return 1;
}

int CDBManagerClient::getUserContext(IUserContext** context) {
  if (!context) return uerNoError(kgdbErrInvalidArgument);
  *context = nullptr;
  tPackRef request, reply;
  if (!emptyRequest(&request) || !send("GUCx"_4cc, request, &reply)) return 0;
  if (!reply) return uerNoError(kgdbErrNoTable);
  CUserContextWrapper* const wrapper = new (std::nothrow) CUserContextWrapper;
  if (!wrapper) return uerNoError(kgdbErrCannotAllocate);
  const int made = wrapper->initialize(reply) &&
                   succeeded(wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(context)));
  wrapper->ExternalRelease();
  return made;
}

int CDBManagerClient::connectedAsAdmin(int* isAdmin) {
  if (!isAdmin) return uerNoError(kgdbErrInvalidArgument);
  tPackRef reply;
  if (!send("AsAd"_4cc, nullptr, &reply)) return 0;
  return (reply || uerNoError(kgdbErrNoTable)) && succeeded(reply->getBool(kAdministratorKey, isAdmin));
}

int CDBManagerClient::changePassword(const CXString* oldPassword, const CXString* newPassword) {
  if (!oldPassword || !newPassword) return uerNoError(kgdbErrInvalidArgument);
  CXString oldText(*oldPassword), newText(*newPassword);
  tPackRef request;
  return emptyRequest(&request) && uscPutEncryptedPassword(request, kOldPasswordKey, &oldText) &&
         uscPutEncryptedPassword(request, kNewPasswordKey, &newText) && send("ChPW"_4cc, request, nullptr);
}

int CDBManagerClient::sendServerModuleMessage(const CXString& module, const CStdArray<unsigned char>& data,
                                              CStdArray<unsigned char>* reply) {
  tPackRef request, answer;
  if (!emptyRequest(&request) || comFailed(request->putString(kModuleKey, module)) ||
      comFailed(request->putByteArray(kModuleDataKey, data.elements, data.count)) ||
      !send("PlMs"_4cc, request, reply ? &answer : nullptr)) {
    return 0;
  }
  if (!reply) return 1;
  unsigned size = 0;
  if (!answer || comFailed(answer->getByteArray(kModuleDataKey, nullptr, &size))) return uerNoError(kgdbErrNoTable);
  if (!reply->initialize(size)) return 0;
  return succeeded(answer->getByteArray(kModuleDataKey, reply->elements, &size));
}

int CDBManagerClient::getBaseWebURLs(IPack** urls) {
  if (!urls) return uerNoError(kgdbErrInvalidArgument);
  *urls = nullptr;
  return send("WURL"_4cc, nullptr, urls) && (*urls || uerNoError(kgdbErrNoTable));
}

int CDBManagerClient::getContentOfVersionsTxt(CXString* text) {
  if (!text) return uerNoError(kgdbErrInvalidArgument);
  CuerSilentScope silent;
  tPackRef reply;
  return send("GCVT"_4cc, nullptr, &reply) && reply && succeeded(reply->getString(kVersionsTextKey, text));
}

// ---- Activity

int CDBManagerClient::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (iid != IID_IActivityListener) return uerNoError(kgdbErrInvalidArgument);
  if (!CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener)) return 0;
  {
    const tCacheGuard guard(m_cacheLock);
    if (m_activitySubscribed) return 1;
  }
  if (!addTargetListener(kgdbActivityKey)) return 0;
  const tCacheGuard guard(m_cacheLock);
  m_activitySubscribed = 1;
  return 1;
}

int CDBManagerClient::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

void CDBManagerClient::activityChanged(IPack* data) {
  double activity = 0;
  if (data && succeeded(data->getDouble(kgdbActivityKey, &activity))) {
    m_activitySource.notifyActivityChanged(this, activity);
  }
}

void CDBManagerClient::handleMessage(unsigned code, IPack* data) {
  if (code == kgdbDatabaseListChanged) {
    invalidateDatabaseList();
  } else if (code == kgdbActivityUpdate) {
    activityChanged(data);
  }
}
