// The merge of a user's roles into the rights of the user's context, and
// the test that tells a role's set entry from other categories
// (Authenticator.h).

#include <new>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "options/RoleProperties.h"

namespace {

constexpr char kCatalogsCategory[] = "$Catalogs";

using tList = CNamedStringIDList CUserProperties::*;

// A list the user context carries and how a role's list joins it: a
// server-wide list by its global names, the others per catalog, a role's
// global names then counting in each catalog that role lists.
struct tMergedList {
  u32 key;
  tList list;
  bool global;
};

constexpr tMergedList kMergedLists[] = {
    {"Perm"_4cc, &CUserProperties::m_permissions, false},
    {"SPrm"_4cc, &CUserProperties::m_serverPermissions, true},
    {"RCVW"_4cc, &CUserProperties::m_recordViewSets, false},
    {"CTVW"_4cc, &CUserProperties::m_categoryViewSets, false},
    {"AHST"_4cc, &CUserProperties::m_assetHandlingSets, false},
    {"AASt"_4cc, &CUserProperties::m_assetActions, false},
    {"RQry"_4cc, &CUserProperties::m_recordQueries, false},
    {"CQry"_4cc, &CUserProperties::m_categoryQueries, false},
    {"MDTL"_4cc, &CUserProperties::m_metadataTemplates, false},
    {"PrtS"_4cc, &CUserProperties::m_printSets, false},
    {"PeTL"_4cc, &CUserProperties::m_permissionTemplates, false},
    {"Cols"_4cc, &CUserProperties::m_collections, true},
    {"Schd"_4cc, &CUserProperties::m_schedulerJobs, true},
    {"Repo"_4cc, &CUserProperties::m_reportSets, true},
    {"RecF"_4cc, &CUserProperties::m_recordFilters, false},
    {"CaTp"_4cc, &CUserProperties::m_catalogTemplates, true},
    {"BacJ"_4cc, &CUserProperties::m_backupJobs, true},
};

// The keys in the order the context pack has them; 'LQer' and 'RlPm' are
// not named-ID lists.
constexpr u32 kPackOrder[] = {"Perm"_4cc, "SPrm"_4cc, "RCVW"_4cc, "CTVW"_4cc, "AHST"_4cc, "AASt"_4cc, "RQry"_4cc,
                              "CQry"_4cc, "LQer"_4cc, "RlPm"_4cc, "MDTL"_4cc, "PrtS"_4cc, "PeTL"_4cc, "Cols"_4cc,
                              "Schd"_4cc, "Repo"_4cc, "RecF"_4cc, "CaTp"_4cc, "BacJ"_4cc};
constexpr u32 kLiveQueriesKey = "LQer"_4cc;
constexpr u32 kRolesPermissionsKey = "RlPm"_4cc;

int mergeRole(const CRoleProperties& role, CUserProperties& user) {
  for (const tMergedList& merged : kMergedLists) {
    CNamedStringIDList& into = user.*merged.list;
    const CNamedStringIDList& from = role.*merged.list;
    if (!(merged.global ? into.addGlobalIDs(from) : into.addCatalogIDsAndMergeGlobalIDs(from))) return 0;
  }
  return user.m_preselectionQueries.add(role.m_preselectionQueries) && user.m_roles.add(role.m_roles);
}

int packOf(const CUserProperties& user, u32 key, IPack** pack) {
  if (key == kLiveQueriesKey) return user.m_preselectionQueries.toPack(pack);
  if (key == kRolesPermissionsKey) return user.m_roles.toPack(pack);
  for (const tMergedList& merged : kMergedLists) {
    if (merged.key != key) continue;
    const CNamedStringIDList& list = user.*merged.list;
    return merged.global ? CNamedStringIDList::buildProperties(list.names(), &list.globalIDs(), nullptr, pack)
                         : CNamedStringIDList::buildProperties(list.names(), nullptr, &list.catalogs(), pack);
  }
  return 0;
}

// `parent` null, and *parentID -1, for the root.
int parentOf(CCategoryItem* category, CCategoryItem** parent, int* parentID) {
  *parentID = -1;
  return category->getParentCategoryItem(parent) && (!*parent || (*parent)->getID(nullptr, parentID));
}

}  // namespace

int CAuthenticator::putUserPermissionsAndConversions_locked(CStdSet<int>* roleIDs, IPack* pack) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  int rolesID = 0;
  if (!checkConsistency(nullptr, &catalog) || !catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID)) {
    return 0;
  }
  CUserProperties user;
  CStdSet<int>::CIterator walk;
  int id = 0;
  roleIDs->iterator(&walk);
  while (walk.next(&id)) {
    CInterfacePtr<CCategoryItem> category;
    CInterfacePtr<CCategoryItem> parent;
    int parentID = 0;
    if (!categories->getCategoryItemByID(id, &category) || !parentOf(category, &parent, &parentID)) return 0;
    if (parentID != rolesID) continue;
    CXString name;
    CXString uniqueRoleID;
    if (!category->getStringValue(g_fidCategoryName, &name)) return 0;
    createUniqueRoleID(name, &uniqueRoleID);
    // A reader of its own per role: a reader keeps the catalogs it has met.
    CRoleProperties role(this, catalog);
    if (!role.initialize(id, uniqueRoleID, 1, catalog) || !mergeRole(role, user)) return 0;
  }
  for (const u32 key : kPackOrder) {
    CInterfacePtr<IPack> list;
    if (!packOf(user, key, &list) || comFailed(pack->putPack(key, list))) return 0;
  }
  return 1;
}

int isValidSetCategory(int rolesRootID, CCategoryItem* category, const CXString& listName, int allowCatalogLevel,
                       CXString* roleName, int* isValid) {
  // From the entry up: its list, then the role or the catalog, then
  // "$Roles" or "$Catalogs".
  CInterfacePtr<CCategoryItem> path[5];
  int ids[5] = {-1, -1, -1, -1, -1};
  CXString listOf;
  CCategoryItem* below = category;
  for (int level = 0; level < 3; ++level) {
    if (!parentOf(below, &path[level], &ids[level])) return 0;
    if (!path[level]) break;
    if (level == 0) {
      if (!path[0]->getStringValue(g_fidCategoryName, &listOf)) return 0;
      if (listOf != listName) {
        *isValid = 0;
        return 1;
      }
    }
    below = path[level];
  }
  CCategoryItem* role = nullptr;
  if (path[2] && ids[2] == rolesRootID) {
    role = path[1];
  } else if (allowCatalogLevel && path[2]) {
    CXString catalogsName;
    if (!path[2]->getStringValue(g_fidCategoryName, &catalogsName)) return 0;
    if (catalogsName == CXString(kCatalogsCategory)) {
      if (!parentOf(path[2], &path[3], &ids[3])) return 0;
      if (path[3] && !parentOf(path[3], &path[4], &ids[4])) return 0;
      if (path[4] && ids[4] == rolesRootID) role = path[3];
    }
  }
  if (role && roleName && !role->getStringValue(g_fidCategoryName, roleName)) return 0;
  *isValid = role ? 1 : 0;
  return 1;
}
