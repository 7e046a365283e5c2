// The permission gate of the user administration sink and the rights of
// department administrators (AuthenticationManagerServer.h). Departments
// are the categories below "$Configuration:$Departments" of the users
// catalog; a department permission names one by its category ID, and its
// right reaches every department below it, also those made after the role
// was saved, since the sub-tree is read at every request.

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "ISessionContext.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

constexpr char kUserAdminPermission[] = "$UserAdmin";
constexpr char kDepartmentRWPrefix[] = "$UserAdminDepartmentRW";
constexpr char kDepartmentROPrefix[] = "$UserAdminDepartmentRO";
constexpr u32 kDepartmentPrefixLength = sizeof kDepartmentRWPrefix - 1;
static_assert(sizeof kDepartmentRWPrefix == sizeof kDepartmentROPrefix);

int putDepartment(CCategoryItem* department, tDepartmentMap* departments) {
  int id = 0;
  CXString name;
  return department->getID(nullptr, &id) && department->getStringValue(g_fidCategoryName, &name) &&
         departments->put(id, name);
}

// *user: the current session's user context; 0 without one, no error of
// its own.
int currentUserContext(IUserContext** user) {
  CInterfacePtr<ISessionContext> session;
  return scGetCurrentSessionContext(&session) && session && succeeded(session->getUserContext(user)) && *user;
}

}  // namespace

int getDepartmentHierarchyIDs(CAllCategoriesItemCollection* categories, int includeDepartment,
                              CCategoryItem* department, tDepartmentMap* departments) {
  if (!categories || !department || !departments) return uerNoError(kgdbErrInvalidArgument);
  if (includeDepartment && !putDepartment(department, departments)) return 0;
  CStdSet<int> below;
  CStdSet<int>::CIterator ids;
  if (!department->getAllSubCategories(0, &below) || !below.iterator(&ids)) return 0;
  for (int id = 0; ids.next(&id);) {
    CInterfacePtr<CCategoryItem> sub;
    if (!categories->getCategoryItemByID(id, &sub) || !putDepartment(sub, departments)) return 0;
  }
  return 1;
}

int CAuthenticationManagerServer::getDepartmentCategoryByPermission(CAllCategoriesItemCollection* categories,
                                                                    const CXString& permission,
                                                                    CCategoryItem** department) {
  *department = nullptr;
  if (!categories) return uerNoError(kgdbErrInvalidArgument);
  const u32 length = permission.length();
  const CXString digits = length > kDepartmentPrefixLength
                              ? permission.substring(kDepartmentPrefixLength, length - kDepartmentPrefixLength)
                              : CXString();
  long long id = 0;
  if (!digits.isNumber() || !digits.stringToInt64(&id)) return uerNoError(kgdbErrInvalidArgument);
  return categories->getCategoryItemByID(int(id), department);
}

int CAuthenticationManagerServer::getDepartmentsOfUserAdmin(IUserContext* user, tDepartmentMap* readWriteDepartments,
                                                            tDepartmentMap* readOnlyDepartments) {
  if (!user || !readWriteDepartments || !readOnlyDepartments) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr, &catalog)) return 0;
  readWriteDepartments->clear();
  readOnlyDepartments->clear();
  CStdSet<CXString> permissions;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  if (comFailed(user->getAllServerPermissions(&permissions)) || !catalog->getAllCategoriesItemCollection(&categories)) {
    return 0;
  }
  const CWithoutSessionContext asServer;
  const CXString readWritePrefix(kDepartmentRWPrefix), readOnlyPrefix(kDepartmentROPrefix);
  CStdSet<CXString>::CIterator names;
  if (!permissions.iterator(&names)) return 0;
  for (CXString name; names.next(&name);) {
    const bool readWrite = name.startsWith(readWritePrefix, kStringCompareExact);
    if (!readWrite && !name.startsWith(readOnlyPrefix, kStringCompareExact)) continue;
    CInterfacePtr<CCategoryItem> department;
    if (!silently([&] { return getDepartmentCategoryByPermission(categories, name, &department); })) continue;
    if (!getDepartmentHierarchyIDs(categories, 1, department,
                                   readWrite ? readWriteDepartments : readOnlyDepartments)) {
      return 0;
    }
  }
  return 1;
}

int CAuthenticationManagerServer::checkConsistency(int* isUserAdministrator, tDepartmentMap* readWriteDepartments,
                                                   tDepartmentMap* readOnlyDepartments, CAuthenticator** authenticator,
                                                   CCatalog** usersCatalog) {
  if (authenticator) *authenticator = nullptr;
  if (usersCatalog) *usersCatalog = nullptr;
  const tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if ((isUserAdministrator || readWriteDepartments || readOnlyDepartments) &&
      !computeScope_locked(isUserAdministrator, readWriteDepartments, readOnlyDepartments)) {
    return 0;
  }
  if (authenticator) {
    if (!m_authenticator) return uerNoError(kuaErrUsersCatalogUnavailable);
    *authenticator = m_authenticator;
    (*authenticator)->AddRef();
  }
  if (usersCatalog) {
    if (!m_usersCatalog) return uerNoError(kuaErrUsersCatalogUnavailable);
    *usersCatalog = m_usersCatalog;
    (*usersCatalog)->AddRef();
  }
  return 1;
}

int CAuthenticationManagerServer::checkConsistency(tAdministrationScope* scope) {
  return checkConsistency(&scope->isUserAdministrator, &scope->readWrite, &scope->readOnly, &scope->authenticator,
                          &scope->catalog) &&
         scope->catalog->getAllCategoriesItemCollection(&scope->categories);
}

int CAuthenticationManagerServer::computeScope_locked(int* isUserAdministrator, tDepartmentMap* readWriteDepartments,
                                                      tDepartmentMap* readOnlyDepartments) {
  if (isUserAdministrator) *isUserAdministrator = 0;
  tDepartmentMap ownReadWrite, ownReadOnly;
  tDepartmentMap* const readWrite = readWriteDepartments ? readWriteDepartments : &ownReadWrite;
  tDepartmentMap* const readOnly = readOnlyDepartments ? readOnlyDepartments : &ownReadOnly;
  CInterfacePtr<IUserContext> user;
  int granted = 0;
  if (!currentUserContext(&user) || comFailed(user->hasServerPermission(CXString(kUserAdminPermission), &granted))) {
    return 0;
  }
  if (granted) {
    if (isUserAdministrator) *isUserAdministrator = 1;
    readWrite->clear();
    readOnly->clear();
    return allDepartments_locked(readWrite);
  }
  if (!getDepartmentsOfUserAdmin(user, readWrite, readOnly)) return 0;
  return !readWrite->isEmpty() || !readOnly->isEmpty() || uerNoError(kuaErrNoAdministrationRights);
}

int CAuthenticationManagerServer::allDepartments_locked(tDepartmentMap* departments) {
  if (!m_usersCatalog) return uerNoError(kuaErrUsersCatalogUnavailable);
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  if (!m_usersCatalog->getAllCategoriesItemCollection(&categories)) return 0;
  const CWithoutSessionContext asServer;
  int rootID = 0;
  if (!silently([&] { return categories->getCategoryTreeItemIDByPath(CXString(kDepartmentsPath), &rootID); })) {
    return 1;
  }
  CInterfacePtr<CCategoryItem> root;
  return categories->getCategoryItemByID(rootID, &root) && getDepartmentHierarchyIDs(categories, 0, root, departments);
}
