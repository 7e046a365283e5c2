// The lookups of the role tree on which every role and user operation of
// the user administration sink rests (AuthenticationManagerServer.h): a
// role by name, a named sub-category, the names below a category and a
// role's department. Names become tree paths with every ":" in them
// doubled, so a name with ":" finds its own category and never a deeper one.

#include <climits>

#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

constexpr char kDepartmentMarker[] = "$AssignedDepartment";
constexpr u32 kDepartmentMarkerLength = sizeof kDepartmentMarker - 1;
// Digits of the largest category ID.
constexpr u32 kMaxIDDigits = 10;

// The category at `path`; 0, leaving no error, when there is none.
int categoryAtPath(CAllCategoriesItemCollection* categories, const CXString& path, CCategoryItem** category) {
  int id = 0;
  return silently([&] {
    return categories->getCategoryTreeItemIDByPath(path, &id) && categories->getCategoryItemByID(id, category);
  });
}

// The department ID that a marker's name gives, when it is a number of an
// existing category.
bool departmentOfMarker(CAllCategoriesItemCollection* categories, const CXString& name, int* departmentID) {
  if (!name.startsWith(CXString(kDepartmentMarker), kStringCompareExact)) return false;
  const CXString digits = name.substring(kDepartmentMarkerLength, name.length() - kDepartmentMarkerLength);
  long long id = 0;
  if (!digits.isNumber() || digits.length() > kMaxIDDigits || !digits.stringToInt64(&id) || id > INT_MAX) return false;
  int exists = 0;
  if (!silently([&] { return categories->hasItem(int(id), &exists); }) || !exists) return false;
  *departmentID = int(id);
  return true;
}

}  // namespace

int CAuthenticationManagerServer::getRolesCategoryItem(CAllCategoriesItemCollection* categories,
                                                       CCategoryItem** roles) {
  *roles = nullptr;
  if (!categories) return uerNoError(kgdbErrInvalidArgument);
  int id = 0;
  return categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &id) &&
         categories->getCategoryItemByID(id, roles);
}

int CAuthenticationManagerServer::getRoleCategoryItem(CAuthenticator*, CAllCategoriesItemCollection* categories,
                                                      const CXString& name, int* found, CCategoryItem** role) {
  *found = 0;
  if (role) *role = nullptr;
  if (!categories) return uerNoError(kgdbErrInvalidArgument);
  if (name.isEmpty()) return 1;
  CXString path;
  CAuthenticator::createCategoryTreePathForRole(name, &path);
  CInterfacePtr<CCategoryItem> item;
  *found = categoryAtPath(categories, path, &item);
  if (*found && role) *role = item.detach();
  return 1;
}

int CAuthenticationManagerServer::getSubCategoryItem(CAuthenticator*, CAllCategoriesItemCollection* categories,
                                                     CCategoryItem* parent, const CXString& name, int lookupOnly,
                                                     int* found, CCategoryItem** item) {
  if (found) *found = 0;
  if (item) *item = nullptr;
  if (!categories || !parent) return uerNoError(kgdbErrInvalidArgument);
  CXString parentPath, path;
  if (!parent->getCategoryTreePath(&parentPath)) return 0;
  CAuthenticator::createCategoryTreePath(parentPath, name, &path);
  CInterfacePtr<CCategoryItem> sub;
  const int there = categoryAtPath(categories, path, &sub);
  if (found) *found = there;
  if (!there) {
    if (lookupOnly) return 1;
    // The collection saves what it creates.
    if (!categories->createCategoryItem(parent, CXString(), name, &sub)) return 0;
  }
  if (item) *item = sub.detach();
  return 1;
}

int CAuthenticationManagerServer::getSubCategoryNames(CCategoryItem* category, CStdVector<CXString>* names) {
  if (!category || !names) return uerNoError(kgdbErrInvalidArgument);
  names->clear();
  CInterfacePtr<CCategoryItem> child;
  if (!category->getFirstChildCategoryItem(&child)) return 0;
  while (child) {
    CXString name;
    CInterfacePtr<CCategoryItem> next;
    if (!child->getStringValue(g_fidCategoryName, &name) || !names->add(name) ||
        !child->getNextSiblingCategoryItem(&next)) {
      return 0;
    }
    child = next;
  }
  return 1;
}

int CAuthenticationManagerServer::getRoleDepartmentID(CAllCategoriesItemCollection* categories, CCategoryItem* role,
                                                      int* departmentID) {
  *departmentID = -1;
  if (!categories) return uerNoError(kgdbErrInvalidArgument);
  CStdVector<CXString> names;
  if (!getSubCategoryNames(role, &names)) return 0;
  for (u32 at = 0; at < names.size(); ++at) {
    CXString name;
    if (!names.get(at, &name)) return 0;
    if (departmentOfMarker(categories, name, departmentID)) return 1;
  }
  return 1;
}
