// The user context of a session (CUserContext.h).

#include "CUserContext.h"

#include <new>

#include "CAuthenticationManager.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "osuSystem.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kGuestFlag = 0x2;

const CXString& deleteItemPermission() {
  static const CXString name("$DeleteItem");
  return name;
}

// The answer of a server call: granted only when the call succeeded.
template <class Call>
int serverGrants(Call call) {
  int granted = 0;
  return !comFailed(call(&granted)) && granted ? 1 : 0;
}

// Leaves in `names` only what `others` holds too.
int keepCommon(CStdSet<CXString>* names, const CStdSet<CXString>& others) {
  CStdSet<CXString> dropped(*names);
  return dropped.removeAll(others) && names->removeAll(dropped);
}

int catalogName(CCatalog* catalog, CXString* name) { return catalog && catalog->getName(name); }

// A refusal of a static test, recorded in mode 1 with the name and the
// caller's position.
int refused(const CXString& name, tHasPermissionErrorMode mode, const char* file, int line) {
  if (mode != kHasPermissionRecord) return 0;
  CXString param(name);
  return uerNoError_func(kNotGranted, 0, 0, &param, file, line);
}

// Runs `test` with the user context of a remote session, or passes a local
// session.
template <class Test>
int askUserOf(CVelmoraSession* session, int remote, Test test, const CXString& name, tHasPermissionErrorMode mode,
              const char* file, int line) {
  if (!remote) return 1;
  CInterfacePtr<CUserContext> user;
  if (!session || !session->getUserContext(&user)) return 0;
  return test(user) ? 1 : refused(name, mode, file, line);
}

// Whether the catalog is served, and its session.
int catalogSide(CCatalog* catalog, int* remote, CVelmoraSession** session) {
  if (!catalog || !catalog->isRemoteCatalog(remote)) return 0;
  return !*remote || catalog->getVelmoraSession(session);
}

int itemCatalog(CItem* item, CCatalog** catalog) {
  CInterfacePtr<CItemCollection> collection;
  return item->getParent(&collection) && collection->getCatalog(catalog);
}

}  // namespace

CUserContext::CUserContext() : CObjectHeap("UserContext") {}

CUserContext::~CUserContext() { CUserContext::reset(); }

int CUserContext::newObject(CVelmoraSession* session, int asChild, IUserContext* serverContext,
                            CUserContext** context) {
  auto* const made = new (std::nothrow) CUserContext;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(session, asChild, serverContext)) {
    made->Release();
    return 0;
  }
  *context = made;
  return 1;
}

int CUserContext::initialize(CVelmoraSession* session, int asChild, IUserContext* serverContext) {
  if (asChild) {
    session->AddChildRef();
  } else {
    session->AddRef();
  }
  m_lock.lock();
  m_childReference = asChild ? 1 : 0;
  m_session = session;
  m_serverContext = serverContext;
  m_loginName = CXString();
  m_lock.unlock();

  CInterfacePtr<IUserInfo> userInfo;
  if (!session->getIUserInfo(&userInfo)) return 0;
  CXString login;
  int administrator = 1;
  const int remote = userInfo && serverContext ? 1 : 0;
  if (remote) {
    int loggedIn = 0;
    if (comFailed(userInfo->getLoginName(&login)) || comFailed(userInfo->getLoggedIn(&loggedIn, &administrator)))
      return 0;
  }
  CXString serverLogin;
  if (serverContext && !comFailed(serverContext->getLoginName(&serverLogin))) login = serverLogin;
  if (login.isEmpty()) login = osuGetUserName();

  m_lock.lock();
  m_remote = remote;
  m_administrator = administrator ? 1 : 0;
  m_loginName = login;
  m_lock.unlock();
  return 1;
}

void CUserContext::reset() {
  m_lock.lock();
  CVelmoraSession* const session = m_session;
  const int child = m_childReference;
  m_session = nullptr;
  IUserContext* const server = m_serverContext.detach();
  m_lock.unlock();
  // Let go outside the lock: the session may go with its last reference.
  if (server) server->Release();
  if (!session) return;
  if (child) {
    session->ReleaseChild();
  } else {
    session->Release();
  }
}

