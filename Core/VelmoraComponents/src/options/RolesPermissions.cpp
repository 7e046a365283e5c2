// The permissions of several roles and their list pack (RolesPermissions.h).

#include "options/RolesPermissions.h"

#include "CInterfacePtr.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "common/ComponentCalls.h"

int CRolesPermissions::add(const CRolePermissions& role) { return m_roles.add(role); }

int CRolesPermissions::add(const CRolesPermissions& other) {
  // Adding a list to itself appends its roles once.
  return m_roles.addAll(m_roles.size(), other.m_roles, 0, other.m_roles.size());
}

int CRolesPermissions::initialize(IPack* list) {
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    CRolePermissions role;
    if (!succeeded(list->getIndPack(i, &entry)) || !role.initialize(entry) || !m_roles.add(role)) return 0;
  }
  return 1;
}

int CRolesPermissions::toPack(IPack** out) const {
  CInterfacePtr<IPack> list;
  if (!succeeded(createListPackInstance(&list))) return 0;
  for (unsigned i = 0; i < m_roles.size(); ++i) {
    CRolePermissions role;
    CInterfacePtr<IPack> entry;
    if (!m_roles.get(i, &role) || !role.toPack(&entry) || !succeeded(list->appendPack(entry))) return 0;
  }
  *out = list.detach();
  return 1;
}

int CRolesPermissions::getIndRole(unsigned index, CRolePermissions* out) const { return m_roles.get(index, out); }
