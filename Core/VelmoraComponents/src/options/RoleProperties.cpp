// The reader of a role's grants (RoleProperties.h).

#include "options/RoleProperties.h"

#include <charconv>
#include <cstring>

#include "CAuthenticationManager.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

constexpr char kCatalogsCategory[] = "$Catalogs";
constexpr char kServerPermissions[] = "$ServerPermissions";
constexpr char kUserAdminDepartmentRW[] = "$UserAdminDepartmentRW";
constexpr char kUserAdminDepartmentRO[] = "$UserAdminDepartmentRO";
constexpr u32 kDepartmentPrefixLength = 22;
// The longest catalog name a role pack may carry, in UTF-16 units.
constexpr u32 kMaxCatalogNameLength = 255;

using tList = CNamedStringIDList CUserProperties::*;

struct tListCategory {
  const char* name;
  tList list;
};

// The global lists in the order they are read.
constexpr tListCategory kGlobalLists[] = {
    {kServerPermissions, &CUserProperties::m_serverPermissions},
    {"$Permissions", &CUserProperties::m_permissions},
    {"$RecordViewSets", &CUserProperties::m_recordViewSets},
    {"$CategoryViewSets", &CUserProperties::m_categoryViewSets},
    {"$AssetActions", &CUserProperties::m_assetActions},
    {"$AssetHandlingSets", &CUserProperties::m_assetHandlingSets},
    {"$RecordQueries", &CUserProperties::m_recordQueries},
    {"$CategoryQueries", &CUserProperties::m_categoryQueries},
    {"$MetadataTemplates", &CUserProperties::m_metadataTemplates},
    {"$PrintSets", &CUserProperties::m_printSets},
    {"$PermissionTemplates", &CUserProperties::m_permissionTemplates},
    {"$Collections", &CUserProperties::m_collections},
    {"$ReportSets", &CUserProperties::m_reportSets},
    {"$RecordFilters", &CUserProperties::m_recordFilters},
    {"$CatalogTemplates", &CUserProperties::m_catalogTemplates},
    {"$BackupJobs", &CUserProperties::m_backupJobs},
};

// The lists a catalog child holds, in the order they are read; they are
// also the lists whose global grants count in every catalog.
constexpr tListCategory kCatalogLists[] = {
    {"$Permissions", &CUserProperties::m_permissions},
    {"$RecordViewSets", &CUserProperties::m_recordViewSets},
    {"$CategoryViewSets", &CUserProperties::m_categoryViewSets},
    {"$AssetActions", &CUserProperties::m_assetActions},
    {"$AssetHandlingSets", &CUserProperties::m_assetHandlingSets},
    {"$RecordQueries", &CUserProperties::m_recordQueries},
    {"$CategoryQueries", &CUserProperties::m_categoryQueries},
    {"$MetadataTemplates", &CUserProperties::m_metadataTemplates},
    {"$PrintSets", &CUserProperties::m_printSets},
    {"$PermissionTemplates", &CUserProperties::m_permissionTemplates},
    {"$RecordFilters", &CUserProperties::m_recordFilters},
    {"$CatalogTemplates", &CUserProperties::m_catalogTemplates},
};

struct tPackList {
  u32 key;
  tList list;
};

constexpr tPackList kPackLists[] = {
    {"Perm"_4cc, &CUserProperties::m_permissions},       {"SPrm"_4cc, &CUserProperties::m_serverPermissions},
    {"AHST"_4cc, &CUserProperties::m_assetHandlingSets}, {"RCVW"_4cc, &CUserProperties::m_recordViewSets},
    {"CTVW"_4cc, &CUserProperties::m_categoryViewSets},  {"AASt"_4cc, &CUserProperties::m_assetActions},
    {"RQry"_4cc, &CUserProperties::m_recordQueries},     {"CQry"_4cc, &CUserProperties::m_categoryQueries},
    {"MDTL"_4cc, &CUserProperties::m_metadataTemplates}, {"PrtS"_4cc, &CUserProperties::m_printSets},
    {"PeTL"_4cc, &CUserProperties::m_permissionTemplates}, {"Cols"_4cc, &CUserProperties::m_collections},
    {"Schd"_4cc, &CUserProperties::m_schedulerJobs},     {"Repo"_4cc, &CUserProperties::m_reportSets},
    {"RecF"_4cc, &CUserProperties::m_recordFilters},     {"CaTp"_4cc, &CUserProperties::m_catalogTemplates},
    {"BacJ"_4cc, &CUserProperties::m_backupJobs},
};

