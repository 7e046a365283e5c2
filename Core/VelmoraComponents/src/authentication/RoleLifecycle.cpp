// Creating, duplicating, renaming and deleting roles ('Acro', 'AdRo',
// 'Arro', 'Adro'; AuthenticationManagerServer.h). A role is a direct child
// of "$Roles" in the users catalog; its department marker and the users it
// is assigned to hang on its category ID, so a rename keeps both. The
// role's folder in the options store follows it through the notifications.
//
// The test for a name in use and the write that takes the name run under
// one lock of the process: roles are found by name, so a second role of
// one name could never be reached again.
//
// The catalog is written without the caller's session context, so that
// the users catalog's own item permissions do not apply: the caller's
// rights are tested here against the scope that the gate computed.

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/UserAdministrationScope.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

// The most UTF-16 units of a name that the category tree keeps whole; a
// longer role name would be cut there, and no look-up would find the role.
constexpr u32 kMaxRoleNameUnits = 255;

typedef CCthLockGuard<CCthRecursiveLock> tRoleNamesGuard;

CCthRecursiveLock& roleNames() {
  static CCthRecursiveLock lock;
  return lock;
}

// Error 112 for a name that no role category can hold.
int checkRoleName(const CXString& name) {
  return (!name.isEmpty() && name.length() <= kMaxRoleNameUnits) || uerNoError(kuaErrNoSuchRole);
}

// The role `name`; error 112 when there is none.
int existingRole(const tAdministrationScope& scope, const CXString& name, CCategoryItem** role) {
  int found = 0;
  return CAuthenticationManagerServer::getRoleCategoryItem(scope.authenticator, scope.categories, name, &found, role) &&
         (found || uerNoError(kuaErrNoSuchRole));
}

// Error 110 when a role of `name` exists.
int checkNameIsFree(const tAdministrationScope& scope, const CXString& name) {
  int found = 0;
  return CAuthenticationManagerServer::getRoleCategoryItem(scope.authenticator, scope.categories, name, &found,
                                                           nullptr) &&
         (!found || uerNoError(kuaErrRoleNameInUse));
}

// The role's department, when the caller may change the role (with
// `readingWillDo`, also when it may only read it); error 112 otherwise.
int departmentInScope(const tAdministrationScope& scope, CCategoryItem* role, bool readingWillDo, int* department) {
  if (!CAuthenticationManagerServer::getRoleDepartmentID(scope.categories, role, department)) return 0;
  return isInScope(scope.isUserAdministrator, &scope.readWrite, readingWillDo ? &scope.readOnly : nullptr,
                   *department) ||
         uerNoError(kuaErrNoSuchRole);
}

// A new role category `name` below "$Roles"; the collection saves it.
int newRoleCategory(const tAdministrationScope& scope, const CXString& name, CCategoryItem** role) {
  CInterfacePtr<CCategoryItem> roles;
  return CAuthenticationManagerServer::getRolesCategoryItem(scope.categories, &roles) &&
         scope.categories->createCategoryItem(roles, CXString(), name, role);
}

// A role pack that gives a role the department `department` and nothing
// else; null when it cannot be made.
CInterfacePtr<IPack> departmentPack(int department) {
  CInterfacePtr<IPack> pack;
  if (comFailed(createRecPackInstance(&pack)) || comFailed(pack->putLong(kauthDepartmentKey, department))) return {};
  return pack;
}

// Reads the request's role name and, with `newName`, the new name, which
// must be one a role can have.
int readNames(IPack* request, CXString* name, CXString* newName) {
  return request && succeeded(request->getString(kauthRoleNameKey, name)) &&
         (!newName || (succeeded(request->getString(kauthNewRoleNameKey, newName)) && checkRoleName(*newName)));
}

}  // namespace

