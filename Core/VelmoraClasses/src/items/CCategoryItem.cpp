// The category item (CItem.h): a record of the categories table with its
// place in the tree, made by the category collection, which answers its
// tree questions and makes its sub-categories. Its own save is in
// CategoryItemSave.cpp, its metadata exchange in CategoryItemMetadata.cpp.

#include <new>

#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "comsComponentsFactory.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int32 kRootID = 0;
constexpr int32 kUnsavedID = -1;

// The short ID of `field` in the categories layout.
int shortIDOf(CLayout* layout, const _GUID& field, u32* id) {
  CInterfacePtr<CFieldDefinition> definition;
  return layout->getFieldDefinition(field, &definition) && definition->getShortID(id);
}

}  // namespace

CCategoryItem::CCategoryItem() : CObjectHeap("Category"), CItem("Category") {}

CCategoryItem::~CCategoryItem() { CCategoryItem::reset(); }

int CCategoryItem::newObject(CVelmoraSession* session, CCategoryItemCollection* collection, int id, int parentID,
                             const CXString& name, tCategoryType type, int originalID, int disabled, unsigned level,
                             CCategoryItem** item) {
  CCategoryItem* const made = new (std::nothrow) CCategoryItem;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(session, collection, id, parentID, name, type, originalID, disabled, level)) {
    made->Release();
    return 0;
  }
  *item = made;
  return 1;
}

// The tree fields go into the record as given values: loaded values of a
// stored category, pending changes of a new one.
int CCategoryItem::initialize(CVelmoraSession* session, CCategoryItemCollection* collection, int id, int parentID,
                              const CXString& name, tCategoryType type, int originalID, int disabled,
                              unsigned level) {
  if (!session || !collection) return uerNoError(kMissingMember);
  m_parentID = parentID;
  m_type = type;
  m_disabled = disabled;
  m_level = level;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<IRecord> record;
  u32 parentField = 0;
  u32 nameField = 0;
  u32 typeField = 0;
  CStdSet<_GUID> fields;
  if (!collection->getLayout(&layout) || !succeeded(createRecordInstance(&record)) ||
      !succeeded(record->setID(id)) || !shortIDOf(layout, g_fidCategoryParentID, &parentField) ||
      !shortIDOf(layout, g_fidCategoryName, &nameField) || !shortIDOf(layout, g_fidCategoryType, &typeField) ||
      !succeeded(record->putInteger(parentField, parentID)) || !succeeded(record->putString(nameField, name)) ||
      !succeeded(record->putInteger(typeField, int(type))) || !fields.add(g_fidCategoryParentID) ||
      !fields.add(g_fidCategoryName) || !fields.add(g_fidCategoryType))
    return 0;
  if (type == kCategoryRelated) {
    u32 originalField = 0;
    if (!shortIDOf(layout, g_fidCategoryOriginalID, &originalField) ||
        !succeeded(record->putInteger(originalField, originalID)) || !fields.add(g_fidCategoryOriginalID))
      return 0;
  }
  return CItem::initialize(session, collection, fields, record);
}

// The collection reference goes with the item's; the tree place stays.
void CCategoryItem::reset() {
  Guard guard(m_lock);
  CItem::reset();
}

// ---- Members

int CCategoryItem::getType(tCategoryType* type) {
  *type = m_type;
  return 1;
}

int CCategoryItem::isDisabled(int* disabled) {
  *disabled = m_disabled;
  return 1;
}

int CCategoryItem::getLevel(unsigned int* level) {
  *level = m_level;
  return 1;
}

int CCategoryItem::getCategoryCollection(CCategoryItemCollection** collection) {
  CInterfacePtr<CItemCollection> parent;
  if (!getParent(&parent)) return 0;
  auto* const categories = dynamic_cast<CCategoryItemCollection*>(static_cast<CItemCollection*>(parent));
  if (!categories) return uerNoError(kMissingMember);
  categories->AddRef();
  *collection = categories;
  return 1;
}

// ---- The tree, from the collection

int CCategoryItem::hasSubCategories(int* has) {
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && collection->hasSubCategories(id, has);
}

int CCategoryItem::getSubCategories(CStdVector<int>* ids) {
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && collection->getSubCategories(id, ids);
}

int CCategoryItem::getAllSubCategories(unsigned flagMask, CStdSet<int>* ids) {
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) &&
         collection->getSubCategories(id, flagMask, ids);
}

int CCategoryItem::getOriginalCategory(CCategoryItem** original) {
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && collection->getOriginalCategory(id, original);
}

int CCategoryItem::getRelatedCategories(CStdSet<int>* ids) {
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && collection->getRelatedCategories(id, ids);
}

