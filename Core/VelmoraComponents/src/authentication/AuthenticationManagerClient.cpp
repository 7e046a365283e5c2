// The user administration's client proxy (AuthenticationManagerClient.h).

#include "authentication/AuthenticationManagerClient.h"

#include <cstring>
#include <new>
#include <vector>

#include "ModuleIdentity.h"
#include "authentication/AuthenticationProtocol.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

ORVAN_BEGIN_INTERFACE_MAP(CAuthenticationManagerClient, COrvanTarget)
ORVAN_INTERFACE_PART(CAuthenticationManagerClient, IID_IAuthenticationManager, IAuthenticationManager)
ORVAN_INTERFACE_PART(CAuthenticationManagerClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CAuthenticationManagerClient, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CAuthenticationManagerClient, IID_IUpdateSource, IUpdateSource)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAuthenticationManagerClient, IAuthenticationManager)
ORVAN_IMPLEMENT_IUNKNOWN(CAuthenticationManagerClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CAuthenticationManagerClient, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CAuthenticationManagerClient, IUpdateSource)

ORVAN_OFFSETOF_BEGIN
long long CAuthenticationManagerClient::g_UpdateSourceList[] = {
    UPDATE_SOURCE_ENTRY(CAuthenticationManagerClient, m_userManagementSource), 0};
ORVAN_OFFSETOF_END

#define AUTH_CLIENT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CAuthenticationManagerClient, IAuthenticationManager, name, parameters, arguments)

AUTH_CLIENT_FORWARD(close, (), ())
AUTH_CLIENT_FORWARD(getUsersFieldValuesPack, (const CStdSet<_GUID>& fields, IPack** values), (fields, values))
AUTH_CLIENT_FORWARD(getFieldDefinitionUIDs, (CStdSet<_GUID> * fields), (fields))
AUTH_CLIENT_FORWARD(getFieldDefinitionPack, (const _GUID& field, IPack** definition), (field, definition))
AUTH_CLIENT_FORWARD(getFieldDefinitionsPack, (IPack * *definitions), (definitions))
AUTH_CLIENT_FORWARD(getUserNames, (CStdSet<CXString> * names), (names))
AUTH_CLIENT_FORWARD(getRoleNames, (CStdSet<CXString> * names), (names))
AUTH_CLIENT_FORWARD(getServerSettingsPack, (IPack * *settings), (settings))
AUTH_CLIENT_FORWARD(getUserPack, (const CXString& user, IPack** pack), (user, pack))
AUTH_CLIENT_FORWARD(getRolePack, (const CXString& role, IPack** pack), (role, pack))
AUTH_CLIENT_FORWARD(createFieldDefinition,
                    (const _GUID& field, const CXString& name, unsigned int type, IPack** definition),
                    (field, name, type, definition))
AUTH_CLIENT_FORWARD(saveFieldDefinition, (const _GUID& field, IPack* definition), (field, definition))
AUTH_CLIENT_FORWARD(deleteFieldDefinition, (const _GUID& field), (field))
AUTH_CLIENT_FORWARD(createUser, (const CXString& user, IPack** pack), (user, pack))
AUTH_CLIENT_FORWARD(saveUser, (const CXString& user, IPack* pack), (user, pack))
AUTH_CLIENT_FORWARD(createRole, (const CXString& role, IPack** pack), (role, pack))
AUTH_CLIENT_FORWARD(renameRole, (const CXString& oldName, const CXString& newName), (oldName, newName))
AUTH_CLIENT_FORWARD(saveRole, (const CXString& role, IPack* pack), (role, pack))
AUTH_CLIENT_FORWARD(deleteUser, (const CXString& user), (user))
AUTH_CLIENT_FORWARD(deleteRole, (const CXString& role), (role))
AUTH_CLIENT_FORWARD(isSimpleMode, (int* simple), (simple))
AUTH_CLIENT_FORWARD(setAdvancedMode, (), ())
AUTH_CLIENT_FORWARD(getDepartments, (IPack * *departments), (departments))
AUTH_CLIENT_FORWARD(setDepartments, (IPack * departments), (departments))
AUTH_CLIENT_FORWARD(userHasPermission,
                    (const CXString& user, CXString* catalog, const CXString& permission, int* granted),
                    (user, catalog, permission, granted))
AUTH_CLIENT_FORWARD(duplicateUser, (const CXString& source, const CXString& newName, IPack** pack),
                    (source, newName, pack))
AUTH_CLIENT_FORWARD(duplicateRole, (const CXString& source, const CXString& newName, IPack** pack),
                    (source, newName, pack))
