// The category tree through the cataloger asset tag (CCatalogerAssetTag.h):
// questions about a category, the look-up of categories by path, by
// Macintosh folder, by file-system path and by folder URL, and their
// creation below a parent (0: the root of the categories field). Lookups
// that find nothing fail without an error of their own, except the one by
// folder IDs; creations leave the category collection's errors.

#include "CCatalogerAssetTag.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "cataloging/AssetTagValue.h"
#include "cataloging/CatalogerAssetTagErrors.h"
#include "ofiFiles.h"
#include "uerErrors.h"

namespace {

CXString textOf(const unsigned short* units) { return units ? CXString(units) : CXString(); }

int idOf(CCategoryItem* category, int* id) {
  category->getID(nullptr, id);
  return 1;
}

// Stores `url` as the folder URL of `category` unless it has one, and
// saves it under `setName`; silently, as a side step of a look-up.
void fillURLFolderPath(CCategoryItem* category, const CXString& url, const CXString& setName) {
  CuerSilentScope silent;
  CXString stored;
  int has = 0;
  if (!category->hasValue(g_fidCategoryURLFolderPath, &has) ||
      (has && !category->getStringValue(g_fidCategoryURLFolderPath, &stored)))
    return;
  if (stored.isEmpty() && category->setStringValue(g_fidCategoryURLFolderPath, url)) category->save(setName);
}

}  // namespace

int CCatalogerAssetTag::categoryByID(int id, CCategoryItem** category) {
  if (!m_allCategories) return uerNoError(kTagOperationRefused);
  return m_allCategories->getCategoryItemByID(id, category);
}

// ---- Questions about one category

int CCatalogerAssetTag::getCategoryName(int id, unsigned short** name) {
  CXString text;
  *name = nullptr;
  return m_allCategories ? getCategoryNameByID(m_allCategories, id, &text) && text.getNewUString(name)
                         : uerNoError(kTagOperationRefused);
}

int CCatalogerAssetTag::getCategoryType(int id, unsigned* type) {
  CInterfacePtr<CCategoryItem> category;
  tCategoryType kind = 0;
  if (!categoryByID(id, &category) || !category->getType(&kind)) return 0;
  *type = kind;
  return 1;
}

int CCatalogerAssetTag::getParentCategory(int id, int* parent) {
  CInterfacePtr<CCategoryItem> category, above;
  return categoryByID(id, &category) && category->getParentCategoryItem(&above) && above && idOf(above, parent);
}

int CCatalogerAssetTag::countSubCategories(int id, unsigned* count) {
  CInterfacePtr<CCategoryItem> category;
  CStdVector<int> subs;
  if (!categoryByID(id, &category) || !category->getSubCategories(&subs)) return 0;
  *count = subs.size();
  return 1;
}

int CCatalogerAssetTag::getIndSubCategory(int id, unsigned index, int* sub) {
  CInterfacePtr<CCategoryItem> category;
  CStdVector<int> subs;
  return categoryByID(id, &category) && category->getSubCategories(&subs) && index < subs.size() &&
         subs.get(index, sub);
}

// ---- Look-ups

// Below the root the path is looked up there first, then from the top of
// the tree. The look-up starts at the root category itself, not at a path
// made of its name: a root below the top level (the deepest existing part
// of a master category path) is found all the same.
int CCatalogerAssetTag::findCategory(const unsigned short* path, int* id) {
  if (!m_allCategories) return uerNoError(kTagOperationRefused);
  CuerSilentScope silent;
  const CXString wanted = textOf(path);
  int root = 0;
  getRootCategory(g_fidCategories, &root);
  CInterfacePtr<CCategoryItem> below;
  if (root != 0 && m_allCategories->getCategoryItemByID(root, &below) &&
      m_allCategories->getCategoryTreeItemIDByPath(below, wanted, id))
    return 1;
  return m_allCategories->getCategoryTreeItemIDByPath(wanted, id);
}

int CCatalogerAssetTag::findDirIDCategory(unsigned volume, unsigned directory, int* id) {
  if (!m_allCategories) return uerNoError(kTagOperationRefused);
  CStdSet<int> ids;
  int lowest = 0;
  {
    CuerSilentScope silent;
    const tCategoryCondition conditions[] = {
        {g_fidCategoryMacVolumeID, kQueryOr, kPackLongType, reinterpret_cast<const unsigned char*>(&volume), 4},
        {g_fidCategoryMacDirectoryID, kQueryAnd, kPackLongType, reinterpret_cast<const unsigned char*>(&directory), 4},
    };
    if (categoryIDsWhere(conditions, 2, &ids) && !ids.isEmpty() && ids.getFirstAndRemove(&lowest)) {
      *id = lowest;
      return 1;
    }
  }
  return uerNoError(kTagNoDirectoryCategory);
}