int CUserContext::checkConsistency(CVelmoraSession** session, IUserContext** serverContext) {
  if (!m_lock.lock()) return 0;
  int ok = 1;
  if (session) {
    ok = m_session != nullptr;
    if (ok) {
      *session = m_session;
      m_session->AddRef();
    }
  }
  if (ok && serverContext) {
    ok = m_serverContext != nullptr;
    if (ok) {
      *serverContext = m_serverContext;
      m_serverContext->AddRef();
    }
  }
  m_lock.unlock();
  return ok ? 1 : uerNoError(kMissingMember);
}

int CUserContext::answerer(IUserContext** server) {
  if (!m_lock.lock()) return 0;
  const int ok = m_session != nullptr && (!m_remote || m_serverContext != nullptr);
  if (ok && m_remote) {
    m_serverContext->AddRef();
    *server = m_serverContext;
  }
  m_lock.unlock();
  return ok ? 1 : 0;
}

int CUserContext::usableServer(IUserContext** server) {
  if (!checkConsistency(nullptr, nullptr)) return 0;
  if (!answerer(server)) return uerNoError(kMissingMember);
  return 1;
}

int CUserContext::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr); }

int CUserContext::isAdmin(int* admin) {
  if (!m_lock.lock()) return 0;
  *admin = m_administrator;
  m_lock.unlock();
  return 1;
}

int CUserContext::isGuest(int* guest) {
  CInterfacePtr<IUserContext> server;
  if (!usableServer(&server)) return 0;
  *guest = 0;
  if (!server) return 1;
  unsigned flags = 0;
  if (comFailed(server->getUserFlags(&flags))) return 0;
  *guest = flags & kGuestFlag ? 1 : 0;
  return 1;
}

int CUserContext::getLoginName(CXString* name) {
  if (!m_lock.lock()) return 0;
  *name = m_loginName;
  m_lock.unlock();
  return 1;
}

int CUserContext::getUniqueUserID(CXString* id) {
  CInterfacePtr<IUserContext> server;
  return usableServer(&server) && scGetUserUID(server, id);
}

int CUserContext::getRoleUIDs(CStdSet<CXString>* uids) {
  CInterfacePtr<IUserContext> server;
  if (!usableServer(&server)) return 0;
  if (!server) return uids->clear();
  return !comFailed(server->getRoleUIDs(uids));
}

int CUserContext::hasRecordPreselection(CCatalog* catalog, int* has) {
  CInterfacePtr<IUserContext> server;
  if (!usableServer(&server)) return 0;
  *has = 0;
  CXString name;
  return !server || (catalogName(catalog, &name) && !comFailed(server->hasRecordPreselection(name, has)));
}

int CUserContext::hasCategoryPreselection(CCatalog* catalog, int* has) {
  CInterfacePtr<IUserContext> server;
  if (!usableServer(&server)) return 0;
  *has = 0;
  CXString name;
  return !server || (catalogName(catalog, &name) && !comFailed(server->hasCategoryPreselection(name, has)));
}

// A read-only catalog refuses what would change its content.
int CUserContext::readOnlyRefuses(int readOnly, const CXString& permission) {
  return readOnly && CAuthenticationManager::isModifyingCatalogPermission(permission);
}

int CUserContext::remoteItemGrants(IUserContext* server, const CXString& permission, CItem* item) {
  if (readOnlyRefuses(hasReadOnlyAccess(item), permission)) return 0;
  return serverGrants([&](int* granted) { return server->hasPermission(permission, item, granted); });
}

int CUserContext::hasPermission(const CXString& permission, CCategoryItem* category) {
  int disabled = 0;
  if (!category || !category->isDisabled(&disabled)) return 0;
  if (disabled && CAuthenticationManager::isModifyingCatalogPermission(permission)) return 0;
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  if (server && !remoteItemGrants(server, permission, category)) return 0;
  int id = 0;
  if (!category->getID(nullptr, &id)) return 0;
  return id != 0 || permission != deleteItemPermission();
}