AUTH_CLIENT_FORWARD(setUserSettings, (const CXString& user, IPack* settings), (user, settings))

#undef AUTH_CLIENT_FORWARD

GDB_FORWARD_PART(CAuthenticationManagerClient, IMessageClient, init, (ITarget * target), (target))

tResultCode CAuthenticationManagerClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* request,
                                                                       ITarget*, IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CAuthenticationManagerClient, IMessageSink);
  return pThis->handleMessage(code, request);
}

tResultCode CAuthenticationManagerClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*,
                                                                                  int targetID) {
  ORVAN_METHOD_PROLOGUE(CAuthenticationManagerClient, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

tResultCode CAuthenticationManagerClient::XIUpdateSource::registerUpdateInterface(const _GUID& iid,
                                                                                  IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CAuthenticationManagerClient, IUpdateSource);
  return comResultOf(pThis->registerUpdateInterface(iid, listener));
}

tResultCode CAuthenticationManagerClient::XIUpdateSource::unregisterUpdateInterface(const _GUID& iid,
                                                                                    IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CAuthenticationManagerClient, IUpdateSource);
  return comResultOf(pThis->unregisterUpdateInterface(iid, listener));
}

namespace {

typedef CInterfacePtr<IPack> tPackRef;

constexpr u32 kListPackType = "list"_4cc;

// The bytes of the reply's item `index`, whether it is a list or a record
// pack.
int itemBytes(IPack* reply, unsigned index, std::vector<unsigned char>* bytes) {
  unsigned packType = 0, itemType = 0, size = 0, key = 0;
  if (!succeeded(reply->getType(&packType))) return 0;
  if (packType == kListPackType) {
    if (!succeeded(reply->getIndPtr(index, &itemType, nullptr, &size))) return 0;
    bytes->resize(size);
    return succeeded(reply->getIndPtr(index, &itemType, bytes->data(), &size));
  }
  if (!succeeded(reply->getIndKey(index, &key)) || !succeeded(reply->getItemInfo(key, &itemType, &size))) return 0;
  bytes->resize(size);
  return succeeded(reply->getItemPtr(key, &itemType, bytes->data(), &size));
}

// The number of items of a reply; an empty pack has none.
int itemCount(IPack* reply, unsigned* count) { return succeeded(reply->countItems(count)); }

}  // namespace

int CAuthenticationManagerClient::newObject(ITarget* target, IAuthenticationManager** out) {
  *out = nullptr;
  CAuthenticationManagerClient* const client = new (std::nothrow) CAuthenticationManagerClient;
  if (!client) return uerNoError(kgdbErrOutOfMemory);
  const int made = client->init(target) && succeeded(client->ExternalQueryInterface(
                                               IID_IAuthenticationManager, reinterpret_cast<void**>(out)));
  client->ExternalRelease();
  return made;
}

CAuthenticationManagerClient::CAuthenticationManagerClient() : CGDBObject("AuthenticationManagerClient") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CAuthenticationManagerClient::~CAuthenticationManagerClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CAuthenticationManagerClient::OnFinalRelease() {
  {
    const std::lock_guard<std::mutex> registration(m_registrationLock);
    CClientTargetList::exit();
  }
  m_serverTarget = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CAuthenticationManagerClient::init(ITarget* target) {
  if (!target) return uerNoError(kgdbErrAlreadyRegistered);
  m_serverTarget = target;
  const std::lock_guard<std::mutex> registration(m_registrationLock);
  return CClientTargetList::initialize(target, kauthListenerListCode);
}

int CAuthenticationManagerClient::close() {
  const std::lock_guard<std::mutex> registration(m_registrationLock);
  m_closed = true;
  CClientTargetList::unregisterTarget();
  return 1;
}

// The server's list holds the proxy's sink, and with it the proxy, while
// it is registered: so it is registered only while a local listener needs
// it, and the proxy's last reference can end it.
int CAuthenticationManagerClient::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  const std::lock_guard<std::mutex> registration(m_registrationLock);
  const bool first = iid == IID_IUserManagementListener && !m_closed &&
                     CUpdateSource::_countUpdateInterfaces(this, g_UpdateSourceList) == 0;
  if (first && !CClientTargetList::registerTarget(&m_xIMessageSink)) return 0;
  if (CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener)) return 1;
  if (first) CClientTargetList::unregisterTarget();
  return 0;
}

int CAuthenticationManagerClient::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  const std::lock_guard<std::mutex> registration(m_registrationLock);
  CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
  if (CUpdateSource::_countUpdateInterfaces(this, g_UpdateSourceList) == 0) CClientTargetList::unregisterTarget();
  return 1;
}

