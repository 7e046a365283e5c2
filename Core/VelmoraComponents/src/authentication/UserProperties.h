// CUserProperties: everything a user or a role is granted, as the
// authentication component collects it from the users catalog: the roles
// with their permissions, the server-wide and catalog permissions, the
// preselection queries per catalog and one list per kind of option set the
// user may use. The role reader fills one per role; the authentication
// component merges those of a user's roles.
//
// A plain holder without behaviour of its own: the members are the lists
// themselves (NamedStringIDList.h, CatalogLiveQueries.h,
// RolesPermissions.h), and it cannot be copied because the preselection
// queries cannot.

#ifndef USER_PROPERTIES_H
#define USER_PROPERTIES_H

#include "options/CatalogLiveQueries.h"
#include "options/NamedStringIDList.h"
#include "options/RolesPermissions.h"

class CUserProperties {
 public:
  CUserProperties() = default;
  CUserProperties(const CUserProperties&) = delete;
  CUserProperties& operator=(const CUserProperties&) = delete;
  virtual ~CUserProperties() = default;

  CRolesPermissions m_roles;
  CNamedStringIDList m_serverPermissions;
  CNamedStringIDList m_permissions;
  CLiveQueries m_preselectionQueries;
  CNamedStringIDList m_recordViewSets;
  CNamedStringIDList m_categoryViewSets;
  CNamedStringIDList m_assetHandlingSets;
  CNamedStringIDList m_assetActions;
  CNamedStringIDList m_metadataTemplates;
  CNamedStringIDList m_printSets;
  CNamedStringIDList m_permissionTemplates;
  CNamedStringIDList m_collections;
  CNamedStringIDList m_schedulerJobs;
  CNamedStringIDList m_reportSets;
  CNamedStringIDList m_recordFilters;
  CNamedStringIDList m_catalogTemplates;
  CNamedStringIDList m_backupJobs;
  CNamedStringIDList m_categoryQueries;
  CNamedStringIDList m_recordQueries;
};

#endif  // USER_PROPERTIES_H
