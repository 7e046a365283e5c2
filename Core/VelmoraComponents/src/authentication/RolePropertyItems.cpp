// A role's properties as a role pack carries them to an administration
// client, and the names in use across all roles
// (AuthenticationManagerServer.h). The lists are those of the role reader
// (options/RoleProperties.h), read exactly as stored, so that the client's
// reader of the pack sees the role as the catalog holds it.

#include <vector>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/RolePropertyKinds.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "options/RoleProperties.h"

namespace {

// Turns a role's stored properties into pack entries and gathers the names in use from the
// category tree. addRolePermissionsAndConversionsToPack has readStoredRole load the role, builds
// one item for each row of kRolePropertyKinds with buildKindPack, and then puts the items under
// their keys. getAllUsedPermissionsPack walks the roles and collects into one shared set, using
// getAllUsedEntitiesOfCategory for role-wide names and addCatalogPermissions for those of the
// role's catalogs. In these walks a missing category counts as empty, not as a failure.
constexpr char kPermissionsKind[] = "$Permissions";
constexpr char kCatalogsCategory[] = "$Catalogs";
constexpr char kSchedulerJobsKind[] = "$SchedulerJobs";

// The named-ID properties pack of one kind.
int buildKindPack(const tRolePropertyKind& kind, const CRoleProperties& role, IPack** pack) {
  // The table holds pointers to members of CUserProperties, so the same code reads whichever list
  // the row names.
  const CNamedStringIDList& list = role.*kind.list;
  // A null catalog argument leaves out the per-catalog part: "$Permissions" passes its catalogs,
  // "$ServerPermissions" passes null.
  return CNamedStringIDList::buildProperties(list.names(), &list.globalIDs(),
                                             kind.perCatalog ? &list.catalogs() : nullptr, pack);
}

// Adds the names directly below each of the role's catalogs' "$Permissions".
int addCatalogPermissions(CAllCategoriesItemCollection* categories, CCategoryItem* role,
                          CStdSet<CXString>* names) {
  CInterfacePtr<CCategoryItem> catalogs;
  CInterfacePtr<CCategoryItem> catalog;
  int found = 0;
  // The 1 asks for a lookup only, so reading a role without "$Catalogs" does not create that
  // category; found stays 0 instead.
  if (!CAuthenticationManagerServer::getSubCategoryItem(nullptr, categories, role, CXString(kCatalogsCategory), 1,
                                                        &found, &catalogs)) {
    return 0;
  }
  if (!found) return 1;
  if (!catalogs->getFirstChildCategoryItem(&catalog)) return 0;
  while (catalog) {
    CInterfacePtr<CCategoryItem> next;
    if (!CAuthenticationManagerServer::getAllUsedEntitiesOfCategory(categories, catalog, CXString(kPermissionsKind),
                                                                    names) ||
        !catalog->getNextSiblingCategoryItem(&next)) {
      return 0;
    }
    catalog = next;
  }
  return 1;
}

}  // namespace

int readStoredRole(CRoleProperties* reader, CCatalog* usersCatalog, int roleID, const CXString& roleName) {
  CXString roleUID;
  // The unique ID is derived from the role's name, so roleName must be the name stored for roleID.
  CAuthenticator::createUniqueRoleID(roleName, &roleUID);
  if (!reader->initialize(roleID, roleUID, 0, usersCatalog)) return 0;
  CNamedStringIDList& jobs = reader->m_schedulerJobs;
  // Both are copies. The jobs found in the catalog are added to them, and the reader's own list
  // changes only after that read has succeeded.
  tNameTable names = jobs.names();
  CStdSet<int> global = jobs.globalIDs();
  if (!reader->addPermissionsToList(roleID, CXString(kSchedulerJobsKind), names, global)) return 0;
  tNameTable::CIterator it;
  CXString name;
  int id = 0;
  if (!names.iterator(&it)) return 0;
  while (it.next(&name, &id)) {
    if (!jobs.putNameEntry(name, id)) return 0;
  }
  // The list keeps names and global IDs apart, so writing back the names alone would not make the
  // jobs role-wide entries.
  return jobs.setGlobalObjectIDs(global);
}