// ---- Sending

int CAuthenticationManagerClient::ready(bool argumentsGiven) {
  return (m_serverTarget || uerNoError(kgdbErrNoTarget)) && (argumentsGiven || uerNoError(kgdbErrNoTable));
}

int CAuthenticationManagerClient::send(unsigned code, IPack* request, IPack** reply) {
  return succeeded(m_serverTarget->sendAndWait(code, request, nullptr, reply, nullptr, replyTimeout()));
}

int CAuthenticationManagerClient::exchange(unsigned code, IPack* request, tReply kind, IPack** out) {
  tPackRef reply;
  if (!send(code, request, kind == tReply::kNone ? nullptr : &reply)) return 0;
  if (kind == tReply::kNone) return 1;
  if (!reply) return kind == tReply::kWholeIfGiven || uerNoError(kgdbErrNoTable);
  *out = reply.detach();
  return 1;
}

template <class... Values>
int CAuthenticationManagerClient::templateRequest(IPack** request, const tPackPart* parts, u32 extraKey,
                                                  IPack* extra, Values... values) {
  return succeeded(comsCreatePack(request, parts, values...)) &&
         (!extraKey || !extra || succeeded((*request)->putPack(extraKey, extra)));
}

int CAuthenticationManagerClient::nameList(unsigned code, CStdSet<CXString>* names) {
  if (!ready(names != nullptr)) return 0;
  names->clear();
  tPackRef reply;
  unsigned count = 0;
  if (!send(code, nullptr, &reply) || (reply && !itemCount(reply, &count))) return 0;
  std::vector<unsigned char> bytes;
  for (unsigned index = 0; index < count; ++index) {
    if (!itemBytes(reply, index, &bytes)) return 0;
    std::vector<unsigned short> units(bytes.size() / 2);
    if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * sizeof units[0]);
    CXString name;
    name.setUChars(units.data(), u32(units.size()), 0);
    if (!names->add(name)) return 0;
  }
  return 1;
}

int CAuthenticationManagerClient::longAnswer(unsigned code, IPack* request, u32 key, int* value) {
  tPackRef reply;
  return send(code, request, &reply) && (reply || uerNoError(kgdbErrNoTable)) &&
         succeeded(reply->getLong(key, value));
}

// ---- IAuthenticationManager

int CAuthenticationManagerClient::getUsersFieldValuesPack(const CStdSet<_GUID>& fields, IPack** values) {
  if (!ready(values != nullptr)) return 0;
  tPackRef request;
  CStdSet<_GUID>::CIterator it;
  if (!succeeded(createListPackInstance(&request)) || !fields.iterator(&it)) return 0;
  for (_GUID field; it.next(&field);) {
    if (!succeeded(request->appendPtr(kauthGUIDItemKey, reinterpret_cast<const unsigned char*>(&field),
                                      sizeof field))) {
      return 0;
    }
  }
  return exchange(kauthGetUsersFieldValues, request, tReply::kWhole, values);
}

int CAuthenticationManagerClient::getFieldDefinitionUIDs(CStdSet<_GUID>* fields) {
  if (!ready(fields != nullptr)) return 0;
  fields->clear();
  tPackRef request, reply;
  unsigned count = 0;
  if (!templateRequest(&request, AUTH_PACK_GET_FIELDDEFGUIDS_PACK, 0, nullptr) ||
      !send(kauthGetFieldDefinitionGUIDs, request, &reply) || (reply && !itemCount(reply, &count))) {
    return 0;
  }
  std::vector<unsigned char> bytes;
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = {};
    if (!itemBytes(reply, index, &bytes) || (bytes.size() != sizeof field && !uerNoError(kgdbErrNoTable))) return 0;
    std::memcpy(&field, bytes.data(), sizeof field);
    if (!fields->add(field)) return 0;
  }
  return 1;
}

int CAuthenticationManagerClient::getFieldDefinitionPack(const _GUID& field, IPack** definition) {
  tPackRef request;
  return ready(definition != nullptr) && templateRequest(&request, AUTH_PACK_GET_FIELDDEF_PACK, 0, nullptr, field) &&
         exchange(kauthGetFieldDefinition, request, tReply::kWhole, definition);
}

int CAuthenticationManagerClient::getFieldDefinitionsPack(IPack** definitions) {
  tPackRef request;
  return ready(definitions != nullptr) && templateRequest(&request, AUTH_PACK_GET_FIELDDEFS_PACK, 0, nullptr) &&
         exchange(kauthGetFieldDefinitions, request, tReply::kWhole, definitions);
}

int CAuthenticationManagerClient::getUserNames(CStdSet<CXString>* names) { return nameList(kauthGetUserNames, names); }

