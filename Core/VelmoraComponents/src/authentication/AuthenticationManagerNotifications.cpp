// The notifications of the user administration sink to its listener
// targets, the options-store upkeep that handlers' changes ask for, the
// relay of the authenticator's events, and the set-name lists that several
// handlers share (AuthenticationManagerServer.h).

#include <vector>

#include "CCatalog.h"
#include "IAuthenticator.h"
#include "IOptionsMgrServer.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "serverroot/DBManagerServer.h"

ORVAN_IMPLEMENT_IUNKNOWN(CAuthenticationManagerServer, IUserManagementListener)

#define AUTH_SERVER_RELAY(name, parameters, call)                                  \
  tResultCode CAuthenticationManagerServer::XIUserManagementListener::name parameters { \
    ORVAN_METHOD_PROLOGUE(CAuthenticationManagerServer, IUserManagementListener);    \
    return comResultOf(pThis->call);                                                 \
  }

AUTH_SERVER_RELAY(fieldAdded, (long long, const _GUID& field), notifyField(kauthFieldAdded, field))
AUTH_SERVER_RELAY(fieldUpdated, (long long, const _GUID& field), notifyField(kauthFieldUpdated, field))
AUTH_SERVER_RELAY(fieldDeleted, (long long, const _GUID& field), notifyField(kauthFieldDeleted, field))
AUTH_SERVER_RELAY(userAdded, (long long, const CXString& user), notifyUserAdded(user))
AUTH_SERVER_RELAY(userUpdated, (long long, const CXString& user), notifyUserUpdated(user))
AUTH_SERVER_RELAY(userDeleted, (long long, const CXString& user), notifyUserDeleted(user, 0))
AUTH_SERVER_RELAY(roleAdded, (long long, const CXString& role), notifyRoleAdded(role, 0))
AUTH_SERVER_RELAY(roleUpdated, (long long, const CXString& role), notifyRoleUpdated(role))
AUTH_SERVER_RELAY(roleDeleted, (long long, const CXString& role), notifyRoleDeleted(role, 0))
AUTH_SERVER_RELAY(roleRenamed, (long long, const CXString& oldName, const CXString& newName),
                  notifyRoleRenamed(oldName, newName, 0))
AUTH_SERVER_RELAY(departmentStructureChanged, (long long), notifyDepartmentStructureChanged())

#undef AUTH_SERVER_RELAY

int serverOptions(IOptionsMgrServer** options) {
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  CInterfacePtr<IOptionsMgr> store;
  return root && root->getOptionsMgr(&store) && interfaceOf(static_cast<IOptionsMgr*>(store), IID_IOptionsMgrServer, options);
}

namespace {

// The upkeep never changes a notification's result: its errors are dropped.
template <class Work>
void upkeepOptions(Work work) {
  CuerSilentScope silent;
  CInterfacePtr<IOptionsMgrServer> options;
  if (serverOptions(&options)) work(static_cast<IOptionsMgrServer*>(options));
  uerResetError();
}

// The item `key` of `from` put into `to` as it stands, whatever its type.
int copyItem(IPack* from, u32 key, IPack* to) {
  unsigned type = 0, size = 0;
  if (!succeeded(from->getItemInfo(key, &type, &size))) return 0;
  std::vector<unsigned char> bytes(size);
  return succeeded(from->getItemPtr(key, &type, bytes.data(), &size)) &&
         succeeded(to->putItemPtr(key, type, bytes.data(), size));
}

}  // namespace

int CAuthenticationManagerServer::notify(unsigned code, const CXString* user, const CXString* role,
                                         const CXString* newRole) {
  CInterfacePtr<IPack> pack;
  if (!succeeded(createRecPackInstance(&pack)) || (user && !succeeded(pack->putString(kauthUserNameKey, *user))) ||
      (role && !succeeded(pack->putString(kauthRoleNameKey, *role))) ||
      (newRole && !succeeded(pack->putString(kauthNewRoleNameKey, *newRole)))) {
    return 0;
  }
  sendToAllTargets(code, pack);
  return 1;
}

int CAuthenticationManagerServer::notifyRole(unsigned code, const CXString& role, const CXString* newRole) {
  CInterfacePtr<CAuthenticator> authenticator;
  return checkConsistency(nullptr, nullptr, nullptr, &authenticator, nullptr) &&
         notify(code, nullptr, &role, newRole);
}

int CAuthenticationManagerServer::notifyUserAdded(const CXString& user) {
  return notify(kauthUserAdded, &user, nullptr, nullptr);
}

