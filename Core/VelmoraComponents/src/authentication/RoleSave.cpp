// The writing half of role administration (AuthenticationManagerServer.h):
// a role pack saved into the role ('Asro'), with its department marker and
// its users. A pack carries the whole role, so what it leaves out is
// taken away, within what the caller may change.
//
// The writes run without the caller's session context, so that the users
// catalog's own item permissions do not apply to them: the caller's rights
// are tested here against its user context, taken before. A save is no
// transaction; what it wrote before a failing step stays, and the next
// save compares with what is then stored.
//
// Saves of roles run one at a time in the process: a save compares the
// pack with the role as stored, so two at once would each write against a
// role the other is changing, and trip over each other's locked and
// deleted categories.

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/RolePropertyKinds.h"
#include "authentication/UserAdministrationScope.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "options/RoleProperties.h"

namespace {

constexpr char kDepartmentMarker[] = "$AssignedDepartment";

// The kinds in the order they are saved; the per-catalog part of a kind
// follows its role-wide part.
struct tSaveStep {
  u32 key;
  bool perCatalog;
};
constexpr tSaveStep kSaveSteps[] = {
    {"SPrm"_4cc, false}, {"Cols"_4cc, false}, {"Schd"_4cc, false}, {"Repo"_4cc, false}, {"CaTp"_4cc, false},
    {"BacJ"_4cc, false}, {"Perm"_4cc, true},  {"AHST"_4cc, true},  {"RCVW"_4cc, true},  {"CTVW"_4cc, true},
    {"AASt"_4cc, true},  {"RQry"_4cc, true},  {"CQry"_4cc, true},  {"MDTL"_4cc, true},  {"PrtS"_4cc, true},
    {"PeTL"_4cc, true},  {"RecF"_4cc, true},
};

CCthRecursiveLock& roleWrites() {
  static CCthRecursiveLock lock;
  return lock;
}

// The user context of the thread's session; 0 without one.
int sessionUserContext(IUserContext** editor) {
  CInterfacePtr<ISessionContext> session;
  return scGetCurrentSessionContext(&session) && session && succeeded(session->getUserContext(editor)) && *editor;
}

// The login names of a list pack, in order, each once.
int loginNamesOf(IPack* list, CStdVector<CXString>* names) {
  unsigned count = 0;
  CStdSet<CXString> seen;
  if (comFailed(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CXString name;
    if (comFailed(list->getIndString(index, &name))) return 0;
    if (seen.contains(name)) continue;
    if (!seen.add(name) || !names->add(name)) return 0;
  }
  return 1;
}

// The pack's department; -1 for none.
int departmentOf(IPack* rolePack, int* department) {
  int has = 0;
  *department = -1;
  return succeeded(rolePack->hasKey(kauthDepartmentKey, &has)) &&
         (!has || succeeded(rolePack->getLong(kauthDepartmentKey, department)));
}

}  // namespace

int CAuthenticationManagerServer::saveRole(IPack* request) {
  CXString name;
  CInterfacePtr<IPack> rolePack;
  CStdSet<CXString> changedUsers;
  if (!request || comFailed(request->getString(kauthRoleNameKey, &name)) ||
      comFailed(request->getPack(kauthRolePackKey, &rolePack)) || !saveRole(name, rolePack, &changedUsers)) {
    return 0;
  }
  CStdSet<CXString>::CIterator users;
  CXString user;
  if (!changedUsers.iterator(&users)) return 0;
  while (users.next(&user)) {
    if (!notifyUserUpdated(user)) return 0;
  }
  return 1;
}

int CAuthenticationManagerServer::saveRole(const CXString& name, IPack* rolePack, CStdSet<CXString>* changedUsers) {
  int isUserAdministrator = 0;
  tDepartmentMap readWrite, readOnly;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<IUserContext> editor;
  if (!rolePack || !checkConsistency(&isUserAdministrator, &readWrite, &readOnly, &authenticator, &catalog) ||
      !sessionUserContext(&editor)) {
    return 0;
  }
  {
    const CCthLockGuard<CCthRecursiveLock> serialised(roleWrites());
    if (!serialised.locked()) return uerNoError(kgdbErrLockFailed);
    const CWithoutSessionContext asServer;
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    CInterfacePtr<CCategoryItem> role;
    int found = 0;
    int current = -1;
    int wanted = -1;
    int has = 0;
    int roleID = 0;
    if (!catalog->getAllCategoriesItemCollection(&categories) ||
        !getRoleCategoryItem(authenticator, categories, name, &found, &role)) {
      return 0;
    }
    if (!found) return uerNoError(kuaErrNoSuchRole);
    if (!getRoleDepartmentID(categories, role, &current) || comFailed(rolePack->hasKey(kauthDepartmentKey, &has)) ||
        !departmentOf(rolePack, &wanted)) {
      return 0;
    }
    if (!isUserAdministrator && (!readWrite.contains(current) || !has || !readWrite.contains(wanted))) {
      return uerNoError(kuaErrNoSuchRole);
    }
    CRoleProperties sent(authenticator, catalog), stored(authenticator, catalog);
    if (!role->getID(nullptr, &roleID) || !sent.initialize(rolePack, 0) ||
        !readStoredRole(&stored, catalog, roleID, name)) {
      return 0;
    }
    for (const tSaveStep& step : kSaveSteps) {
      const tRolePropertyKind* const kind = rolePropertyKindOf(step.key);
      const CXString kindName(kind->name);
      const CNamedStringIDList& newList = sent.*kind->list;
      const CNamedStringIDList& oldList = stored.*kind->list;
      if (!saveRoleProperties_noPermissionCheck(editor, name, kindName, newList, oldList) ||
          (step.perCatalog &&
           !saveRoleCatalogProperties_noPermissionCheck(editor, name, kindName, newList, oldList))) {
        return 0;
      }
    }
    if (!saveRoleQueries_noPermissionCheck(editor, name, sent.m_preselectionQueries, stored.m_preselectionQueries) ||
        !saveRoleCatalogs_noPermissionCheck(editor, name, sent.m_catalogs, stored.m_catalogs) ||
        !saveRoleDepartment_noPermissionCheck(name, rolePack) ||
        !saveRoleUsers_noPermissionCheck(isUserAdministrator, &readWrite, &readOnly, name, rolePack, changedUsers)) {
      return 0;
    }
  }
  return notifyRoleUpdated(name);
}

int CAuthenticationManagerServer::saveRoleDepartment_noPermissionCheck(const CXString& name, IPack* rolePack) {
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> role, child;
  int department = -1;
  if (!rolePack || !findRoleForSave(name, &authenticator, &categories, &role) || !departmentOf(rolePack, &department) ||
      !role->getFirstChildCategoryItem(&child)) {
    return 0;
  }
  const CXString marker(kDepartmentMarker);
  while (child) {
    CXString childName;
    CInterfacePtr<CCategoryItem> next;
    if (!child->getStringValue(g_fidCategoryName, &childName) || !child->getNextSiblingCategoryItem(&next) ||
        (childName.startsWith(marker, kStringCompareExact) && !child->deleteItem())) {
      return 0;
    }
    child = next;
  }
  CInterfacePtr<CCategoryItem> made;
  return department == -1 || categories->createCategoryItem(role, CXString(), marker + CXString(department), &made);
}

int CAuthenticationManagerServer::saveRoleUsers_noPermissionCheck(int isUserAdministrator, tDepartmentMap* readWrite,
                                                                  tDepartmentMap* readOnly, const CXString& name,
                                                                  IPack* rolePack, CStdSet<CXString>* changedUsers) {
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> role;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<IPack> wantedList, currentList;
  CStdVector<CXString> wanted, current;
  int roleID = 0;
  int has = 0;
  if (!rolePack || !findRoleForSave(name, &authenticator, &categories, &role) ||
      !checkConsistency(nullptr, nullptr, nullptr, nullptr, &catalog) || !role->getID(nullptr, &roleID) ||
      comFailed(rolePack->hasKey(kauthRoleUserNamesKey, &has)) ||
      (has && (comFailed(rolePack->getPack(kauthRoleUserNamesKey, &wantedList)) ||
               !loginNamesOf(wantedList, &wanted))) ||
      !getRoleUserNames(isUserAdministrator, readWrite, readOnly, catalog, role, &currentList) ||
      !loginNamesOf(currentList, &current)) {
    return 0;
  }
  // Gives the role to (`add`) or takes it from the users of `names` that
  // the other list lacks and the scope finds.
  auto change = [&](const CStdVector<CXString>& names, const CStdVector<CXString>& others, bool add) {
    for (u32 at = 0; at < names.size(); ++at) {
      CXString login;
      int found = 0;
      CInterfacePtr<CRecordItem> record;
      CInterfacePtr<CCategoriesFieldValue> assigned;
      if (!names.get(at, &login)) return 0;
      if (others.contains(login)) continue;
      if (!getUserRecordItem(catalog, isUserAdministrator, kQueryVisibleUsers, readWrite, readOnly, login, &found,
                             &record)) {
        return 0;
      }
      if (!found) continue;
      if (!record->getCategoriesValue(&assigned) || !(add ? assigned->addID(roleID) : assigned->removeID(roleID)) ||
          !record->setCategoriesValue(assigned) || !record->save() || (changedUsers && !changedUsers->add(login))) {
        return 0;
      }
    }
    return 1;
  };
  return change(wanted, current, true) && change(current, wanted, false);
}
