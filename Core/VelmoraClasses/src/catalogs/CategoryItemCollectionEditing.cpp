// Category editing (CCategoryItemCollection.h): creating, changing and
// deleting categories through the record set's IDBCategories. Each edit
// calls IDBCategories without the collection's lock (the catalog announces
// the change, which takes it) and then mirrors the change on the tree copy,
// so the copy answers for it at once, unless an announcement arrived in
// between: that may be this change's own, already applied, or another
// thread's, after which the mirror could undo it. A creation can undo only
// a deletion, so it is mirrored unless one came in between. The record
// set's own announcement, applied again, is refused silently by the tree
// store.

#include "CCatalog.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "IDBCategories.h"
#include "catalogs/CategoryTreeAccess.h"
#include "dkwCategoryTree.h"
#include "items/CategoryPath.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"

namespace {

constexpr int32 kRootID = 0;
constexpr int32 kUnsavedID = -1;
constexpr int32 kNoOriginal = -1;
constexpr unsigned kTopLevel = 1;

int permitted(CItem* item, const char* permission) {
  return CUserContext::hasPermission(item, CXString(permission), kHasPermissionRecord, __FILE__, __LINE__);
}

int idOf(CCategoryItem* category) {
  int id = kRootID;
  category->getID(nullptr, &id);
  return id;
}

// For withTree when an edit needs the copy loaded only.
int treeLoaded(unsigned char**) { return 1; }

// What deleting `id` deletes first: its related categories, then its
// sub-categories.
int relatedThenChildren(unsigned char** tree, int32 id, CStdVector<int>* ids) {
  for (u32 index = 0, count = dkwCountAliases(tree, id); index < count; ++index) {
    int32 related = -1;
    if (!dkwGetIndAlias(tree, id, index, &related) || !ids->add(related)) return 0;
  }
  for (u32 index = 0, count = dkwCountKids(tree, id); index < count; ++index) {
    int32 child = -1;
    if (!dkwGetIndKid(tree, id, index, &child) || !ids->add(child)) return 0;
  }
  return 1;
}

}  // namespace

// ---- Creation

int CCategoryItemCollection::createItem(const CXString& permissionTemplate, CItem** item) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCategoryItem> made;
  if (!getVelmoraSession(&session) ||
      !CCategoryItem::newObject(session, this, kUnsavedID, kRootID, CXString(), kCategoryNormal, kNoOriginal, 0,
                                kTopLevel, &made) ||
      !prepareNewItem(permissionTemplate, made))
    return 0;
  *item = made.detach();
  return 1;
}

// The all-categories collection hears of the creation at once, so that
// values resolving the new ID do not wait for the catalog's announcement.
int CCategoryItemCollection::createCategory(unsigned long long deletionsBefore, int parent, int original, int id,
                                            tCategoryType kind, const CXString& name,
                                            CAllCategoriesItemCollection* all, unsigned long long allBefore) {
  CuerSilentScope silent;
  mirrorCreation(deletionsBefore, [&](unsigned char** tree) {
    if (kind == kCategoryRelated)
      dkwNewAliasKeyword(tree, parent, original, id, name, nullptr);
    else
      dkwNewKeyword(tree, parent, id, name, kind, nullptr);
  });
  int position = 0;
  int valid = 0;
  if (kind != kCategoryRelated) {
    addItemByID(id, &position, &valid);
    noteSiblingOrderChanged();
  }
  int catalogID = 0;
  CInterfacePtr<CCatalog> catalog;
  if (!all || !getCatalog(&catalog) || !catalog->getID(&catalogID)) return 1;
  return static_cast<CCategoryItemCollection*>(all)->addAnnounced(&allBefore, kind == kCategoryRelated, catalogID,
                                                                  parent, original, id, kind, name);
}

void CCategoryItemCollection::otherAllCategories(CAllCategoriesItemCollection** all) {
  CuerSilentScope silent;
  CInterfacePtr<CCatalog> catalog;
  if (!dynamic_cast<CAllCategoriesItemCollection*>(this) && getCatalog(&catalog))
    catalog->getAllCategoriesItemCollection(all);
}

template <class Add>
int CCategoryItemCollection::createOne(CCategoryItem* parent, CCategoryItem* original,
                                       const CXString& assetHandlingSet, tCategoryType kind, const CXString& name,
                                       Add add, CCategoryItem** created) {
  CInterfacePtr<IDBCategories> categories;
  int id = 0;
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr, nullptr, &categories)) return 0;
  if (!parent || (kind == kCategoryRelated && !original)) return uerNoError(kNotAllowed);
  if (!permitted(parent, "$CreateItem") || !withTree(treeLoaded)) return 0;
  const int parentID = idOf(parent);
  const int originalID = original ? idOf(original) : kNoOriginal;
  CInterfacePtr<CAllCategoriesItemCollection> all;
  otherAllCategories(&all);
  const unsigned long long allBefore = all ? static_cast<CCategoryItemCollection*>(all)->treeDeletions() : 0;
  const unsigned long long before = treeDeletions();
  if (!succeeded(add(categories, parentID, &id))) return 0;
  createCategory(before, parentID, originalID, id, kind, name, all, allBefore);
  CInterfacePtr<CCategoryItem> made;
  if (!getCategoryItemByID(id, &made)) return 0;
  {
    CuerSilentScope silent;
    setInitialItemValues(made);
    readCategoryItemMetadata(made, assetHandlingSet);
  }
  *created = made.detach();
  return 1;
}