int CAuthenticationManagerServer::addRolePermissionsAndConversionsToPack(CAuthenticator* authenticator,
                                                                         CCatalog* usersCatalog, CCategoryItem* role,
                                                                         IPack* rolePack) {
  if (!authenticator || !usersCatalog || !role || !rolePack) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> roles;
  int rolesID = 0;
  int parentID = 0;
  int roleID = 0;
  CXString name;
  if (!usersCatalog->getAllCategoriesItemCollection(&categories) || !getRolesCategoryItem(categories, &roles) ||
      !roles->getID(nullptr, &rolesID) || !role->getInt32Value(g_fidCategoryParentID, &parentID)) {
    return 0;
  }
  // Only a direct child of the roles category is a role. With the roles category at ID 40, an item
  // whose parent is 52, such as a category inside a role, is refused.
  if (parentID != rolesID) return uerNoError(kgdbErrInvalidArgument);
  CRoleProperties stored(authenticator, usersCatalog);
  if (!role->getID(nullptr, &roleID) || !role->getStringValue(g_fidCategoryName, &name) ||
      !readStoredRole(&stored, usersCatalog, roleID, name)) {
    return 0;
  }
  // Every item is built before the first is put: a pack gets all of them
  // or, unless putting fails, none.
  std::vector<CInterfacePtr<IPack>> items(std::size(kRolePropertyKinds) + 1);
  // The table has 17 rows, so items has 18 slots: 0 to 16 follow the table, and slot 17 takes the
  // preselection queries.
  for (size_t at = 0; at < std::size(kRolePropertyKinds); ++at) {
    if (!buildKindPack(kRolePropertyKinds[at], stored, &items[at])) return 0;
  }
  if (!stored.m_preselectionQueries.toPack(&items.back())) return 0;
  // Uses the same index as the building loop; that alone ties each item to its key.
  for (size_t at = 0; at < std::size(kRolePropertyKinds); ++at) {
    if (comFailed(rolePack->putPack(kRolePropertyKinds[at].key, items[at]))) return 0;
  }
  return succeeded(rolePack->putPack(kauthPreselectionQueriesKey, items.back()));
}

// Adds to `names` without clearing it, which lets callers gather several categories into one set.
int CAuthenticationManagerServer::getAllUsedEntitiesOfCategory(CAllCategoriesItemCollection* categories,
                                                               CCategoryItem* category, const CXString& name,
                                                               CStdSet<CXString>* names) {
  if (!categories || !category || !names) return uerNoError(kgdbErrInvalidArgument);
  CXString path;
  if (!category->getCategoryTreePath(&path)) return 0;
  // For a category at path P and the name "$Permissions", the lookup goes to P:$Permissions.
  path += CXString(":") + name;
  int id = 0;
  CInterfacePtr<CCategoryItem> below;
  // A role or catalog often has no category of this kind, so a failed lookup ends in success with
  // `names` unchanged. The second lookup runs only when the first has filled id.
  if (!silently([&] {
        return categories->getCategoryTreeItemIDByPath(path, &id) && categories->getCategoryItemByID(id, &below);
      })) {
    return 1;
  }
  CStdVector<CXString> found;
  if (!getSubCategoryNames(below, &found)) return 0;
  for (u32 at = 0; at < found.size(); ++at) {
    CXString entry;
    if (!found.get(at, &entry) || !names->add(entry)) return 0;
  }
  return 1;
}

// Covers all roles, with no regard to department. A permission that one role holds role-wide and
// another holds in a catalog appears once in the list.
int CAuthenticationManagerServer::getAllUsedPermissionsPack(CAllCategoriesItemCollection* categories,
                                                            IPack** names) {
  *names = nullptr;
  if (!categories) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CCategoryItem> roles;
  CInterfacePtr<CCategoryItem> role;
  CStdSet<CXString> used;
  if (!getRolesCategoryItem(categories, &roles) || !roles->getFirstChildCategoryItem(&role)) return 0;
  while (role) {
    CInterfacePtr<CCategoryItem> next;
    if (!getAllUsedEntitiesOfCategory(categories, role, CXString(kPermissionsKind), &used) ||
        !addCatalogPermissions(categories, role, &used) || !role->getNextSiblingCategoryItem(&next)) {
      return 0;
    }
    role = next;
  }
  // The list is made only after the whole walk; a failure on the way leaves *names null rather
  // than a partial list.
  return copySetToListPack(used, names);
}