// The same for the global grants of a list.
int addGlobalName(CNamedStringIDList& list, const CXString& name, int id) {
  int known = 0;
  if (list.names().get(name, &known)) id = known;
  CStdSet<int> global = list.globalIDs();
  return (known || list.putNameEntry(name, id)) && global.add(id) && list.setGlobalObjectIDs(global);
}

// The category ID that a department administration right names after its
// prefix; 0 when the rest is not a decimal number.
int departmentIDOf(const CXString& name, int* id) {
  const CXString rest = name.substring(kDepartmentPrefixLength, name.length() - kDepartmentPrefixLength);
  const char* const text = rest.getCharBuf();
  if (!text) return 0;
  const char* const end = text + std::strlen(text);
  const auto parsed = std::from_chars(text, end, *id);
  return parsed.ec == std::errc() && parsed.ptr == end && parsed.ptr != text;
}

int isGranted(const CNamedStringIDList& list, const char* name) {
  return hasPermission(CXString(name), list.names(), list.globalIDs());
}

int firstChildNamed(CCategoryItemCollection* categories, int parent, const CXString& name,
                    CCategoryItem** found) {
  *found = nullptr;
  CInterfacePtr<CCategoryItem> child;
  if (!categories->getFirstChildCategoryItem(parent, &child)) return 0;
  while (child) {
    CXString childName;
    int id = 0;
    if (!child->getStringValue(g_fidCategoryName, &childName) || !child->getID(nullptr, &id)) return 0;
    if (childName == name) {
      *found = child.detach();
      return 1;
    }
    CInterfacePtr<CCategoryItem> next;
    if (!categories->getNextSiblingCategoryItem(id, &next)) return 0;
    child = next;
  }
  return 1;
}

}  // namespace

CRoleProperties::CRoleProperties(CAuthenticator* authenticator, CCatalog* usersCatalog)
    : m_authenticator(authenticator), m_usersCatalog(usersCatalog) {}

CRoleProperties::~CRoleProperties() = default;

int CRoleProperties::initialize(int roleCategoryID, const CXString& roleUID, int forUserContext,
                                CCatalog* usersCatalog) {
  m_roleUID = roleUID;
  for (const tPackList& entry : kPackLists) (this->*entry.list).removeAll();
  m_preselectionQueries.removeAll();
  m_roles.removeAll();
  if (!m_authenticator) return 0;
  for (const tListCategory& entry : kGlobalLists) {
    CNamedStringIDList& list = this->*entry.list;
    CStdSet<int> global = list.globalIDs();
    tNameTable names = list.names();
    if (!addPermissionsToList(roleCategoryID, CXString(entry.name), names, global)) return 0;
    tNameTable::CIterator it;
    CXString name;
    int id = 0;
    if (!names.iterator(&it)) return 0;
    while (it.next(&name, &id)) {
      if (!list.putNameEntry(name, id)) return 0;
    }
    if (!list.setGlobalObjectIDs(global)) return 0;
  }
  int largestID = 0;
  if (!usersCatalog || !readCatalogs(roleCategoryID, &largestID)) return 0;
  return !forUserContext || expandForUserContext(largestID);
}

int CRoleProperties::readCatalogs(int roleCategoryID, int* largestID) {
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> role;
  CInterfacePtr<CCategoryItem> catalogs;
  int rolesCatalogsID = 0;
  if (!m_usersCatalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryItemByID(roleCategoryID, &role) ||
      !firstChildNamed(categories, roleCategoryID, CXString(kCatalogsCategory), &catalogs)) {
    return 0;
  }
  if (!catalogs) return 1;
  CInterfacePtr<CCategoryItem> catalog;
  if (!catalogs->getID(nullptr, &rolesCatalogsID) || !categories->getFirstChildCategoryItem(rolesCatalogsID, &catalog))
    return 0;
  while (catalog) {
    CXString name;
    int id = 0;
    if (!catalog->getStringValue(g_fidCategoryName, &name) || !catalog->getID(nullptr, &id) ||
        !addCatalog(name, id) || !addQueriesToList(id, name)) {
      return 0;
    }
    for (const tListCategory& entry : kCatalogLists) {
      if (!addPermissionsToList(id, name, CXString(entry.name), this->*entry.list)) return 0;
    }
    if (id > *largestID) *largestID = id;
    CInterfacePtr<CCategoryItem> next;
    if (!categories->getNextSiblingCategoryItem(id, &next)) return 0;
    catalog = next;
  }
  return 1;
}