int CCategoryItemCollection::createCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet,
                                                const CXString& name, CCategoryItem** created) {
  return createOne(
      parent, nullptr, assetHandlingSet, kCategoryNormal, name,
      [&](IDBCategories* categories, int parentID, int* id) { return categories->addCategory(parentID, name, id); },
      created);
}

int CCategoryItemCollection::createRelatedCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet,
                                                       CCategoryItem* original, const CXString& name,
                                                       CCategoryItem** created) {
  return createOne(
      parent, original, assetHandlingSet, kCategoryRelated, name,
      [&](IDBCategories* categories, int parentID, int* id) {
        return categories->addRelatedCategory(parentID, idOf(original), name, id);
      },
      created);
}

int CCategoryItemCollection::createDirectoryCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet,
                                                         int volumeID, int directoryID, const CXString& name,
                                                         CCategoryItem** created) {
  return createOne(
      parent, nullptr, assetHandlingSet, kCategoryDirectory, name,
      [&](IDBCategories* categories, int parentID, int* id) {
        return categories->addDirectoryCategory(parentID, volumeID, directoryID, name, id);
      },
      created);
}

int CCategoryItemCollection::createPathDirectoryCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet,
                                                             const CXString& folderPath, const CXString& name,
                                                             CCategoryItem** created) {
  return createOne(
      parent, nullptr, assetHandlingSet, kCategoryPathDirectory, name,
      [&](IDBCategories* categories, int parentID, int* id) {
        return categories->addPathDirectoryCategory(parentID, folderPath, name, id);
      },
      created);
}

int CCategoryItemCollection::createURLDirectoryCategoryItem(CCategoryItem* parent, const CXString& assetHandlingSet,
                                                            const CXString& urlPath, const CXString& name,
                                                            CCategoryItem** created) {
  return createOne(
      parent, nullptr, assetHandlingSet, kCategoryURLDirectory, name,
      [&](IDBCategories* categories, int parentID, int* id) {
        return categories->addURLDirectoryCategory(parentID, urlPath, name, id);
      },
      created);
}

// The lock is not held across the chain (each creation calls the catalog),
// so a name that another thread creates meanwhile may be refused as taken.
int CCategoryItemCollection::createCategoryItems(CCategoryItem* parent, const CXString& assetHandlingSet,
                                                 const CXString& path, CCategoryItem** deepest) {
  if (!withTree(treeLoaded)) return 0;
  CInterfacePtr<CCategoryItem> current;
  if (parent) {
    current = parent;
  } else if (!rootItem(&current)) {
    return 0;
  }
  CXString rest = path;
  while (!rest.isEmpty()) {
    const CXString part = takeCategoryNamePart(&rest);
    int32 child = -1;
    CInterfacePtr<CCategoryItem> next;
    bool exists = false;
    if (!withTree([&](unsigned char** tree) {
          exists = dkwGetNamedKid(tree, idOf(current), part, &child) != 0;
          return 1;
        }))
      return 0;
    const int found =
        exists ? getCategoryItemByID(child, &next) : createCategoryItem(current, assetHandlingSet, part, &next);
    if (!found) return 0;
    current = next;
  }
  *deepest = current.detach();
  return 1;
}

// What the metadata bridges supply is stored at once.
int CCategoryItemCollection::readCategoryItemMetadata(CCategoryItem* category, const CXString& assetHandlingSet) {
  return category->readMetadata(assetHandlingSet) && category->save(assetHandlingSet);
}

// ---- Changes

template <class Change, class Mirror>
int CCategoryItemCollection::changeOne(CCategoryItem* category, CCategoryItem* second, bool secondRequired,
                                       Change change, Mirror mirror) {
  CInterfacePtr<IDBCategories> categories;
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr, nullptr, &categories)) return 0;
  if (!category || (secondRequired && !second)) return uerNoError(kNotAllowed);
  if (!permitted(category, "$ModifyItem") || !withTree(treeLoaded)) return 0;
  const int id = idOf(category);
  const int secondID = second ? idOf(second) : kRootID;
  const unsigned long long before = treeChanges();
  if (!change(categories, id, secondID)) return 0;
  mirrorEdit(before, [&](unsigned char** tree) { mirror(tree, id, secondID); }, true);
  return 1;
}