int CUserContext::hasPermission(const CXString& permission, CItem* item) {
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  if (!server) return 1;
  if (auto* const category = dynamic_cast<CCategoryItem*>(item)) return hasPermission(permission, category);
  return item && remoteItemGrants(server, permission, item);
}

int CUserContext::hasPermission(const CXString& permission, CCatalog* catalog) {
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  if (!server) return 1;
  CXString name;
  if (!catalogName(catalog, &name) || readOnlyRefuses(hasReadOnlyAccess(catalog), permission)) return 0;
  return serverGrants([&](int* granted) { return server->hasPermission(permission, name, granted); });
}

int CUserContext::hasPermission(const CXString& permission, const CXString& table, CCatalog* catalog) {
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  if (!server) return 1;
  CXString name;
  if (!catalogName(catalog, &name) || readOnlyRefuses(hasReadOnlyAccess(catalog), permission)) return 0;
  return serverGrants([&](int* granted) { return server->hasPermission(permission, table, name, granted); });
}

int CUserContext::hasPermission(const CXString& permission, CItemCollection* collection) {
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  if (!server) return 1;
  CInterfacePtr<CCatalog> catalog;
  CXString table;
  if (!collection || !collection->getTableName(&table) || !collection->getCatalog(&catalog)) return 0;
  return hasPermission(permission, table, catalog);
}

int CUserContext::hasPermission(const CXString& permission, const CXString& catalog) {
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  return !server || serverGrants([&](int* granted) { return server->hasPermission(permission, catalog, granted); });
}

int CUserContext::hasPermission(const CXString& permission, const CXString& table, const CXString& catalog) {
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  return !server ||
         serverGrants([&](int* granted) { return server->hasPermission(permission, table, catalog, granted); });
}

int CUserContext::hasPermissionInRole(const CXString& catalog, const CXString& permission) {
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  return !server ||
         serverGrants([&](int* granted) { return server->hasPermissionInRole(permission, catalog, granted); });
}

int CUserContext::hasServerPermission(const CXString& permission) {
  CInterfacePtr<IUserContext> server;
  if (!answerer(&server)) return 0;
  return !server || serverGrants([&](int* granted) { return server->hasServerPermission(permission, granted); });
}

int CUserContext::getAllPermissions(CCatalog* catalog, CStdSet<CXString>* names) {
  CInterfacePtr<IUserContext> server;
  if (!usableServer(&server)) return 0;
  if (!server) return names->clear();
  CXString name;
  return catalogName(catalog, &name) && !comFailed(server->getAllPermissions(name, names));
}

int CUserContext::getAllServerPermissions(CStdSet<CXString>* names) {
  CInterfacePtr<IUserContext> server;
  if (!usableServer(&server)) return 0;
  if (!server) return names->clear();
  return !comFailed(server->getAllServerPermissions(names));
}

int CUserContext::getFieldType(const _GUID& field, unsigned* type) {
  CInterfacePtr<IUserContext> server;
  return checkConsistency(nullptr, &server) && !comFailed(server->getFieldType(field, type));
}

int CUserContext::getFieldValue(const _GUID& field, unsigned language, CXString* value) {
  CInterfacePtr<IUserContext> server;
  return checkConsistency(nullptr, &server) && !comFailed(server->getFieldValue(field, language, value));
}

int CUserContext::getFieldValue(const _GUID& field, int* value) {
  CInterfacePtr<IUserContext> server;
  return checkConsistency(nullptr, &server) && !comFailed(server->getFieldValue(field, value));
}

int CUserContext::getFieldValue(const _GUID& field, unsigned* value) {
  CInterfacePtr<IUserContext> server;
  return checkConsistency(nullptr, &server) && !comFailed(server->getFieldValue(field, value));
}

int CUserContext::getFieldValue(const _GUID& field, double* value) {
  CInterfacePtr<IUserContext> server;
  return checkConsistency(nullptr, &server) && !comFailed(server->getFieldValue(field, value));
}

