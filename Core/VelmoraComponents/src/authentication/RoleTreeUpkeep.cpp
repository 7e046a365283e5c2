// The upkeep of the role tree when a catalog or a set gets a new name or a
// set is deleted: the role categories that carry the old name follow, and
// the roles touched are told (Authenticator.h).

#include <set>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

constexpr char kCatalogsCategory[] = "$Catalogs";

// A catalog's category: its parent is a role's "$Catalogs".
int isRoleCatalog(int rolesID, CCategoryItem* category, const CXString&, CXString* roleName, int* kept) {
  CInterfacePtr<CCategoryItem> catalogs;
  CInterfacePtr<CCategoryItem> role;
  CInterfacePtr<CCategoryItem> roles;
  CXString name;
  int parentID = -1;
  *kept = 0;
  if (!category->getParentCategoryItem(&catalogs)) return 0;
  if (!catalogs) return 1;
  if (!catalogs->getStringValue(g_fidCategoryName, &name)) return 0;
  if (name != CXString(kCatalogsCategory)) return 1;
  if (!catalogs->getParentCategoryItem(&role)) return 0;
  if (!role) return 1;
  if (!role->getParentCategoryItem(&roles) || (roles && !roles->getID(nullptr, &parentID))) return 0;
  if (parentID != rolesID) return 1;
  *kept = 1;
  return role->getStringValue(g_fidCategoryName, roleName);
}

// A set entry of the kind, at the role or the catalog level.
int isSetEntry(int rolesID, CCategoryItem* category, const CXString& kindName, CXString* roleName, int* kept) {
  return isValidSetCategory(rolesID, category, kindName, 1, roleName, kept);
}

}  // namespace

int CAuthenticator::changeRoleTreeCategories(const CXString& name, const CXString* newName,
                                             int (*keep)(int rolesID, CCategoryItem* category,
                                                         const CXString& kindName, CXString* roleName, int* kept),
                                             const CXString& kindName) {
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  std::set<CXString> touched;
  int result = 1;
  {
    tMainGuard guard(m_lock);
    if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
    // Whoever renamed the catalog or the set, the roles follow.
    const CWithoutSessionContext asServer;
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    CStdVector<int> ids;
    int rolesID = 0;
    if (!catalog->getAllCategoriesItemCollection(&categories) ||
        !categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID) ||
        !categories->getCategoryTreeItemIDsByName(rolesID, kQueryFindEqual, kStringCompareExact, name, &ids)) {
      return 0;
    }
    for (u32 at = 0; result && at < ids.size(); ++at) {
      int id = 0;
      int kept = 0;
      CXString roleName;
      CInterfacePtr<CCategoryItem> category;
      int exists = 0;
      // An entry below one deleted before it went with it.
      result = ids.get(at, &id) && categories->hasItem(id, &exists);
      if (!result || !exists) continue;
      result = categories->getCategoryItemByID(id, &category) && keep(rolesID, category, kindName, &roleName, &kept);
      if (!result || !kept) continue;
      result = newName ? category->setStringValue(g_fidCategoryName, *newName) && category->save()
                       : category->deleteItem();
      if (result) touched.insert(roleName);
    }
  }
  for (const CXString& role : touched) roleUpdated(role);
  return result;
}

int CAuthenticator::catalogNameChanged(const CXString& oldName, const CXString& newName) {
  return changeRoleTreeCategories(oldName, &newName, isRoleCatalog, CXString());
}

int CAuthenticator::renameUserSet(int setType, const CXString& oldName, const CXString& newName) {
  CXString kindName;
  getMappedPropertyName(setType, &kindName);
  if (kindName.isEmpty()) return 1;
  return changeRoleTreeCategories(oldName, &newName, isSetEntry, kindName);
}

int CAuthenticator::deleteUserSet(int setType, const CXString& name) {
  CXString kindName;
  getMappedPropertyName(setType, &kindName);
  if (kindName.isEmpty()) return 1;
  return changeRoleTreeCategories(name, nullptr, isSetEntry, kindName);
}
