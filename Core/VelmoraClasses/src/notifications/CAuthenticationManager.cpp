// The client side of user administration (CAuthenticationManager.h): the
// manager of one connection, which forwards to the server's object, protects
// the password of a user pack before it is sent and relays the server's
// notifications to the class-wide channel; and the process-wide permission
// functions, whose set of modifying names is built once on first use.

#include "CAuthenticationManager.h"

#include <cstring>
#include <new>
#include <utility>

#include "session/BuiltOnce.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CPackUtils.h"
#include "CServer.h"
#include "CUserContext.h"
#include "CVelmora7DB.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAuthenticationManager.h"
#include "IPack.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uscTextProtection.h"

namespace {


// The user pack's list of field values and the keys of its entries.
constexpr unsigned kFieldValuesKey = "FVal"_4cc;
constexpr unsigned kFieldKey = "GUID"_4cc;
constexpr unsigned kValueKey = "Valu"_4cc;
// The password is sent as at most this many bytes of UTF-8 and a zero.
constexpr int kPasswordBufferSize = 1024;

typedef CCthLockGuard<CCthRecursiveLock> Guard;

bool succeeded(tResultCode result) { return !comFailed(result); }

// The names of g_pszModifyingCatalogPermissions, filled on the first question
// and emptied by exitModule.
CCthSimpleLock g_modifyingCatalogPermissionsLock;
tBuiltOnce<CStdSet<CXString>> g_modifyingCatalogPermissions;

int fillModifyingPermissions(CStdSet<CXString>& names) {
  for (const char* const* name = CAuthenticationManager::g_pszModifyingCatalogPermissions; *name; ++name)
    if (!names.add(CXString(*name))) return 0;
  return 1;
}

// Puts the password `entry` holds as text back under 'Valu' in its protected
// form, as binary.
int protectPassword(IPack* entry) {
  CXString password;
  unsigned char** protectedForm = nullptr;
  if (!succeeded(entry->getString(kValueKey, &password)) || !ommNewHdl(0, 0, &protectedForm)) return 0;
  char text[kPasswordBufferSize];
  password.getAsUTF8(text, sizeof text);
  const int done = uscEncryptText(kUserPasswordScramblerVariant, text, int(std::strlen(text)), protectedForm) &&
                   succeeded(entry->deleteItem(kValueKey)) &&
                   succeeded(entry->putByteArray(kValueKey, *protectedForm, ommGetHdlSize(protectedForm)));
  ommDisposeHdl(protectedForm);
  return done;
}

// Protects the first password entry of the user pack that has a value and
// moves it to the end of 'FVal', leaving the other password entries out
// (CPackUtils.h, settleFieldEntry), as the server settles them: an entry
// without a value, wherever it stands, is passed by beside one with a
// value. The pack's list is replaced only when all went well; 1 also when
// there is no such entry (nothing changes).
int protectFirstPassword(IPack* user) {
  CInterfacePtr<IPack> values, settled;
  return succeeded(user->getPack(kFieldValuesKey, &values)) &&
         settleFieldEntry(values, kFieldKey, kValueKey, g_fidPassword, protectPassword, &settled) &&
         (!settled || succeeded(user->putPack(kFieldValuesKey, settled)));
}

}  // namespace

CUpdateSourceUserManagement<CAuthenticationManager> CAuthenticationManager::g_updateSourceUserManagement;
long long CAuthenticationManager::g_StaticUpdateSourceList[] = {
    reinterpret_cast<long long>(&g_updateSourceUserManagement), 0};
const char* const CAuthenticationManager::g_pszModifyingCatalogPermissions[] = {
    "$CreateItem",     "$ModifyItem", "$ModifyItemAssetReference", "$ModifyItemPermissions", "$DeleteItem",
    "$CheckoutAssets", nullptr};

CAuthenticationManager::CAuthenticationManager() : CObjectHeap("AuthenticationManager") {
  // While it listens to the server's object, the listener part keeps the
  // manager from being finalised under an event.
  CUserManagementListener::initialize(this);
}

CAuthenticationManager::~CAuthenticationManager() { CAuthenticationManager::reset(); }

int CAuthenticationManager::newObject(CServer* server, IAuthenticationManager* manager, CAuthenticationManager** made) {
  if (!server || !manager) return uerNoError(kMissingMember);
  CAuthenticationManager* const created = new (std::nothrow) CAuthenticationManager;
  if (!created) return uerNoError(kOutOfMemory);
  const int initialised = created->initialize(server, manager);
  if (initialised) {
    created->AddRef();
    *made = created;
  }
  // A manager that failed is destroyed here, closing `manager`.
  created->Release();
  return initialised;
}

