// The department tree of the users catalog ('GDpt', 'SDpt';
// AuthenticationManagerServer.h): the categories below
// "$Configuration:$Departments", read and written as department packs.
// Department permissions and users' assignments name a department by its
// category ID, so a save renames a department where it stands and never
// makes it anew.
//
// A pack is checked as a whole before anything is written. An ID is taken
// only for a department under the parent where the pack puts it, so no pack
// renames or deletes a category outside the tree (such as "$Roles", or a
// role's own entries), and none moves a department, which the save could
// not do. Sub-departments that a pack leaves out are found by ID, so a
// department renamed to a sibling's name does not save that sibling.

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

// The 'ID  ' of a department that a save makes.
constexpr int kNewDepartment = -1;

// The pack's 'ID  '; kNewDepartment without one.
int departmentIDOf(IPack* department, int* id) {
  int has = 0;
  *id = kNewDepartment;
  return succeeded(department->hasKey(kauthDepartmentIDKey, &has)) &&
         (!has || succeeded(department->getLong(kauthDepartmentIDKey, id)));
}

// The pack's 'Name', which may not be empty.
int departmentNameOf(IPack* department, CXString* name) {
  int has = 0;
  return succeeded(department->hasKey(kauthDepartmentNameKey, &has)) && has &&
         succeeded(department->getString(kauthDepartmentNameKey, name)) && !name->isEmpty();
}

// The pack's 'Kids' and their number; none and 0 without it.
int kidsOf(IPack* department, IPack** kids, unsigned* count) {
  int has = 0;
  *kids = nullptr;
  *count = 0;
  return succeeded(department->hasKey(kauthDepartmentKidsKey, &has)) &&
         (!has || (succeeded(department->getPack(kauthDepartmentKidsKey, kids)) && *kids &&
                   succeeded((*kids)->countItems(count))));
}

int kidAt(IPack* kids, unsigned index, IPack** kid) {
  *kid = nullptr;
  return succeeded(kids->getIndPack(index, kid)) && *kid;
}

int checkDepartment(CAllCategoriesItemCollection* categories, int parentID, IPack* department);

// The sub-departments of the pack of department `id` (kNewDepartment: one
// that the save makes).
int checkKids(CAllCategoriesItemCollection* categories, int id, IPack* department) {
  CInterfacePtr<IPack> kids;
  unsigned count = 0;
  if (!kidsOf(department, &kids, &count)) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> kid;
    if (!kidAt(kids, index, &kid) || !checkDepartment(categories, id, kid)) return 0;
  }
  return 1;
}

// A department pack below `parentID` with everything below it.
int checkDepartment(CAllCategoriesItemCollection* categories, int parentID, IPack* department) {
  CXString name;
  int id = kNewDepartment;
  if (!departmentNameOf(department, &name) || !departmentIDOf(department, &id)) return 0;
  if (id != kNewDepartment) {
    CInterfacePtr<CCategoryItem> present;
    int presentParent = 0;
    if (parentID == kNewDepartment || !categories->getCategoryItemByID(id, &present) ||
        !present->getInt32Value(g_fidCategoryParentID, &presentParent) || presentParent != parentID) {
      return 0;
    }
  }
  return checkKids(categories, id, department);
}

int departmentsRoot(CAllCategoriesItemCollection* categories, CCategoryItem** root) {
  int id = 0;
  return categories->getCategoryTreeItemIDByPath(CXString(kDepartmentsPath), &id) &&
         categories->getCategoryItemByID(id, root);
}

}  // namespace