int CAuthenticationManagerServer::createRole(IPack* request, IPack** reply) {
  *reply = nullptr;
  tAdministrationScope scope;
  CXString name;
  if (!checkConsistency(&scope) || !readNames(request, &name, nullptr) || !checkRoleName(name)) return 0;
  {
    const tRoleNamesGuard serialised(roleNames());
    if (!serialised.locked()) return uerNoError(kgdbErrLockFailed);
    const CWithoutSessionContext asServer;
    CInterfacePtr<CCategoryItem> role;
    int department = -1;
    if (!checkNameIsFree(scope, name)) return 0;
    // Its lowest read-write department, so that the caller may change the
    // role it made.
    if (!scope.isUserAdministrator && !lowestDepartmentID(scope.readWrite, &department)) {
      return uerNoError(kuaErrNoSuchRole);
    }
    if (!newRoleCategory(scope, name, &role) ||
        (department != -1 && !saveRoleDepartment_noPermissionCheck(name, departmentPack(department))) ||
        !getRolePack(scope.authenticator, scope.isUserAdministrator, &scope.readWrite, &scope.readOnly, scope.catalog,
                     role, reply)) {
      return 0;
    }
  }
  return notifyRoleAdded(name, 1);
}

int CAuthenticationManagerServer::duplicateRole(IPack* request, IPack** reply) {
  *reply = nullptr;
  tAdministrationScope scope;
  CXString source, copy;
  if (!checkConsistency(&scope) || !readNames(request, &source, &copy)) return 0;
  CInterfacePtr<IPack> rolePack;
  const tRoleNamesGuard serialised(roleNames());
  if (!serialised.locked()) return uerNoError(kgdbErrLockFailed);
  int placed = 0;
  {
    const CWithoutSessionContext asServer;
    CInterfacePtr<CCategoryItem> sourceRole, copyRole;
    int department = -1;
    if (!existingRole(scope, source, &sourceRole) || !departmentInScope(scope, sourceRole, true, &department) ||
        !checkNameIsFree(scope, copy) ||
        !getRolePack(scope.authenticator, scope.isUserAdministrator, &scope.readWrite, &scope.readOnly, scope.catalog,
                     sourceRole, &rolePack) ||
        comFailed(rolePack->putString(kauthRolePackNameKey, copy))) {
      return 0;
    }
    // The copy has the source's department, which the caller must be able
    // to change.
    if (!isInScope(scope.isUserAdministrator, &scope.readWrite, nullptr, department)) {
      return uerNoError(kuaErrNoSuchRole);
    }
    if (!newRoleCategory(scope, copy, &copyRole)) return 0;
    placed = saveRoleDepartment_noPermissionCheck(copy, rolePack);
  }
  // The entries are written with the caller's rights: the copy gets only
  // what the caller may grant, though the reply lists all of the source's.
  CStdSet<CXString> changedUsers;
  if (!placed || !saveRole(copy, rolePack, &changedUsers)) {
    // A copy that is not what was asked for goes again; the save's error
    // is the request's.
    silently([&] {
      const CWithoutSessionContext asServer;
      CInterfacePtr<CCategoryItem> copyRole;
      return existingRole(scope, copy, &copyRole) && copyRole->deleteItem();
    });
    return 0;
  }
  if (!notifyRoleAdded(copy, 1)) return 0;
  CStdSet<CXString>::CIterator users;
  if (!changedUsers.iterator(&users)) return 0;
  for (CXString user; users.next(&user);) {
    if (!notifyUserUpdated(user)) return 0;
  }
  *reply = rolePack.detach();
  return 1;
}

int CAuthenticationManagerServer::renameRole(IPack* request) {
  tAdministrationScope scope;
  CXString name, newName;
  if (!checkConsistency(&scope) || !readNames(request, &name, &newName)) return 0;
  {
    const tRoleNamesGuard serialised(roleNames());
    if (!serialised.locked()) return uerNoError(kgdbErrLockFailed);
    const CWithoutSessionContext asServer;
    CInterfacePtr<CCategoryItem> role;
    int department = -1;
    // Its own name is in use too: a rename to it would change nothing.
    if (!existingRole(scope, name, &role) || !departmentInScope(scope, role, false, &department) ||
        !checkNameIsFree(scope, newName) || !role->setStringValue(g_fidCategoryName, newName) || !role->save()) {
      return 0;
    }
  }
  return notifyRoleRenamed(name, newName, 1);
}

int CAuthenticationManagerServer::deleteRole(IPack* request) {
  tAdministrationScope scope;
  CXString name;
  if (!checkConsistency(&scope) || !readNames(request, &name, nullptr)) return 0;
  {
    const CWithoutSessionContext asServer;
    CInterfacePtr<CCategoryItem> role;
    int department = -1;
    if (!existingRole(scope, name, &role) || !departmentInScope(scope, role, false, &department) ||
        !role->deleteItem()) {
      return 0;
    }
  }
  return notifyRoleDeleted(name, 1);
}