// Nothing else knows the manager yet, so its members are set without the
// lock.
int CAuthenticationManager::initialize(CServer* server, IAuthenticationManager* manager) {
  m_server = server;
  m_manager = manager;
  return server->getVelmoraSession(&m_session) && CUserManagementListener::registerTo(static_cast<IUnknown*>(manager));
}

int CAuthenticationManager::checkConsistency(CVelmoraSession** session, IAuthenticationManager** manager) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  if (session) {
    if (!m_session) return uerNoError(kMissingMember);
    m_session->AddRef();
    *session = m_session;
  }
  if (manager) {
    if (!m_manager) return uerNoError(kMissingMember);
    m_manager->AddRef();
    *manager = m_manager;
  }
  return 1;
}

int CAuthenticationManager::getServer(CServer** server) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_server) return uerNoError(kMissingMember);
  m_server->AddRef();
  *server = m_server;
  return 1;
}

int CAuthenticationManager::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr); }

int CAuthenticationManager::isAdmin(int* admin) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CUserContext> context;
  return checkConsistency(&session, nullptr) && session->getUserContext(&context) && context->isAdmin(admin);
}

template <class... Params, class... Args>
int CAuthenticationManager::forward(tResultCode (IAuthenticationManager::*operation)(Params...), Args&&... args) {
  CInterfacePtr<IAuthenticationManager> manager;
  if (!checkConsistency(nullptr, &manager)) return 0;
  return succeeded((static_cast<IAuthenticationManager*>(manager)->*operation)(std::forward<Args>(args)...)) ? 1 : 0;
}

int CAuthenticationManager::getUserNames(CStdSet<CXString>* names) {
  return forward(&IAuthenticationManager::getUserNames, names);
}

int CAuthenticationManager::createUser(const CXString& user, IPack** pack) {
  return forward(&IAuthenticationManager::createUser, user, pack);
}

int CAuthenticationManager::duplicateUser(const CXString& user, const CXString& newName, IPack** pack) {
  return forward(&IAuthenticationManager::duplicateUser, user, newName, pack);
}

int CAuthenticationManager::getUserPack(const CXString& user, IPack** pack) {
  return forward(&IAuthenticationManager::getUserPack, user, pack);
}

int CAuthenticationManager::getUsersFieldValuesPack(const CStdSet<_GUID>& fields, IPack** values) {
  return forward(&IAuthenticationManager::getUsersFieldValuesPack, fields, values);
}

int CAuthenticationManager::saveUser(const CXString& user, IPack* pack) {
  CInterfacePtr<IAuthenticationManager> manager;
  return checkConsistency(nullptr, &manager) && protectFirstPassword(pack) && succeeded(manager->saveUser(user, pack));
}

int CAuthenticationManager::deleteUser(const CXString& user) {
  return forward(&IAuthenticationManager::deleteUser, user);
}

int CAuthenticationManager::setUserSettings(const CXString& userID, IPack* settings) {
  return forward(&IAuthenticationManager::setUserSettings, userID, settings);
}

int CAuthenticationManager::getRoleNames(CStdSet<CXString>* names) {
  return forward(&IAuthenticationManager::getRoleNames, names);
}

int CAuthenticationManager::createRole(const CXString& role, IPack** pack) {
  return forward(&IAuthenticationManager::createRole, role, pack);
}

int CAuthenticationManager::duplicateRole(const CXString& role, const CXString& newName, IPack** pack) {
  return forward(&IAuthenticationManager::duplicateRole, role, newName, pack);
}

int CAuthenticationManager::getRolePack(const CXString& role, IPack** pack) {
  return forward(&IAuthenticationManager::getRolePack, role, pack);
}

int CAuthenticationManager::renameRole(const CXString& role, const CXString& newName) {
  return forward(&IAuthenticationManager::renameRole, role, newName);
}

int CAuthenticationManager::saveRole(const CXString& role, IPack* pack) {
  return forward(&IAuthenticationManager::saveRole, role, pack);
}

int CAuthenticationManager::deleteRole(const CXString& role) {
  return forward(&IAuthenticationManager::deleteRole, role);
}

int CAuthenticationManager::getFieldDefinitionUIDs(CStdSet<_GUID>* fields) {
  return forward(&IAuthenticationManager::getFieldDefinitionUIDs, fields);
}

int CAuthenticationManager::createFieldDefinition(const _GUID& field, const CXString& name, unsigned int type,
                                                  IPack** definition) {
  return forward(&IAuthenticationManager::createFieldDefinition, field, name, type, definition);
}

int CAuthenticationManager::getFieldDefinitionPack(const _GUID& field, IPack** definition) {
  return forward(&IAuthenticationManager::getFieldDefinitionPack, field, definition);
}

int CAuthenticationManager::getFieldDefinitionsPack(IPack** definitions) {
  return forward(&IAuthenticationManager::getFieldDefinitionsPack, definitions);
}