int CAuthenticationManagerServer::buildDepartmentsPack(CCategoryItem* category, int isRoot, IPack** departments) {
  *departments = nullptr;
  if (!category) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IPack> pack;
  CInterfacePtr<CCategoryItem> child;
  CXString name;
  int id = 0;
  if (comFailed(createRecPackInstance(&pack)) ||
      (!isRoot && (!category->getStringValue(g_fidCategoryName, &name) || !category->getID(nullptr, &id) ||
                   comFailed(pack->putString(kauthDepartmentNameKey, name)) ||
                   comFailed(pack->putLong(kauthDepartmentIDKey, id)))) ||
      !category->getFirstChildCategoryItem(&child)) {
    return 0;
  }
  if (child) {
    CInterfacePtr<IPack> kids;
    if (comFailed(createListPackInstance(&kids))) return 0;
    while (child) {
      CInterfacePtr<IPack> kid;
      CInterfacePtr<CCategoryItem> next;
      if (!buildDepartmentsPack(child, 0, &kid) || comFailed(kids->appendPack(kid)) ||
          !child->getNextSiblingCategoryItem(&next)) {
        return 0;
      }
      child = next;
    }
    if (comFailed(pack->putPack(kauthDepartmentKidsKey, kids))) return 0;
  }
  *departments = pack.detach();
  return 1;
}

int CAuthenticationManagerServer::checkDepartmentsPack(CAllCategoriesItemCollection* categories, CCategoryItem* root,
                                                       IPack* departments) {
  if (!categories || !root || !departments) return uerNoError(kgdbErrInvalidArgument);
  int rootID = 0;
  return (root->getID(nullptr, &rootID) && silently([&] { return checkKids(categories, rootID, departments); })) ||
         uerNoError(kuaErrNoSuchRole);
}

int CAuthenticationManagerServer::saveDepartmentsPack(CAuthenticator* authenticator,
                                                      CAllCategoriesItemCollection* categories, CCategoryItem* parent,
                                                      IPack* departments, CXString* savedName) {
  if (!authenticator || !categories || !departments) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CCategoryItem> category;
  if (parent) {
    CXString name;
    int id = kNewDepartment;
    if (!departmentNameOf(departments, &name)) return uerNoError(kgdbErrInvalidArgument);
    if (!departmentIDOf(departments, &id)) return 0;
    if (savedName) *savedName = name;
    const int written = id == kNewDepartment
                            ? categories->createCategoryItem(parent, CXString(), name, &category)
                            : categories->getCategoryItemByID(id, &category) &&
                                  category->setStringValue(g_fidCategoryName, name) && category->save();
    if (!written) return 0;
  } else if (!departmentsRoot(categories, &category)) {
    return 0;
  }
  CStdVector<int> leftOut;
  CInterfacePtr<IPack> kids;
  unsigned count = 0;
  if (!category->getSubCategories(&leftOut) || !kidsOf(departments, &kids, &count)) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> kid;
    int kidID = kNewDepartment;
    int kept = 0;
    if (!kidAt(kids, index, &kid) || !departmentIDOf(kid, &kidID) ||
        !saveDepartmentsPack(authenticator, categories, category, kid, nullptr) || !leftOut.removeValue(kidID, &kept)) {
      return 0;
    }
  }
  for (u32 index = 0; index < leftOut.size(); ++index) {
    int id = 0;
    CInterfacePtr<CCategoryItem> gone;
    if (!leftOut.get(index, &id)) return 0;
    silently([&] { return categories->getCategoryItemByID(id, &gone) && gone->deleteItem(); });
  }
  return 1;
}

int CAuthenticationManagerServer::getDepartments(IPack** reply) {
  *reply = nullptr;
  tAdministrationScope scope;
  if (!checkConsistency(&scope)) return 0;
  const CWithoutSessionContext asServer;
  CInterfacePtr<CCategoryItem> root;
  if (!silently([&] { return departmentsRoot(scope.categories, &root); })) {
    return succeeded(createRecPackInstance(reply));
  }
  return buildDepartmentsPack(root, 1, reply);
}

int CAuthenticationManagerServer::setDepartments(IPack* request) {
  tAdministrationScope scope;
  if (!checkConsistency(&scope)) return 0;
  if (!scope.isUserAdministrator) return uerNoError(kuaErrNotPermitted);
  if (!request) return 0;
  {
    const CWithoutSessionContext asServer;
    CInterfacePtr<CCategoryItem> root;
    if (!departmentsRoot(scope.categories, &root) || !checkDepartmentsPack(scope.categories, root, request) ||
        !saveDepartmentsPack(scope.authenticator, scope.categories, nullptr, request, nullptr)) {
      return 0;
    }
  }
  return notifyDepartmentStructureChanged();
}
