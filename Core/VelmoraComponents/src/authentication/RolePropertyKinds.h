// The property kinds of a role as the user administration reads and writes
// them: the role pack's key of each kind, the name of the kind's category
// below the role (and below each of its catalogs), and the list of the
// role reader (options/RoleProperties.h) that holds it.

#ifndef ROLE_PROPERTY_KINDS_H
#define ROLE_PROPERTY_KINDS_H

#include "CXString.h"
#include "FourCharCode.h"
#include "authentication/UserProperties.h"

class CCatalog;
class CRoleProperties;

struct tRolePropertyKind {
  u32 key;
  const char* name;
  CNamedStringIDList CUserProperties::*list;
  // The pack carries the per-catalog part ('Cata') of the kind.
  bool perCatalog;
};

// In the order of the role pack.
inline constexpr tRolePropertyKind kRolePropertyKinds[] = {
    {"Perm"_4cc, "$Permissions", &CUserProperties::m_permissions, true},
    {"SPrm"_4cc, "$ServerPermissions", &CUserProperties::m_serverPermissions, false},
    {"RCVW"_4cc, "$RecordViewSets", &CUserProperties::m_recordViewSets, true},
    {"CTVW"_4cc, "$CategoryViewSets", &CUserProperties::m_categoryViewSets, true},
    {"AHST"_4cc, "$AssetHandlingSets", &CUserProperties::m_assetHandlingSets, true},
    {"AASt"_4cc, "$AssetActions", &CUserProperties::m_assetActions, true},
    {"RQry"_4cc, "$RecordQueries", &CUserProperties::m_recordQueries, true},
    {"CQry"_4cc, "$CategoryQueries", &CUserProperties::m_categoryQueries, true},
    {"MDTL"_4cc, "$MetadataTemplates", &CUserProperties::m_metadataTemplates, true},
    {"PrtS"_4cc, "$PrintSets", &CUserProperties::m_printSets, true},
    {"PeTL"_4cc, "$PermissionTemplates", &CUserProperties::m_permissionTemplates, true},
    {"Cols"_4cc, "$Collections", &CUserProperties::m_collections, false},
    {"Schd"_4cc, "$SchedulerJobs", &CUserProperties::m_schedulerJobs, false},
    {"Repo"_4cc, "$ReportSets", &CUserProperties::m_reportSets, false},
    {"RecF"_4cc, "$RecordFilters", &CUserProperties::m_recordFilters, true},
    // Server-wide sets, yet listed per catalog.
    {"CaTp"_4cc, "$CatalogTemplates", &CUserProperties::m_catalogTemplates, true},
    {"BacJ"_4cc, "$BackupJobs", &CUserProperties::m_backupJobs, false},
};

// The kind of a pack key; null for a key of no kind.
inline const tRolePropertyKind* rolePropertyKindOf(u32 key) {
  for (const tRolePropertyKind& kind : kRolePropertyKinds) {
    if (kind.key == key) return &kind;
  }
  return nullptr;
}

// Reads role `roleID` of the users catalog as it is stored, without the
// user-context expansion. The reader leaves the role's scheduler jobs out
// of what it reads from the catalog; they are read here, so that a role
// pack shows them and a save compares them with what is stored.
int readStoredRole(CRoleProperties* reader, CCatalog* usersCatalog, int roleID, const CXString& roleName);

#endif  // ROLE_PROPERTY_KINDS_H
