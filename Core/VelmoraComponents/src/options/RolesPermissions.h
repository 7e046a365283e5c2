// CRolesPermissions: the permissions of several roles side by side, in the
// order they were added; roles are never merged or de-duplicated here (the
// authentication component merges a user's roles into his own lists). A
// plain value type, without a lock.
//
// Pack form: a list pack of role packs (RolePermissions.h), in order; the
// user-context pack carries it under 'RlPm'.

#ifndef ROLES_PERMISSIONS_H
#define ROLES_PERMISSIONS_H

#include "CStdVector.h"
#include "options/RolePermissions.h"

class IPack;

class CRolesPermissions {
 public:
  CRolesPermissions() = default;
  virtual ~CRolesPermissions() = default;

  // Appends a copy of the role, or of each of `other`'s roles in order.
  int add(const CRolePermissions& role);
  int add(const CRolesPermissions& other);

  // Appends one role per item of the list pack, stopping at the first that
  // cannot be read; nothing is cleared first.
  int initialize(IPack* list);
  // A new list pack with one reference for the caller.
  int toPack(IPack** out) const;

  unsigned countRoles() const { return m_roles.size(); }
  // Copies the role at `index` into `out`, which the caller made empty;
  // fails beyond the end.
  int getIndRole(unsigned index, CRolePermissions* out) const;
  int removeAll() { return m_roles.clear(); }

 private:
  CStdVector<CRolePermissions> m_roles;
};

#endif  // ROLES_PERMISSIONS_H
