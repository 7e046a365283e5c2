// The reading half of role administration (AuthenticationManagerServer.h):
// the roles a caller may see ('Aros'), one role as a role pack ('Agrp'),
// and the role's users that the caller may see. A department administrator
// sees the roles of its read-write and read-only departments only; a role
// without department belongs to the user administrators.
//
// The users catalog is read as the server: the caller's rights are those
// the gate computed, not the catalog's own item permissions.

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/UserAdministrationScope.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

// Both request methods, getRoleNames and getRole, start with checkConsistency, which supplies the
// caller's administrator flag, department maps and users catalog. They then read the catalog under
// CWithoutSessionContext and apply isInScope to a role's department before giving out anything
// about it. getRole hands a role that passes to getRolePack, which assembles the pack and calls
// getRoleUserNames for the users. These two inner methods receive the caller's rights as arguments
// and do not test the role's own department, so that test has to come first.
constexpr char kCatalogsCategory[] = "$Catalogs";

}  // namespace

int CAuthenticationManagerServer::getRoleUserNames(int isUserAdministrator, tDepartmentMap* readWrite,
                                                   tDepartmentMap* readOnly, CCatalog* usersCatalog,
                                                   CCategoryItem* role, IPack** names) {
  *names = nullptr;
  if (!role) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IQuery> query;
  CStdSet<int> roleIDs;
  int roleID = 0;
  // roleID must be read before it goes into the set. The role condition comes first, and the
  // department condition below is joined to it.
  if (!role->getID(nullptr, &roleID) || !roleIDs.add(roleID) || comFailed(createQueryInstance(&query)) ||
      comFailed(query->setTable(CXString(kUsersTable))) ||
      !appendUsersCategoryCondition(query, kQueryOr, roleIDs, 0)) {
    return 0;
  }
  // Joined with AND, this narrows the role's users to the caller's departments. With department 3
  // in readWrite and 5 in readOnly, the set is {3, 5}, and both maps count alike because this is
  // only reading.
  if (!isUserAdministrator) {
    CStdSet<int> departments;
    if (!addDepartmentIDs(readWrite, &departments) || !addDepartmentIDs(readOnly, &departments) ||
        !appendUsersCategoryCondition(query, kQueryAnd, departments, kDepartmentSearchOptions)) {
      return 0;
    }
  }
  return getUserNames(usersCatalog, query, names);
}

int CAuthenticationManagerServer::getRolePack(CAuthenticator* authenticator, int isUserAdministrator,
                                              tDepartmentMap* readWrite, tDepartmentMap* readOnly,
                                              CCatalog* usersCatalog, CCategoryItem* role, IPack** rolePack) {
  *rolePack = nullptr;
  // A null authenticator is not caught here but by addRolePermissionsAndConversionsToPack, which
  // rejects it.
  if (!usersCatalog || !role) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<IPack> pack, catalogs, users;
  CStdSet<CXString> catalogNames;
  CXString name;
  // -1 means no department; the pack then has no kauthDepartmentKey entry at all.
  int department = -1;
  // The steps run left to right and stop at the first failure, so each may use what an earlier one
  // filled. The pack stays local until it is complete, and a failure leaves *rolePack null.
  if (!usersCatalog->getAllCategoriesItemCollection(&categories) || comFailed(createRecPackInstance(&pack)) ||
      !role->getStringValue(g_fidCategoryName, &name) || comFailed(pack->putString(kauthRolePackNameKey, name)) ||
      !getAllUsedEntitiesOfCategory(categories, role, CXString(kCatalogsCategory), &catalogNames) ||
      !copySetToListPack(catalogNames, &catalogs) || comFailed(pack->putPack(kauthRoleCatalogsKey, catalogs)) ||
      !addRolePermissionsAndConversionsToPack(authenticator, usersCatalog, role, pack) ||
      !getRoleUserNames(isUserAdministrator, readWrite, readOnly, usersCatalog, role, &users) ||
      comFailed(pack->putPack(kauthRoleUserNamesKey, users)) ||
      !getRoleDepartmentID(categories, role, &department) ||
      (department != -1 && comFailed(pack->putLong(kauthDepartmentKey, department)))) {
    return 0;
  }
  *rolePack = pack.detach();
  return 1;
}

int CAuthenticationManagerServer::getRoleNames(IPack** reply) {
  *reply = nullptr;
  int isUserAdministrator = 0;
  tDepartmentMap readWrite, readOnly;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(&isUserAdministrator, &readWrite, &readOnly, nullptr, &catalog)) return 0;
  // Stands after checkConsistency so that the caller's rights are worked out first. As a local
  // object it lasts until the method returns and so covers the reads below.
  const CWithoutSessionContext asServer;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> roles, role;
  CInterfacePtr<IPack> names;
  int rolesID = 0;
  if (!catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID) ||
      !categories->getCategoryItemByID(rolesID, &roles) || !roles->getFirstChildCategoryItem(&role) ||
      comFailed(createListPackInstance(&names))) {
    return 0;
  }
  // With no role below the category the loop does not run, and the reply is an empty list.
  while (role) {
    int department = -1;
    CXString name;
    CInterfacePtr<CCategoryItem> next;
    if (!getRoleDepartmentID(categories, role, &department)) return 0;
    // A role out of scope is skipped without an error, whereas a name that cannot be read or
    // appended fails the whole reply.
    if (isInScope(isUserAdministrator, &readWrite, &readOnly, department) &&
        (!role->getStringValue(g_fidCategoryName, &name) || comFailed(names->appendString(name)))) {
      return 0;
    }
    // The sibling is asked of the current role, so it goes into its own pointer before role is
    // replaced.
    if (!role->getNextSiblingCategoryItem(&next)) return 0;
    role = next;
  }
  *reply = names.detach();
  return 1;
}

int CAuthenticationManagerServer::getRole(IPack* request, IPack** reply) {
  *reply = nullptr;
  int isUserAdministrator = 0;
  tDepartmentMap readWrite, readOnly;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CCatalog> catalog;
  CXString name;
  if (!checkConsistency(&isUserAdministrator, &readWrite, &readOnly, &authenticator, &catalog)) return 0;
  if (!request || comFailed(request->getString(kauthRoleNameKey, &name))) return 0;
  const CWithoutSessionContext asServer;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> role;
  int found = 0;
  int department = -1;
  if (!catalog->getAllCategoriesItemCollection(&categories) ||
      !getRoleCategoryItem(authenticator, categories, name, &found, &role)) {
    return 0;
  }
  // A lookup that fails has already returned above; here it worked and no role has that name.
  if (!found) return uerNoError(kuaErrNoSuchRole);
  if (!getRoleDepartmentID(categories, role, &department)) return 0;
  // Gives the same error as a missing name, so the caller cannot tell that a role exists in a
  // department it does not administer.
  if (!isInScope(isUserAdministrator, &readWrite, &readOnly, department)) return uerNoError(kuaErrNoSuchRole);
  return getRolePack(authenticator, isUserAdministrator, &readWrite, &readOnly, catalog, role, reply);
}