int CCategoryItem::getParentCategoryItem(CCategoryItem** parent) {
  int id = 0;
  getID(nullptr, &id);
  if (id == kRootID) {
    *parent = nullptr;
    return 1;
  }
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) && collection->getCategoryItemByID(m_parentID, parent);
}

int CCategoryItem::getNextSiblingCategoryItem(CCategoryItem** sibling) {
  int id = 0;
  getID(nullptr, &id);
  if (id == kRootID) {
    *sibling = nullptr;
    return 1;
  }
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) && collection->getNextSiblingCategoryItem(id, sibling);
}

int CCategoryItem::getFirstChildCategoryItem(CCategoryItem** child) {
  *child = nullptr;
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && collection->getFirstChildCategoryItem(id, child);
}

int CCategoryItem::canBeChildOf(CCategoryItem* parent, int* allowed) {
  if (!parent) return uerNoError(kBadArgument);
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  int parentID = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && parent->getID(nullptr, &parentID) &&
         collection->categoryItemCanBeChildOf(id, parentID, allowed);
}

int CCategoryItem::getCategoryTreePath(CXString* path) {
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && collection->getCategoryTreePath(id, path);
}

int CCategoryItem::getCategoryTreePathIDs(CStdVector<int>* ids) {
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && collection->getCategoryTreePathIDs(id, ids);
}

// ---- New sub-categories: the empty set name is the catalog's default set.

int CCategoryItem::createCategoryItem(const CXString& name, CCategoryItem** created) {
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) && collection->createCategoryItem(this, CXString(), name, created);
}

int CCategoryItem::createCategoryItems(const CXString& path, CCategoryItem** deepest) {
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) && collection->createCategoryItems(this, CXString(), path, deepest);
}

int CCategoryItem::createRelatedCategoryItem(CCategoryItem* original, const CXString& name,
                                             CCategoryItem** created) {
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) &&
         collection->createRelatedCategoryItem(this, CXString(), original, name, created);
}

int CCategoryItem::createDirectoryCategoryItem(int volumeID, int directoryID, const CXString& name,
                                               CCategoryItem** created) {
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) &&
         collection->createDirectoryCategoryItem(this, CXString(), volumeID, directoryID, name, created);
}

int CCategoryItem::createPathDirectoryCategoryItem(const CXString& folderPath, const CXString& name,
                                                   CCategoryItem** created) {
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) &&
         collection->createPathDirectoryCategoryItem(this, CXString(), folderPath, name, created);
}

int CCategoryItem::createURLDirectoryCategoryItem(const CXString& urlPath, const CXString& name,
                                                  CCategoryItem** created) {
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) &&
         collection->createURLDirectoryCategoryItem(this, CXString(), urlPath, name, created);
}

// ---- Overridden item operations

int CCategoryItem::setInt32Value(const _GUID& field, int value) {
  CInterfacePtr<CCategoryItemCollection> collection;
  Guard guard(m_lock);
  if (!guard.locked() || !getCategoryCollection(&collection) || !CItem::setInt32Value(field, value)) return 0;
  if (field == g_fidCategoryType) {
    m_type = tCategoryType(value);
    return 1;
  }
  if (field != g_fidCategoryParentID) return 1;
  m_parentID = value;
  if (value == kRootID) {
    m_level = 1;
    return 1;
  }
  CInterfacePtr<CCategoryItem> parent;
  unsigned level = 0;
  if (!collection->getCategoryItemByID(value, &parent) || !parent->getLevel(&level)) return 0;
  m_level = level + 1;
  return 1;
}

// A stored category's permission entry is fetched once: after that the
// loaded record has it, or marks it undefined. A new category has only
// what was given to it.
int CCategoryItem::getPermissions(CPermissions* permissions) {
  CInterfacePtr<CCategoryItemCollection> collection;
  if (!getCategoryCollection(&collection)) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  if (m_type == kCategoryRoot) return 1;
  IRecord* const loaded = loadedRecord_locked();
  int id = kUnsavedID;
  int has = 0;
  int undefined = 0;
  getID(nullptr, &id);
  if (id == kUnsavedID) return CItem::getPermissions(permissions);
  if (!succeeded(loaded->hasFieldEntry(kRecordEntryPermissions, &has)) ||
      !succeeded(loaded->isEntryUndefined(kRecordEntryPermissions, &undefined)))
    return 0;
  if (!has && !undefined && !collection->getPermissions(loaded)) return 0;
  return CItem::getPermissions(permissions);
}

int CCategoryItem::deleteItem() {
  CInterfacePtr<CCategoryItemCollection> collection;
  if (!getCategoryCollection(&collection)) return 0;
  {
    Guard guard(m_lock);
    if (!guard.locked() || !hasDeletePermission() || !removeMetadata_locked()) return 0;
  }
  int id = 0;
  getID(nullptr, &id);
  return collection->deleteItem(id);
}