int CUserContext::getFieldValue(const _GUID& field, unsigned char* value) {
  CInterfacePtr<IUserContext> server;
  return checkConsistency(nullptr, &server) && !comFailed(server->getFieldValue(field, value));
}

int CUserContext::getFieldName(const _GUID& field, unsigned language, CXString* name) {
  CInterfacePtr<IUserContext> server;
  return checkConsistency(nullptr, &server) && !comFailed(server->getFieldName(field, language, name));
}

int CUserContext::findFieldByName(const CXString& name, _GUID* field) {
  CInterfacePtr<IUserContext> server;
  return checkConsistency(nullptr, &server) && !comFailed(server->findFieldByName(name, field));
}

// A local user's sets are those of the session's preferences.
int CUserContext::localSetNames(unsigned kind, CStdSet<CXString>* names) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CPreferences> preferences;
  return checkConsistency(&session, nullptr) && session->getPreferences(&preferences) &&
         preferences->getSetNames(kind, 1, 1, names);
}

int CUserContext::getSetNames(const CXString& catalog, unsigned kind, CStdSet<CXString>* names) {
  CInterfacePtr<IUserContext> server;
  CInterfacePtr<CVelmoraSession> session;
  if (!checkConsistency(&session, nullptr) || !answerer(&server)) return 0;
  if (!server) return localSetNames(kind, names);
  return !comFailed(server->getSetNames(catalog, session, kind, 1, 1, names));
}

int CUserContext::getSetNames(CCatalog* catalog, unsigned kind, CStdSet<CXString>* names) {
  CXString name;
  return catalogName(catalog, &name) && getSetNames(name, kind, names);
}

int CUserContext::getSetNames(CMultiItemCollection* collection, unsigned kind, CStdSet<CXString>* names) {
  CInterfacePtr<IUserContext> server;
  if (!usableServer(&server)) return 0;
  if (!server) return localSetNames(kind, names);
  CStdSet<int> ids;
  if (!names->clear() || !collection || !collection->getCatalogIDs(&ids)) return 0;
  CStdSet<int>::CIterator walk;
  if (!ids.iterator(&walk)) return 0;
  int first = 1;
  for (int id = 0; walk.next(&id); first = 0) {
    CInterfacePtr<CItemCollection> part;
    CInterfacePtr<CCatalog> catalog;
    CStdSet<CXString> usable;
    if (!collection->getItemCollection(id, &part) || !part->getCatalog(&catalog) ||
        !getSetNames(catalog, kind, &usable)) {
      return 0;
    }
    if (!(first ? names->addAll(usable) : keepCommon(names, usable))) return 0;
  }
  return 1;
}

template <class Object>
int CUserContext::canAccessSetOf(Object object, unsigned kind, const CXString& setName) {
  int administrator = 0;
  if (isAdmin(&administrator) && administrator) return checkConsistency(nullptr, nullptr);
  CStdSet<CXString> names;
  return getSetNames(object, kind, &names) && names.contains(setName);
}

int CUserContext::canAccessSet(const CXString& catalog, unsigned kind, const CXString& setName) {
  return canAccessSetOf(catalog, kind, setName);
}

int CUserContext::canAccessSet(CCatalog* catalog, unsigned kind, const CXString& setName) {
  return canAccessSetOf(catalog, kind, setName);
}

int CUserContext::canAccessSet(CMultiItemCollection* collection, unsigned kind, const CXString& setName) {
  return canAccessSetOf(collection, kind, setName);
}

int CUserContext::hasReadOnlyAccess(CCatalog* catalog) {
  int readOnly = 0;
  return catalog && catalog->getCatalogInfo(&readOnly, nullptr, nullptr, nullptr, nullptr, nullptr) && readOnly;
}

int CUserContext::hasReadOnlyAccess(CItem* item) {
  CInterfacePtr<CCatalog> catalog;
  return item && itemCatalog(item, &catalog) && hasReadOnlyAccess(catalog);
}