int CAuthenticationManagerClient::getRoleNames(CStdSet<CXString>* names) { return nameList(kauthGetRoleNames, names); }

int CAuthenticationManagerClient::getServerSettingsPack(IPack** settings) {
  return ready(settings != nullptr) && exchange(kauthGetServerSettings, nullptr, tReply::kWhole, settings);
}

int CAuthenticationManagerClient::getUserPack(const CXString& user, IPack** pack) {
  tPackRef request;
  return ready(pack != nullptr) && templateRequest(&request, AUTH_PACK_GET_USER_PACK, 0, nullptr, &user) &&
         exchange(kauthGetUser, request, tReply::kWhole, pack);
}

int CAuthenticationManagerClient::getRolePack(const CXString& role, IPack** pack) {
  tPackRef request;
  return ready(pack != nullptr) && templateRequest(&request, AUTH_PACK_GET_ROLE_PACK, 0, nullptr, &role) &&
         exchange(kauthGetRole, request, tReply::kWholeIfGiven, pack);
}

int CAuthenticationManagerClient::createFieldDefinition(const _GUID& field, const CXString& name, unsigned int type,
                                                        IPack** definition) {
  tPackRef request;
  return ready(definition != nullptr) &&
         templateRequest(&request, AUTH_PACK_CREATE_FIELDDEF, 0, nullptr, field, &name, int(type)) &&
         exchange(kauthCreateFieldDefinition, request, tReply::kWhole, definition);
}