int CCatalogerAssetTag::findDirectoryCategory(const unsigned short* url, unsigned volume, unsigned directory, int* id) {
  const CXString folder = textOf(url);
  if (!folder.isEmpty() && findURLPathCategory(url, id)) return 1;
  if (!findDirIDCategory(volume, directory, id)) return 0;
  CInterfacePtr<CCategoryItem> category;
  if (!folder.isEmpty() && categoryByID(*id, &category)) fillURLFolderPath(category, folder, m_assetHandlingSetName);
  return 1;
}

// A category known by its Windows folder path learns the folder's URI.
int CCatalogerAssetTag::findDirPathCategory(const unsigned short* path, int* id) {
  if (!m_allCategories) return uerNoError(kTagOperationRefused);
  const CXString folder = textOf(path);
  CXString uri;
  int found = 0;
  CInterfacePtr<CCategoryItem> category;
  {
    CuerSilentScope silent;
    if (!ufiGetURIfromWindowsPath(folder, &uri) ||
        !findCategoryByStringFieldValue(g_fidCategoryURLFolderPath, uri, &found, id, nullptr))
      return 0;
    if (found) return 1;
    if (!findCategoryByStringFieldValue(g_fidCategoryWinFolderPath, folder, &found, id, &category) || !found) return 0;
  }
  fillURLFolderPath(category, uri, m_assetHandlingSetName);
  return 1;
}

int CCatalogerAssetTag::findURLPathCategory(const unsigned short* url, int* id) {
  if (!m_allCategories) return uerNoError(kTagOperationRefused);
  CuerSilentScope silent;
  int found = 0;
  return findCategoryByStringFieldValue(g_fidCategoryURLFolderPath, textOf(url), &found, id, nullptr) && found;
}

// ---- Creation

int CCatalogerAssetTag::parentCategory(int parent, CCategoryItem** category) {
  if (!m_allCategories) return uerNoError(kTagOperationRefused);
  if (parent == 0) getRootCategory(g_fidCategories, &parent);
  return m_allCategories->getCategoryItemByID(parent, category);
}

int CCatalogerAssetTag::addCategory(const unsigned short* path, int parent, int* id) {
  CInterfacePtr<CCategoryItem> above, made;
  return parentCategory(parent, &above) &&
         m_allCategories->createCategoryItems(above, m_assetHandlingSetName, textOf(path), &made) && idOf(made, id);
}

int CCatalogerAssetTag::addDirIDCategory(unsigned volume, unsigned directory, const unsigned short* name, int parent,
                                         int* id) {
  CInterfacePtr<CCategoryItem> above, made;
  return parentCategory(parent, &above) &&
         m_allCategories->createDirectoryCategoryItem(above, m_assetHandlingSetName, int(volume), int(directory),
                                                      textOf(name), &made) &&
         idOf(made, id);
}

int CCatalogerAssetTag::addDirectoryCategory(int parent, const unsigned short* url, unsigned volume, unsigned directory,
                                             const unsigned short* name, int* id) {
  CInterfacePtr<CCategoryItem> above, made;
  const CXString folder = textOf(url);
  if (!parentCategory(parent, &above) ||
      !m_allCategories->createDirectoryCategoryItem(above, m_assetHandlingSetName, int(volume), int(directory),
                                                    textOf(name), &made))
    return 0;
  idOf(made, id);
  return folder.isEmpty() ||
         (made->setStringValue(g_fidCategoryURLFolderPath, folder) && made->save(m_assetHandlingSetName));
}

int CCatalogerAssetTag::addDirPathCategory(const unsigned short* path, const unsigned short* name, int parent,
                                           int* id) {
  CInterfacePtr<CCategoryItem> above, made;
  return parentCategory(parent, &above) &&
         m_allCategories->createPathDirectoryCategoryItem(above, m_assetHandlingSetName, textOf(path), textOf(name),
                                                          &made) &&
         idOf(made, id);
}

int CCatalogerAssetTag::addURLPathCategory(const unsigned short* url, const unsigned short* name, int parent, int* id) {
  CInterfacePtr<CCategoryItem> above, made;
  return parentCategory(parent, &above) &&
         m_allCategories->createURLDirectoryCategoryItem(above, m_assetHandlingSetName, textOf(url), textOf(name),
                                                         &made) &&
         idOf(made, id);
}

int CCatalogerAssetTag::addRelatedCategory(const unsigned short* name, int parent, int target, int* id) {
  CInterfacePtr<CCategoryItem> above, original, made;
  return parentCategory(parent, &above) && m_allCategories->getCategoryItemByID(target, &original) &&
         m_allCategories->createRelatedCategoryItem(above, m_assetHandlingSetName, original, textOf(name), &made) &&
         idOf(made, id);
}
