// CRolePermissions: one role's unique ID ("R:{guid}:name") with its catalog
// permissions (the names of its "$Permissions" lists), and the permission
// tests on that one role, among them the view-permission query that limits
// what the role sees of a catalog table. A plain value type, copied with
// both members.
//
// Pack form, a record pack: 'RUID' (String, the role unique ID) and 'Perm'
// (the list form of CNamedStringIDList).
//
// Table permissions are named by CAuthenticationManager::buildTablePermission:
// the table path, "/" unless the path is empty, "*" for a permission
// inherited by the tables below, kTablePermissionSeparator and the
// permission. Operations return 1 on success and 0 on failure; answers come
// through `granted` (0 or 1). No lock.

#ifndef ROLE_PERMISSIONS_H
#define ROLE_PERMISSIONS_H

#include <functional>

#include "CXString.h"
#include "options/NamedStringIDList.h"

class IPack;
class IQuery;

// The short field ID of a record's permissions, which the engine answers
// from its view-permission index.
constexpr unsigned kRecordPermissionsField = 0xFFFFFFFC;

class CRolePermissions {
 public:
  CRolePermissions() = default;
  CRolePermissions(const CXString& roleUID, const CNamedStringIDList& permissions);
  CRolePermissions(const CRolePermissions&) = default;
  CRolePermissions& operator=(const CRolePermissions&) = default;
  virtual ~CRolePermissions() = default;

  const CXString& getRoleUID() const { return m_roleUID; }
  const CNamedStringIDList& permissions() const { return m_permissions; }

  // Reads the role pack; 'RUID' and 'Perm' are required, the permissions
  // are added to those held (CNamedStringIDList::initialize).
  int initialize(IPack* pack);
  // A new role pack with one reference for the caller.
  int toPack(IPack** out) const;

  // Granted in `catalog`, under the all-catalogs key, or globally when the
  // role lists exactly this catalog.
  int hasCatalogPermission(const CXString& catalog, const CXString& permission, int* granted) const;
  // With an empty catalog name only the global names; else as above.
  int hasCatalogOrGlobalPermission(const CXString& catalog, const CXString& permission, int* granted) const;
  int canOpenCatalog(const CXString& catalog, int* granted) const;

  // Whether the role may view every record of `table`: "$ViewItem" on the
  // table itself, then inherited from each table above it up to the
  // every-table name; 0 also when a test fails.
  int canViewAll(const CXString& catalog, const CXString& table) const;
  int hasViewPermissionQueryForCatalog(const CXString& catalog, const CXString& table) const;
  // Without canViewAll, a new query on `table` that finds the records whose
  // permissions name the role or the user `userUID`, with one reference
  // for the caller; with it, success and `query` untouched.
  int getViewPermissionQueryForCatalog(const CXString& catalog, const CXString& table, const CXString& userUID,
                                       IQuery** query) const;

 private:
  CXString m_roleUID;
  CNamedStringIDList m_permissions;
};

// Walks `table` upwards: `test(name, granted)` is asked for the table
// permission `permission` on the table itself, then, inherited, on each
// table above it, down to the inherited name on the empty path; it stops at
// the first grant, at the first failing test or after the empty path.
int testTablePath(const CXString& table, const CXString& permission,
                  const std::function<int(const CXString& name, int* granted)>& test, int* granted);

#endif  // ROLE_PERMISSIONS_H