int CAuthenticationManager::saveFieldDefinition(const _GUID& field, IPack* definition) {
  return forward(&IAuthenticationManager::saveFieldDefinition, field, definition);
}

int CAuthenticationManager::deleteFieldDefinition(const _GUID& field) {
  return forward(&IAuthenticationManager::deleteFieldDefinition, field);
}

int CAuthenticationManager::getDepartments(IPack** departments) {
  return forward(&IAuthenticationManager::getDepartments, departments);
}

int CAuthenticationManager::setDepartments(IPack* departments) {
  return forward(&IAuthenticationManager::setDepartments, departments);
}

int CAuthenticationManager::getServerSettingsPack(IPack** settings) {
  return forward(&IAuthenticationManager::getServerSettingsPack, settings);
}

int CAuthenticationManager::isSimpleMode(int* simple) { return forward(&IAuthenticationManager::isSimpleMode, simple); }

int CAuthenticationManager::setAdvancedMode() { return forward(&IAuthenticationManager::setAdvancedMode); }

void CAuthenticationManager::reset() {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CServer> server;
  CInterfacePtr<IAuthenticationManager> manager;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return;
    session = m_session;
    m_session = nullptr;
    server = m_server;
    m_server = nullptr;
    manager = m_manager;
    m_manager = nullptr;
    CUserManagementListener::unregisterAll();
  }
  // Closing asks the server, so it waits until the lock is let go.
  if (manager) manager->close();
}

void CAuthenticationManager::clearChildren() {
  Guard guard(m_lock);
  if (guard.locked()) CUserManagementListener::unregisterAll();
}

int CAuthenticationManager::registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
}

int CAuthenticationManager::unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
}

int CAuthenticationManager::fieldAdded(long long, const _GUID& field) {
  g_updateSourceUserManagement.notifyFieldAdded(this, field);
  return 1;
}

int CAuthenticationManager::fieldUpdated(long long, const _GUID& field) {
  g_updateSourceUserManagement.notifyFieldUpdated(this, field);
  return 1;
}

int CAuthenticationManager::fieldDeleted(long long, const _GUID& field) {
  g_updateSourceUserManagement.notifyFieldDeleted(this, field);
  return 1;
}

int CAuthenticationManager::userAdded(long long, const CXString& user) {
  g_updateSourceUserManagement.notifyUserAdded(this, user);
  return 1;
}

int CAuthenticationManager::userUpdated(long long, const CXString& user) {
  g_updateSourceUserManagement.notifyUserUpdated(this, user);
  return 1;
}

int CAuthenticationManager::userDeleted(long long, const CXString& user) {
  g_updateSourceUserManagement.notifyUserDeleted(this, user);
  return 1;
}

int CAuthenticationManager::roleAdded(long long, const CXString& role) {
  g_updateSourceUserManagement.notifyRoleAdded(this, role);
  return 1;
}

int CAuthenticationManager::roleUpdated(long long, const CXString& role) {
  g_updateSourceUserManagement.notifyRoleUpdated(this, role);
  return 1;
}

int CAuthenticationManager::roleRenamed(long long, const CXString& oldRole, const CXString& newRole) {
  g_updateSourceUserManagement.notifyRoleRenamed(this, oldRole, newRole);
  return 1;
}

int CAuthenticationManager::roleDeleted(long long, const CXString& role) {
  g_updateSourceUserManagement.notifyRoleDeleted(this, role);
  return 1;
}

int CAuthenticationManager::departmentStructureChanged(long long) {
  g_updateSourceUserManagement.notifyDepartmentStructureChanged(this);
  return 1;
}

int CAuthenticationManager::buildTablePermission(const CXString& tablePath, int wildcard, const CXString& permission,
                                                 CXString* result) {
  CXString built = tablePath;
  if (!tablePath.isEmpty()) built += CXString("/");
  if (wildcard) built += CXString("*");
  built += CXString(kTablePermissionSeparator);
  built += permission;
  *result = built;
  return 1;
}

int CAuthenticationManager::isModifyingCatalogPermission(const CXString& permission) {
  CXString current;
  if (!g_modifyingCatalogPermissions.build(g_modifyingCatalogPermissionsLock, fillModifyingPermissions) ||
      !CVelmora7DB::addTableNameToPermissionString(permission, &current)) {
    return 0;
  }
  const CXString separator(kTablePermissionSeparator);
  const int at = current.lastIndexOf(separator);
  const CXString name = at < 0 ? permission : current.substring(u32(at) + separator.length(), current.length());
  return g_modifyingCatalogPermissions.value.contains(name) ? 1 : 0;
}

void CAuthenticationManager::exitModule() {
  CCthLockGuard<CCthSimpleLock> guard(g_modifyingCatalogPermissionsLock);
  if (guard.locked()) g_modifyingCatalogPermissions.clear();
}