int CAuthenticationManagerClient::saveFieldDefinition(const _GUID& field, IPack* definition) {
  tPackRef request;
  return ready(true) &&
         templateRequest(&request, AUTH_PACK_SAVE_FIELDDEF, kauthFieldDefinitionKey, definition, field) &&
         exchange(kauthSaveFieldDefinition, request, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::deleteFieldDefinition(const _GUID& field) {
  tPackRef request;
  return ready(true) && templateRequest(&request, AUTH_PACK_DEL_FIELDDEF, 0, nullptr, field) &&
         exchange(kauthDeleteFieldDefinition, request, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::createUser(const CXString& user, IPack** pack) {
  tPackRef request;
  return ready(pack != nullptr) && templateRequest(&request, AUTH_PACK_CREATE_USER, 0, nullptr, &user) &&
         exchange(kauthCreateUser, request, tReply::kWhole, pack);
}

int CAuthenticationManagerClient::saveUser(const CXString& user, IPack* pack) {
  tPackRef request;
  return ready(true) && templateRequest(&request, AUTH_PACK_SAVE_USR, kauthUserPackKey, pack, &user) &&
         exchange(kauthSaveUser, request, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::createRole(const CXString& role, IPack** pack) {
  tPackRef request;
  return ready(pack != nullptr) && templateRequest(&request, AUTH_PACK_CREATE_ROLE, 0, nullptr, &role) &&
         exchange(kauthCreateRole, request, tReply::kWhole, pack);
}

int CAuthenticationManagerClient::renameRole(const CXString& oldName, const CXString& newName) {
  tPackRef request;
  return ready(true) && templateRequest(&request, AUTH_PACK_RENAME_ROLE, 0, nullptr, &oldName, &newName) &&
         exchange(kauthRenameRole, request, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::saveRole(const CXString& role, IPack* pack) {
  tPackRef request;
  return ready(true) && templateRequest(&request, AUTH_PACK_SAVE_ROLE, kauthRolePackKey, pack, &role) &&
         exchange(kauthSaveRole, request, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::deleteUser(const CXString& user) {
  tPackRef request;
  return ready(true) && templateRequest(&request, AUTH_PACK_DELETE_USR, 0, nullptr, &user) &&
         exchange(kauthDeleteUser, request, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::deleteRole(const CXString& role) {
  tPackRef request;
  return ready(true) && templateRequest(&request, AUTH_PACK_DELETE_ROLE, 0, nullptr, &role) &&
         exchange(kauthDeleteRole, request, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::isSimpleMode(int* simple) {
  return ready(simple != nullptr) && longAnswer(kauthIsSimpleMode, nullptr, kauthIsSimpleKey, simple);
}

int CAuthenticationManagerClient::setAdvancedMode() {
  return ready(true) && exchange(kauthSetAdvancedMode, nullptr, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::getDepartments(IPack** departments) {
  return ready(departments != nullptr) && exchange(kauthGetDepartments, nullptr, tReply::kWhole, departments);
}

int CAuthenticationManagerClient::setDepartments(IPack* departments) {
  return ready(departments != nullptr) && exchange(kauthSetDepartments, departments, tReply::kNone, nullptr);
}

int CAuthenticationManagerClient::userHasPermission(const CXString& user, CXString* catalog,
                                                    const CXString& permission, int* granted) {
  const CXString noCatalog;
  tPackRef request;
  return ready(granted != nullptr) &&
         templateRequest(&request, AUTH_PACK_HAS_PERM, 0, nullptr, &user, catalog ? catalog : &noCatalog,
                         &permission) &&
         longAnswer(kauthUserHasPermission, request, kauthHasPermissionKey, granted);
}

int CAuthenticationManagerClient::duplicateUser(const CXString& source, const CXString& newName, IPack** pack) {
  tPackRef request;
  return ready(pack != nullptr) && templateRequest(&request, AUTH_PACK_DUP_USER, 0, nullptr, &source, &newName) &&
         exchange(kauthDuplicateUser, request, tReply::kWholeIfGiven, pack);
}

int CAuthenticationManagerClient::duplicateRole(const CXString& source, const CXString& newName, IPack** pack) {
  tPackRef request;
  return ready(pack != nullptr) && templateRequest(&request, AUTH_PACK_DUP_ROLE, 0, nullptr, &source, &newName) &&
         exchange(kauthDuplicateRole, request, tReply::kWholeIfGiven, pack);
}

int CAuthenticationManagerClient::setUserSettings(const CXString& user, IPack* settings) {
  tPackRef request;
  return ready(true) &&
         templateRequest(&request, AUTH_PACK_SET_USER_SETTINGS, kauthUserSettingsKey, settings, &user) &&
         exchange(kauthSetUserSettings, request, tReply::kNone, nullptr);
}

// ---- Notifications

tResultCode CAuthenticationManagerClient::handleMessage(unsigned code, IPack* notification) {
  switch (code) {
    case kauthUserAdded:
    case kauthUserUpdated:
    case kauthUserDeleted:
    case kauthRoleAdded:
    case kauthRoleUpdated:
    case kauthRoleDeleted:
    case kauthRoleRenamed:
    case kauthFieldAdded:
    case kauthFieldUpdated:
    case kauthFieldDeleted:
    case kauthDepartmentStructureChanged:
      return relay(code, notification);
    default:
      return kcomSuccess;
  }
}

tResultCode CAuthenticationManagerClient::relay(unsigned code, IPack* notification) {
  if (code == kauthDepartmentStructureChanged) {
    m_userManagementSource.notifyDepartmentStructureChanged(this);
    return kcomSuccess;
  }
  if (!notification) return kcomFailure;
  CXString name, newName;
  _GUID field = {};
  tResultCode read = kcomSuccess;
  switch (code) {
    case kauthUserAdded:
    case kauthUserUpdated:
    case kauthUserDeleted:
      read = notification->getString(kauthUserNameKey, &name);
      break;
    case kauthFieldAdded:
    case kauthFieldUpdated:
    case kauthFieldDeleted:
      read = notification->getGUID(kauthFieldGUIDKey, &field);
      break;
    case kauthRoleRenamed: {
      // Only the new name decides: an old name that cannot be read is
      // told as empty.
      CuerSilentScope silent;
      if (comFailed(notification->getString(kauthRoleNameKey, &name))) name = CXString();
      uerResetError();
    }
      read = notification->getString(kauthNewRoleNameKey, &newName);
      break;
    default:
      read = notification->getString(kauthRoleNameKey, &name);
  }
  if (comFailed(read)) return read;
  switch (code) {
    case kauthUserAdded:
      m_userManagementSource.notifyUserAdded(this, name);
      break;
    case kauthUserUpdated:
      m_userManagementSource.notifyUserUpdated(this, name);
      break;
    case kauthUserDeleted:
      m_userManagementSource.notifyUserDeleted(this, name);
      break;
    case kauthRoleAdded:
      m_userManagementSource.notifyRoleAdded(this, name);
      break;
    case kauthRoleUpdated:
      m_userManagementSource.notifyRoleUpdated(this, name);
      break;
    case kauthRoleDeleted:
      m_userManagementSource.notifyRoleDeleted(this, name);
      break;
    case kauthRoleRenamed:
      m_userManagementSource.notifyRoleRenamed(this, name, newName);
      break;
    case kauthFieldAdded:
      m_userManagementSource.notifyFieldAdded(this, field);
      break;
    case kauthFieldUpdated:
      m_userManagementSource.notifyFieldUpdated(this, field);
      break;
    case kauthFieldDeleted:
      m_userManagementSource.notifyFieldDeleted(this, field);
      break;
  }
  return kcomSuccess;
}