int CCategoryItemCollection::setCategoryName(CCategoryItem* category, const CXString& name) {
  return changeOne(
      category, nullptr, false,
      [&](IDBCategories* categories, int id, int) { return succeeded(categories->setCategoryName(id, name)); },
      [&](unsigned char** tree, int id, int) { dkwSetName(tree, id, name, nullptr, nullptr); });
}

// A related category cannot be a parent: refused before the catalog is
// asked. The root always can.
int CCategoryItemCollection::setParentCategory(CCategoryItem* category, CCategoryItem* parent) {
  return changeOne(
      category, parent, true,
      [&](IDBCategories* categories, int id, int parentID) {
        const int fit = parentID == kRootID || withTree([&](unsigned char** tree) {
                          u32 flags = 0;
                          if (!dkwGetType(tree, parentID, &flags)) return uerNoError(kdkwUnknownCategory);
                          return (flags & kdkwAlias) != 0 ? uerNoError(kNotAllowed) : 1;
                        });
        return fit && succeeded(categories->setParentCategory(id, parentID));
      },
      [&](unsigned char** tree, int id, int parentID) { dkwSetParent(tree, id, parentID, nullptr); });
}

int CCategoryItemCollection::setCategoryToNormal(CCategoryItem* category) {
  return changeOne(
      category, nullptr, false,
      [&](IDBCategories* categories, int id, int) { return succeeded(categories->setCategoryToNormal(id)); },
      [&](unsigned char** tree, int id, int) { dkwSetType(tree, id, kCategoryNormal, nullptr, nullptr); });
}

int CCategoryItemCollection::setRelatedCategory(CCategoryItem* category, CCategoryItem* original) {
  return changeOne(
      category, original, true,
      [&](IDBCategories* categories, int id, int originalID) {
        return succeeded(categories->setRelatedCategory(id, originalID));
      },
      [&](unsigned char** tree, int id, int originalID) { dkwSetAlias(tree, id, originalID, nullptr); });
}

int CCategoryItemCollection::setDirectoryCategory(CCategoryItem* category, int volumeID, int directoryID) {
  return changeOne(
      category, nullptr, false,
      [&](IDBCategories* categories, int id, int) {
        return succeeded(categories->setDirectoryCategory(id, volumeID, directoryID));
      },
      [&](unsigned char** tree, int id, int) { dkwSetType(tree, id, kCategoryDirectory, nullptr, nullptr); });
}

int CCategoryItemCollection::setPathDirectoryCategory(CCategoryItem* category, const CXString& folderPath) {
  return changeOne(
      category, nullptr, false,
      [&](IDBCategories* categories, int id, int) {
        return succeeded(categories->setPathDirectoryCategory(id, folderPath));
      },
      [&](unsigned char** tree, int id, int) { dkwSetType(tree, id, kCategoryPathDirectory, nullptr, nullptr); });
}

int CCategoryItemCollection::setURLDirectoryCategory(CCategoryItem* category, const CXString& urlPath) {
  return changeOne(
      category, nullptr, false,
      [&](IDBCategories* categories, int id, int) {
        return succeeded(categories->setURLDirectoryCategory(id, urlPath));
      },
      [&](unsigned char** tree, int id, int) { dkwSetType(tree, id, kCategoryURLDirectory, nullptr, nullptr); });
}

// Only a top-level category roots a tree of its own: refused before the
// catalog is asked.
int CCategoryItemCollection::setMasterCategory(CCategoryItem* category) {
  return changeOne(
      category, nullptr, false,
      [&](IDBCategories* categories, int id, int) {
        unsigned level = 0;
        category->getLevel(&level);
        if (level != kTopLevel) return uerNoError(kNotTopLevelCategory);
        return succeeded(categories->setMasterCategory(id));
      },
      [&](unsigned char** tree, int id, int) { dkwSetType(tree, id, kCategoryMaster, nullptr, nullptr); });
}

// ---- Deletion

// Related categories go first, then each subtree depth first, then the
// category. What was deleted before a failure stays deleted.
int CCategoryItemCollection::deleteItem(int id) {
  CInterfacePtr<IDBCategories> categories;
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr, nullptr, &categories)) return 0;
  CStdVector<int> first;
  if (!withTree([&](unsigned char** tree) { return relatedThenChildren(tree, id, &first); })) return 0;
  CStdVector<int>::CIterator it;
  first.iterator(&it);
  int next = -1;
  int has = 0;
  // One may be gone meanwhile: deleted with another or by another thread.
  // Each goes through its item, which checks its own permission.
  while (it.next(&next)) {
    CInterfacePtr<CCategoryItem> category;
    if (!hasCategoryTreeItem(next, &has) || (has && (!getCategoryItemByID(next, &category) || !category->deleteItem())))
      return 0;
  }
  const unsigned long long before = treeChanges();
  if (!succeeded(categories->deleteCategory(id))) return 0;
  noteDeletion();
  mirrorEdit(before, [&](unsigned char** tree) { dkwDeleteKeyword(tree, id, nullptr); }, false);
  return 1;
}