int CAuthenticationManagerServer::notifyUserUpdated(const CXString& user) {
  return notify(kauthUserUpdated, &user, nullptr, nullptr);
}

int CAuthenticationManagerServer::notifyUserDeleted(const CXString& user, int removeUserOptions) {
  const int sent = notify(kauthUserDeleted, &user, nullptr, nullptr);
  if (removeUserOptions) upkeepOptions([&](IOptionsMgrServer* options) { options->deleteUser(user); });
  return sent;
}

void CAuthenticationManagerServer::duplicateUserOptions(const CXString& sourceLogin, const CXString& copyLogin) {
  CXString source, copy;
  CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, sourceLogin, &source);
  CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, copyLogin, &copy);
  upkeepOptions([&](IOptionsMgrServer* options) { options->duplicateUser(source, copy); });
}

int CAuthenticationManagerServer::notifyRoleAdded(const CXString& role, int createDirectory) {
  const int sent = notifyRole(kauthRoleAdded, role, nullptr);
  if (createDirectory) {
    upkeepOptions([&](IOptionsMgrServer* options) {
      CXString uniqueID;
      CAuthenticator::createUniqueRoleID(role, &uniqueID);
      options->createRoleDirectory(uniqueID);
    });
  }
  return sent;
}

int CAuthenticationManagerServer::notifyRoleUpdated(const CXString& role) {
  return notifyRole(kauthRoleUpdated, role, nullptr);
}

int CAuthenticationManagerServer::notifyRoleDeleted(const CXString& role, int removeDirectory) {
  const int sent = notifyRole(kauthRoleDeleted, role, nullptr);
  if (removeDirectory) {
    upkeepOptions([&](IOptionsMgrServer* options) {
      CXString uniqueID;
      CAuthenticator::createUniqueRoleID(role, &uniqueID);
      options->deleteRoleDirectory(uniqueID);
    });
  }
  return sent;
}

int CAuthenticationManagerServer::notifyRoleRenamed(const CXString& oldName, const CXString& newName,
                                                    int renameDirectory) {
  const int sent = notifyRole(kauthRoleRenamed, oldName, &newName);
  if (renameDirectory) {
    upkeepOptions([&](IOptionsMgrServer* options) {
      CXString oldID, newID;
      if (CAuthenticator::createUniqueRoleID(oldName, &oldID) && CAuthenticator::createUniqueRoleID(newName, &newID)) {
        options->renameRoleDirectory(oldID, newID);
      }
    });
  }
  return sent;
}

int CAuthenticationManagerServer::notifyDepartmentStructureChanged() {
  return notify(kauthDepartmentStructureChanged, nullptr, nullptr, nullptr);
}

int CAuthenticationManagerServer::notifyField(unsigned code, const _GUID& field) {
  CInterfacePtr<IPack> pack;
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->putGUID(kauthFieldGUIDKey, field))) return 0;
  sendToAllTargets(code, pack);
  return 1;
}

// ---- Set names

int getSetsNames(const CXString& optionPath, IOptionsMgr* options, int withQueries, IPack** names) {
  *names = nullptr;
  CInterfacePtr<IPack> list;
  CInterfacePtr<IPack> sets;
  if (!options || !succeeded(createListPackInstance(&list))) return uerNoError(kgdbErrInvalidArgument);
  const int loaded = [&] {
    CuerSilentScope silent;
    const int found = succeeded(options->loadOptionsPack(optionPath, &sets)) && sets;
    uerResetError();
    return found;
  }();
  unsigned count = 0;
  if (loaded && !succeeded(sets->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> set;
    CXString name;
    if (!succeeded(sets->getIndPack(index, &set)) || !succeeded(set->getString(kauthSetNameKey, &name))) return 0;
    if (!withQueries) {
      if (!succeeded(list->appendString(name))) return 0;
      continue;
    }
    CInterfacePtr<IPack> entry;
    if (!succeeded(createRecPackInstance(&entry)) || !succeeded(entry->putString(kauthSetNameKey, name)) ||
        !copyItem(set, kauthSetQueryKey, entry) || !succeeded(list->appendPack(entry))) {
      return 0;
    }
  }
  *names = list.detach();
  return 1;
}

int copySetToListPack(const CStdSet<CXString>& names, IPack** list) {
  *list = nullptr;
  CInterfacePtr<IPack> made;
  CStdSet<CXString>::CIterator it;
  if (!succeeded(createListPackInstance(&made)) || !names.iterator(&it)) return 0;
  for (CXString name; it.next(&name);) {
    if (!succeeded(made->appendString(name))) return 0;
  }
  *list = made.detach();
  return 1;
}
