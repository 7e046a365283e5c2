// The permissions of several roles and their list pack (RolesPermissions.h).

#include "options/RolesPermissions.h"

#include "options/PackLists.h"

int CRolesPermissions::add(const CRolePermissions& role) { return m_roles.add(role); }

int CRolesPermissions::add(const CRolesPermissions& other) {
  // Adding a list to itself appends its roles once.
  return m_roles.addAll(m_roles.size(), other.m_roles, 0, other.m_roles.size());
}

int CRolesPermissions::initialize(IPack* list) {
  return forEachListPack(list, [this](IPack* entry) {
    CRolePermissions role;
    return role.initialize(entry) && m_roles.add(role);
  });
}

int CRolesPermissions::toPack(IPack** out) const {
  return newListPack(
      m_roles.size(),
      [this](unsigned i, IPack** entry) {
        CRolePermissions role;
        return m_roles.get(i, &role) && role.toPack(entry);
      },
      out);
}

int CRolesPermissions::getIndRole(unsigned index, CRolePermissions* out) const { return m_roles.get(index, out); }