int CRoleProperties::expandForUserContext(int largestID) {
  if (isGranted(m_serverPermissions, "$CanAccessAllCatalogs")) {
    const CXString all(kAllCatalogsKey);
    if (!addCatalog(all, largestID + 1)) return 0;
    for (const tListCategory& entry : kCatalogLists) {
      if (!copyGlobalPermissionsListsIntoCatalogPermissions(all, this->*entry.list)) return 0;
    }
  }
  int counter = -1;
  return addUserAdministration(&counter) && addAdministeredDepartments(&counter) &&
         m_roles.add(CRolePermissions(m_roleUID, m_permissions));
}

// A user administrator may read and change the users catalog's records and
// categories, which no catalog list of the role names.
int CRoleProperties::addUserAdministration(int* counter) {
  if (!isGranted(m_serverPermissions, "$UserAdmin")) return 1;
  CXString usersCatalog;
  if (!m_usersCatalog->getName(&usersCatalog) || !m_catalogs.put(usersCatalog, 0xFFFFFFFFu)) return 0;
  *counter = -2;
  struct tTablePermission {
    const char* table;
    const char* permission;
  } constexpr kGranted[] = {
      {kUsersTable, "$CreateItem"}, {kUsersTable, "$ModifyItem"}, {kUsersTable, "$ModifyItemAssetReference"},
      {kUsersTable, "$DeleteItem"}, {kUsersTable, "$ViewItem"},   {"Categories", "$CreateItem"},
      {"Categories", "$ModifyItem"}, {"Categories", "$DeleteItem"}, {"Categories", "$ViewItem"},
  };
  for (const tTablePermission& granted : kGranted) {
    CXString name;
    CAuthenticationManager::buildTablePermission(CXString(granted.table), 0, CXString(granted.permission), &name);
    if (!m_permissions.add(usersCatalog, name, (*counter)--)) return 0;
  }
  return 1;
}

// The right to administer a department's users extends to every department
// below it. A name whose number names no category is skipped.
int CRoleProperties::addAdministeredDepartments(int* counter) {
  CStdSet<CXString> extended;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  if (!m_usersCatalog->getAllCategoriesItemCollection(&categories)) return 0;
  tNameTable::CIterator it;
  CXString name;
  int id = 0;
  if (!m_serverPermissions.names().iterator(&it)) return 0;
  while (it.next(&name, &id)) {
    const bool readWrite = name.startsWith(CXString(kUserAdminDepartmentRW), kStringCompareExact);
    if (!readWrite && !name.startsWith(CXString(kUserAdminDepartmentRO), kStringCompareExact)) continue;
    const CXString prefix(readWrite ? kUserAdminDepartmentRW : kUserAdminDepartmentRO);
    int departmentID = 0;
    CInterfacePtr<CCategoryItem> department;
    if (!departmentIDOf(name, &departmentID) ||
        !silently([&] { return categories->getCategoryItemByID(departmentID, &department); })) {
      continue;
    }
    CStdSet<int> below;
    if (!department->getAllSubCategories(0, &below)) return 0;
    CStdSet<int>::CIterator ids;
    int subID = 0;
    if (!below.iterator(&ids)) return 0;
    while (ids.next(&subID)) {
      if (!extended.add(prefix + CXString(subID))) return 0;
    }
  }
  CStdSet<CXString>::CIterator names;
  if (!extended.iterator(&names)) return 0;
  while (names.next(&name)) {
    if (!addGlobalName(m_serverPermissions, name, (*counter)--)) return 0;
  }
  return 1;
}

int CRoleProperties::addPermissionsToList(int categoryID, const CXString& listName, tNameTable& names,
                                          CStdSet<int>& ids) {
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> owner;
  CInterfacePtr<CCategoryItem> list;
  int listID = 0;
  if (!m_authenticator || !m_usersCatalog || !m_usersCatalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryItemByID(categoryID, &owner) ||
      !firstChildNamed(categories, categoryID, listName, &list)) {
    return 0;
  }
  if (!list) return 1;
  CInterfacePtr<CCategoryItem> entry;
  if (!list->getID(nullptr, &listID) || !categories->getFirstChildCategoryItem(listID, &entry)) return 0;
  while (entry) {
    CXString name;
    int id = 0;
    if (!entry->getStringValue(g_fidCategoryName, &name) || !entry->getID(nullptr, &id) ||
        !addStringIdToList(name, id, names, ids)) {
      return 0;
    }
    CInterfacePtr<CCategoryItem> next;
    if (!categories->getNextSiblingCategoryItem(id, &next)) return 0;
    entry = next;
  }
  return 1;
}

