// The reading half of user administration (AuthenticationManagerServer.h):
// the login names a caller may list ('Auns') and one user as a user pack
// ('Agup'). A department administrator lists the users of its read-write
// and read-only departments but reads only those of its read-write ones,
// and sees only the roles of its departments.
//
// The users catalog is read as the server: the caller's rights are those
// the gate computed, not the catalog's own item permissions.

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/UserAdministrationScope.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

constexpr u32 kLoginNameKey = "LNam"_4cc;
constexpr u32 kFieldValuesKey = "FVal"_4cc;

}  // namespace

int CAuthenticationManagerServer::getUserPack_noPermissionCheck(int isUserAdministrator, tDepartmentMap* readWrite,
                                                                tDepartmentMap* readOnly, CCatalog* usersCatalog,
                                                                CRecordItem* record, const CXString& loginName,
                                                                IPack** userPack) {
  *userPack = nullptr;
  if (!usersCatalog || !record) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoriesFieldValue> assigned;
  CInterfacePtr<IPack> pack, values, roles;
  CStdSet<_GUID> fields;
  CStdSet<int> ids;
  CStdSet<int>::CIterator it;
  int rolesID = 0;
  if (!record->getParent(&collection) || !collection->getLayout(&layout) || !layout->getFieldUIDs(0, &fields) ||
      !getUserFieldValues(record, fields, &values) || !usersCatalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID) ||
      !record->getCategoriesValue(&assigned) || !assigned->getIDs(&ids) || !ids.iterator(&it) ||
      comFailed(createListPackInstance(&roles))) {
    return 0;
  }
  const CXString departments(kDepartmentsPath);
  int department = -1;
  // In ascending ID order.
  for (int id = 0; it.next(&id);) {
    int parentID = 0;
    CInterfacePtr<CCategoryItem> category;
    // An assignment whose category has gone is no role and no department.
    if (!silently([&] { return categories->getCategoryItemByID(id, &category); })) continue;
    if (!category->getInt32Value(g_fidCategoryParentID, &parentID)) return 0;
    if (parentID == rolesID) {
      int roleDepartment = -1;
      CXString name;
      if (!getRoleDepartmentID(categories, category, &roleDepartment)) return 0;
      if (!isInScope(isUserAdministrator, readWrite, readOnly, roleDepartment)) continue;
      if (!category->getStringValue(g_fidCategoryName, &name) || comFailed(roles->appendString(name))) return 0;
      continue;
    }
    CXString path;
    if (!category->getCategoryTreePath(&path)) return 0;
    if (path.startsWith(departments, kStringCompareExact)) department = id;
  }
  if (comFailed(createRecPackInstance(&pack)) || comFailed(pack->putString(kLoginNameKey, loginName)) ||
      comFailed(pack->putPack(kFieldValuesKey, values)) || comFailed(pack->putPack(kauthUserRolesKey, roles)) ||
      (department != -1 && comFailed(pack->putLong(kauthDepartmentKey, department)))) {
    return 0;
  }
  *userPack = pack.detach();
  return 1;
}

int CAuthenticationManagerServer::getUser(IPack* request, IPack** reply) {
  *reply = nullptr;
  int isUserAdministrator = 0;
  tDepartmentMap readWrite, readOnly;
  CInterfacePtr<CCatalog> catalog;
  CXString login;
  if (!checkConsistency(&isUserAdministrator, &readWrite, &readOnly, nullptr, &catalog)) return 0;
  if (!request || comFailed(request->getString(kauthUserNameKey, &login))) return 0;
  const CWithoutSessionContext asServer;
  CInterfacePtr<CRecordItem> record;
  int found = 0;
  if (!getUserRecordItem(catalog, isUserAdministrator, kQueryReadWriteUsers, &readWrite, &readOnly, login, &found,
                         &record)) {
    return 0;
  }
  if (!found) return uerNoError(kuaErrNoSuchUser);
  return getUserPack_noPermissionCheck(isUserAdministrator, &readWrite, &readOnly, catalog, record, login, reply);
}

int CAuthenticationManagerServer::getUserNames(IPack** reply) {
  *reply = nullptr;
  int isUserAdministrator = 0;
  tDepartmentMap readWrite, readOnly;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(&isUserAdministrator, &readWrite, &readOnly, nullptr, &catalog)) return 0;
  const CWithoutSessionContext asServer;
  CInterfacePtr<IQuery> query;
  if (!isUserAdministrator) {
    CStdSet<int> departments;
    if (!addDepartmentIDs(&readWrite, &departments) || !addDepartmentIDs(&readOnly, &departments) ||
        comFailed(createQueryInstance(&query)) || comFailed(query->setTable(CXString(kUsersTable))) ||
        !appendUsersCategoryCondition(query, kQueryOr, departments, kDepartmentSearchOptions)) {
      return 0;
    }
  }
  return getUserNames(catalog, query, reply);
}
