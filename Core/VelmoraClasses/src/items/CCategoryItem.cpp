// The category item (CItem.h): a record of the categories table with its
// place in the tree, made by the category collection, which answers its
// tree questions. Saving, permissions, deletion and the metadata exchange
// of categories are not built yet.

#include <new>

#include "CCategoryItemCollection.h"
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

constexpr int32 kRootID = 0;

// The short ID of `field` in the categories layout.
int shortIDOf(CLayout* layout, const _GUID& field, u32* id) {
  CFieldDefinition* definition = nullptr;
  if (!layout->getFieldDefinition(field, &definition)) return 0;
  const int done = definition->getShortID(id);
  definition->Release();
  return done;
}

}  // namespace

CCategoryItem::CCategoryItem() : CObjectHeap("Category"), CItem("Category") {}

CCategoryItem::~CCategoryItem() = default;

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

int CCategoryItem::getCategoryTreePath(CXString* path) {
  CInterfacePtr<CCategoryItemCollection> collection;
  int id = 0;
  return getCategoryCollection(&collection) && getID(nullptr, &id) && collection->getCategoryTreePath(id, path);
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

int CCategoryItem::createCategoryItems(const CXString& path, CCategoryItem** deepest) {
  CInterfacePtr<CCategoryItemCollection> collection;
  return getCategoryCollection(&collection) && collection->createCategoryItems(this, CXString(), path, deepest);
}