int CUserContext::hasReadOnlyAccess(CItemCollection* collection) {
  CInterfacePtr<CCatalog> catalog;
  return collection && collection->getCatalog(&catalog) && hasReadOnlyAccess(catalog);
}

int CUserContext::hasServerPermission(CVelmoraSession* session, const CXString& permission,
                                      tHasPermissionErrorMode mode, const char* file, int line) {
  int remote = 0;
  if (!session || permission.isEmpty()) return uerNoError(kBadArgument);
  session->isRemoteSession(&remote);
  return askUserOf(
      session, remote, [&](CUserContext* user) { return user->hasServerPermission(permission); }, permission, mode,
      file, line);
}

int CUserContext::hasPermission(CCatalog* catalog, const CXString& permission, tHasPermissionErrorMode mode,
                                const char* file, int line) {
  int remote = 0;
  CInterfacePtr<CVelmoraSession> session;
  if (!catalog || permission.isEmpty()) return uerNoError(kBadArgument);
  if (!catalogSide(catalog, &remote, &session)) return 0;
  return askUserOf(
      session, remote, [&](CUserContext* user) { return user->hasPermission(permission, catalog); }, permission, mode,
      file, line);
}

int CUserContext::hasPermission(CCatalog* catalog, const CXString& permission, const CXString& table,
                                tHasPermissionErrorMode mode, const char* file, int line) {
  int remote = 0;
  CInterfacePtr<CVelmoraSession> session;
  if (!catalog || permission.isEmpty() || table.isEmpty()) return uerNoError(kBadArgument);
  if (!catalogSide(catalog, &remote, &session)) return 0;
  return askUserOf(
      session, remote, [&](CUserContext* user) { return user->hasPermission(permission, table, catalog); }, permission,
      mode, file, line);
}

int CUserContext::hasPermission(CItem* item, const CXString& permission, tHasPermissionErrorMode mode, const char* file,
                                int line) {
  int remote = 0;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CVelmoraSession> session;
  if (!item || permission.isEmpty()) return uerNoError(kBadArgument);
  if (!itemCatalog(item, &catalog) || !catalogSide(catalog, &remote, &session)) return 0;
  return askUserOf(
      session, remote, [&](CUserContext* user) { return user->hasPermission(permission, item); }, permission, mode,
      file, line);
}

int CUserContext::hasPermission(CItemCollection* collection, const CXString& permission, tHasPermissionErrorMode mode,
                                const char* file, int line) {
  int remote = 0;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CVelmoraSession> session;
  if (!collection || permission.isEmpty()) return uerNoError(kBadArgument);
  if (!collection->getCatalog(&catalog) || !catalogSide(catalog, &remote, &session)) return 0;
  return askUserOf(
      session, remote, [&](CUserContext* user) { return user->hasPermission(permission, collection); }, permission,
      mode, file, line);
}

int CUserContext::canAccessSet(CCatalog* catalog, unsigned kind, const CXString& setName, tHasPermissionErrorMode mode,
                               const char* file, int line) {
  int remote = 0;
  CInterfacePtr<CVelmoraSession> session;
  // The one static test that stays silent about a bad argument in mode 0.
  if (!catalog || setName.isEmpty()) return mode == kHasPermissionRecord ? uerNoError(kBadArgument) : 0;
  if (!catalogSide(catalog, &remote, &session)) return 0;
  return askUserOf(
      session, remote, [&](CUserContext* user) { return user->canAccessSet(catalog, kind, setName); }, setName, mode,
      file, line);
}

int CUserContext::canAccessSet(CMultiItemCollection* collection, unsigned kind, const CXString& setName,
                               tHasPermissionErrorMode mode, const char* file, int line) {
  int remote = 0;
  CInterfacePtr<CVelmoraSession> session;
  if (!collection || setName.isEmpty()) return uerNoError(kBadArgument);
  if (!collection->getVelmoraSession(&session) || !session->isRemoteSession(&remote)) return 0;
  return askUserOf(
      session, remote, [&](CUserContext* user) { return user->canAccessSet(collection, kind, setName); }, setName, mode,
      file, line);
}
