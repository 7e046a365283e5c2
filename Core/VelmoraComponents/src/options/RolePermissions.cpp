// One role's catalog permissions and the tests on them (RolePermissions.h).
// Relies on the pack and query objects of OrvanComponents and on the class
// library's form of table permission names.

#include "options/RolePermissions.h"

#include "CAuthenticationManager.h"
#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IQuery.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u32 kRoleUID = "RUID"_4cc;
constexpr u32 kRolePermissions = "Perm"_4cc;

const CXString& viewItem() {
  static const CXString name("$ViewItem");
  return name;
}

}  // namespace

int testTablePath(const CXString& table, const CXString& permission,
                  const std::function<int(const CXString& name, int* granted)>& test, int* granted) {
  CXString path = table;
  *granted = 0;
  for (int inherited = 0;; inherited = 1) {
    CXString name;
    if (!CAuthenticationManager::buildTablePermission(path, inherited, permission, &name) || !test(name, granted))
      return 0;
    if (*granted || path.isEmpty()) return 1;
    const int32 cut = path.lastIndexOf('/');
    path = cut < 0 ? CXString() : path.substring(0, u32(cut));
  }
}

CRolePermissions::CRolePermissions(const CXString& roleUID, const CNamedStringIDList& permissions)
    : m_roleUID(roleUID), m_permissions(permissions) {}

int CRolePermissions::initialize(IPack* pack) {
  CInterfacePtr<IPack> permissions;
  return succeeded(pack->getString(kRoleUID, &m_roleUID)) && succeeded(pack->getPack(kRolePermissions, &permissions)) &&
         m_permissions.initialize(permissions);
}

int CRolePermissions::toPack(IPack** out) const {
  CInterfacePtr<IPack> pack, permissions;
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->putString(kRoleUID, m_roleUID)) ||
      !m_permissions.toPack(&permissions) || !succeeded(pack->putPack(kRolePermissions, permissions)))
    return 0;
  *out = pack.detach();
  return 1;
}

int CRolePermissions::hasCatalogPermission(const CXString& catalog, const CXString& permission, int* granted) const {
  if (!m_permissions.hasName(catalog, permission, granted)) return 0;
  if (*granted) return 1;
  if (!m_permissions.hasName(CXString(kAllCatalogsKey), permission, granted)) return 0;
  if (*granted) return 1;
  // A global name counts only in the catalogs the role lists.
  if (!m_permissions.hasGlobalName(permission, granted)) return 0;
  *granted = *granted && m_permissions.hasCatalog(catalog) ? 1 : 0;
  return 1;
}

int CRolePermissions::hasCatalogOrGlobalPermission(const CXString& catalog, const CXString& permission,
                                                   int* granted) const {
  if (catalog.isEmpty()) return m_permissions.hasGlobalName(permission, granted);
  return hasCatalogPermission(catalog, permission, granted);
}

int CRolePermissions::canOpenCatalog(const CXString& catalog, int* granted) const {
  return hasCatalogPermission(catalog, CXString("$OpenCatalog"), granted);
}

int CRolePermissions::canViewAll(const CXString& catalog, const CXString& table) const {
  int granted = 0;
  const int tested = testTablePath(
      table, viewItem(), [&](const CXString& name, int* answer) { return hasCatalogPermission(catalog, name, answer); },
      &granted);
  return tested && granted ? 1 : 0;
}

int CRolePermissions::hasViewPermissionQueryForCatalog(const CXString& catalog, const CXString& table) const {
  return canViewAll(catalog, table) ? 0 : 1;
}

int CRolePermissions::getViewPermissionQueryForCatalog(const CXString& catalog, const CXString& table,
                                                       const CXString& userUID, IQuery** query) const {
  if (canViewAll(catalog, table)) return 1;
  CInterfacePtr<IQuery> made;
  if (!succeeded(createQueryInstance(&made)) || !succeeded(made->setTable(table)) ||
      !succeeded(made->appendCondition(kQueryOr, kRecordPermissionsField, nullptr, kQueryFindContains, m_roleUID)) ||
      !succeeded(made->appendCondition(kQueryOr, kRecordPermissionsField, nullptr, kQueryFindContains, userUID)))
    return 0;
  *query = made.detach();
  return 1;
}