int CRoleProperties::addPermissionsToList(int categoryID, const CXString& catalog, const CXString& listName,
                                          CNamedStringIDList& list) {
  CStdSet<int>* set = nullptr;
  tNameTable names = list.names();
  if (!list.getIDList(catalog, &set) || !addPermissionsToList(categoryID, listName, names, *set)) return 0;
  tNameTable::CIterator it;
  CXString name;
  int id = 0;
  if (!names.iterator(&it)) return 0;
  while (it.next(&name, &id)) {
    if (!list.putNameEntry(name, id)) return 0;
  }
  return 1;
}

int CRoleProperties::addQueriesToList(int catalogCategoryID, const CXString& catalog) {
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> child;
  if (!m_authenticator || !m_usersCatalog || !m_usersCatalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryItemByID(catalogCategoryID, &child)) {
    return 0;
  }
  int numbers[3] = {};
  CXString texts[2];
  const _GUID* const numberFields[3] = {&g_fidLiveFilteringFlags, &g_fidLiveFilteringCategorySearchFlags,
                                        &g_fidLiveFilteringRecordSearchFlags};
  const _GUID* const textFields[2] = {&g_fidLiveFilteringCategoryQuery, &g_fidLiveFilteringRecordQuery};
  for (int at = 0; at < 3; ++at) {
    int has = 0;
    if (!child->hasValue(*numberFields[at], &has) || (has && !child->getInt32Value(*numberFields[at], &numbers[at])))
      return 0;
  }
  for (int at = 0; at < 2; ++at) {
    int has = 0;
    if (!child->hasValue(*textFields[at], &has) || (has && !child->getStringValue(*textFields[at], &texts[at])))
      return 0;
  }
  return m_preselectionQueries.add(catalog, CCatalogLiveQuery(unsigned(numbers[0]), texts[0], unsigned(numbers[1]),
                                                              texts[1], unsigned(numbers[2]), m_roleUID));
}

int CRoleProperties::addCatalog(const CXString& catalog, int id) { return m_catalogs.put(catalog, unsigned(id)); }

int CRoleProperties::hasCatalog(const CXString& catalog, int* found) {
  unsigned id = 0;
  *found = m_catalogs.get(catalog, &id);
  return 1;
}

// ---- From a role pack

int CRoleProperties::initialize(IPack* rolePack, int withRoleUID) {
  if (!initializeCatalogs(rolePack)) return 0;
  for (const tPackList& entry : kPackLists) {
    if (!initializeProperties(rolePack, entry.key, this->*entry.list)) return 0;
  }
  CInterfacePtr<IPack> queries;
  int has = 0;
  if (comFailed(rolePack->getPack("LQer"_4cc, &queries)) || !m_preselectionQueries.initialize(queries, withRoleUID) ||
      comFailed(rolePack->hasKey("RlPm"_4cc, &has))) {
    return 0;
  }
  CInterfacePtr<IPack> roles;
  return !has || (succeeded(rolePack->getPack("RlPm"_4cc, &roles)) && m_roles.initialize(roles));
}

// A catalog name longer than a catalog may be named is refused rather than
// cut, so that it never names another catalog.
int CRoleProperties::initializeCatalogs(IPack* rolePack) {
  int has = 0;
  CInterfacePtr<IPack> catalogs;
  unsigned count = 0;
  if (comFailed(rolePack->hasKey("Cata"_4cc, &has))) return 0;
  if (!has) return 1;
  if (comFailed(rolePack->getPack("Cata"_4cc, &catalogs)) || comFailed(catalogs->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CXString name;
    if (comFailed(catalogs->getIndString(index, &name))) return 0;
    if (name.length() > kMaxCatalogNameLength) return uerNoError(kgdbErrInvalidArgument);
    if (!m_catalogs.put(name, index)) return 0;
  }
  return 1;
}

int CRoleProperties::initializeProperties(IPack* rolePack, unsigned key, CNamedStringIDList& list) {
  int has = 0;
  CInterfacePtr<IPack> properties;
  if (comFailed(rolePack->hasKey(key, &has))) return 0;
  return !has ||
         (succeeded(rolePack->getPack(key, &properties)) && CNamedStringIDList::readProperties(properties, &list));
}
