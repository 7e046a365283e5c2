// Copying the field values of one item into another (CUtils.h): fields are
// matched by GUID, what the target cannot take is passed over, what the
// source lacks is cleared, string lists are carried by their enumeration
// IDs, an asset record's categories are re-created by path in the target
// catalog, and the rows of sub-tables are copied row by row.

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdArray.h"
#include "CStringEnumFieldValue.h"
#include "CUtils.h"
#include "FieldIdentifiers.h"
#include "uerErrors.h"

namespace {

constexpr char kRecordsTable[] = "AssetRecords";
// A category of the catalog's root level, and the category type of a
// master category and of a related one.
constexpr unsigned kRootLevel = 0;
constexpr int kMasterCategoryType = 64;
constexpr int kRelatedCategoryType = 4;

// Field type codes of CFieldDefinition::getFieldType.
enum tFieldType : u32 {
  kStringField = 0,
  kBooleanField = 1,
  kInt32Field = 2,
  kRealField = 3,
  kDateField = 4,
  kBinaryField = 5,
  kPictureField = 6,
  kStringListField = 7,
  kOtherBinaryField = 8,
  kInt64Field = 9,
  kTableField = 10,
};

// Reads a value of one kind from the source and writes it to the target.
template <class Value, class Get, class Set>
int carry(CItem* source, CItem* target, const _GUID& field, Get get, Set set) {
  Value value{};
  return (source->*get)(field, &value) && (target->*set)(field, value);
}

// One copy: the two items, what is passed over, and what the passes share.
class CFieldValueCopy {
 public:
  CFieldValueCopy(CItem* source, CItem* target, const CStdSet<_GUID>& excluded, int keepDifferingStringLists)
      : m_source(source), m_target(target), m_excluded(excluded), m_keepDiffering(keepDifferingStringLists) {}

  int prepare(CStdSet<_GUID>* fields, int* isRecords);
  int copyField(const _GUID& uid);
  int copyCategories();
  int copyRows();

 private:
  int takesField(const _GUID& field, bool* takes);
  int carryValue(const _GUID& field, u32 type);
  int copyStringList(const _GUID& field);
  int sameEntries(CStringEnumFieldValue* first, CStringEnumFieldValue* second, bool* same);
  int setCategoryType(CStringEnumFieldValue* value, bool* handled);
  int targetCategoryOf(CAllCategoriesItemCollection* sourceTree, CAllCategoriesItemCollection* targetTree, int id,
                       int* targetID, bool* known);
  int createCategoryChain(CCategoryItem* category, const CXString& path, CAllCategoriesItemCollection* targetTree,
                          int* targetID);
  int copyRowsOf(const _GUID& field);

  CItem* const m_source;
  CItem* const m_target;
  const CStdSet<_GUID>& m_excluded;
  const int m_keepDiffering;
  CInterfacePtr<CItemCollection> m_targetCollection;
  CInterfacePtr<CCatalog> m_sourceCatalog;
  CInterfacePtr<CCatalog> m_targetCatalog;
  CInterfacePtr<CLayout> m_sourceLayout;
  CInterfacePtr<CLayout> m_targetLayout;
  CStdVector<_GUID> m_tableFields;
};

int CFieldValueCopy::prepare(CStdSet<_GUID>* fields, int* isRecords) {
  CInterfacePtr<CItemCollection> sourceCollection;
  CXString table;
  if (!m_source->getParent(&sourceCollection) || !m_target->getParent(&m_targetCollection) ||
      !sourceCollection->getTableName(&table) || !sourceCollection->getCatalog(&m_sourceCatalog) ||
      !m_targetCollection->getCatalog(&m_targetCatalog) || !m_sourceCatalog->getLayout(table, &m_sourceLayout) ||
      !m_targetCatalog->getLayout(table, &m_targetLayout)) {
    return 0;
  }
  *isRecords = table == CXString(kRecordsTable) ? 1 : 0;
  return m_sourceLayout->getFieldUIDs(0, fields);
}

// Whether the target's layout defines the field and lets it be edited;
// these questions may fail, which only passes the field over.
int CFieldValueCopy::takesField(const _GUID& field, bool* takes) {
  CuerSilentScope silent;
  int defined = 0;
  CInterfacePtr<CFieldDefinition> definition;
  int editable = 0;
  *takes = m_targetLayout->hasFieldDefinition(field, &defined) && defined &&
           m_targetLayout->getFieldDefinition(field, &definition) && definition->isEditable(&editable, nullptr) &&
           editable;
  return 1;
}

int CFieldValueCopy::copyField(const _GUID& uid) {
  CInterfacePtr<CFieldDefinition> definition;
  int kind = 0;
  _GUID field = uid;
  if (!m_sourceLayout->getFieldDefinition(uid, &definition) ||
      !definition->getMultipleLanguagesInformation(&kind, nullptr, &field)) {
    return 0;
  }
  // A language variant is addressed by its language field.
  if (kind != 1) field = uid;
  if (m_excluded.contains(field)) return 1;
  int sourceHas = 0;
  {
    CuerSilentScope silent;
    if (!m_source->hasValue(field, &sourceHas)) sourceHas = 0;
  }
  bool takes = false;
  if (!takesField(field, &takes) || !takes) return 1;
  if (!sourceHas) {
    int targetHas = 0;
    return !m_target->hasValue(field, &targetHas) || !targetHas || m_target->clearValue(field);
  }
  u32 type = 0;
  return definition->getFieldType(&type) && carryValue(field, type);
}

int CFieldValueCopy::carryValue(const _GUID& field, u32 type) {
  switch (type) {
    case kStringField:
      // The categories come with the category pass.
      return field == g_fidCategories ||
             carry<CXString>(m_source, m_target, field, &CItem::getStringValue, &CItem::setStringValue);
    case kBooleanField:
      return carry<int>(m_source, m_target, field, &CItem::getBooleanValue, &CItem::setBooleanValue);
    case kInt32Field:
      return carry<int>(m_source, m_target, field, &CItem::getInt32Value, &CItem::setInt32Value);
    case kRealField:
      return carry<double>(m_source, m_target, field, &CItem::getRealValue, &CItem::setRealValue);
    case kDateField:
      return carry<unsigned>(m_source, m_target, field, &CItem::getDateValue, &CItem::setDateValue);
    case kInt64Field:
      return carry<long long>(m_source, m_target, field, &CItem::getInt64Value, &CItem::setInt64Value);
    case kBinaryField:
    case kPictureField:
    case kOtherBinaryField: {
      CStdArray<unsigned char> bytes;
      return m_source->getBinaryValue(field, &bytes) && m_target->setBinaryValue(field, bytes.elements, bytes.count);
    }
    case kStringListField:
      return copyStringList(field);
    case kTableField:
      return m_tableFields.add(field);
    default:
      return 1;
  }
}

int CFieldValueCopy::copyStringList(const _GUID& field) {
  CInterfacePtr<CStringEnumFieldValue> sourceValue;
  CInterfacePtr<CStringEnumFieldValue> targetValue;
  int sourceHas = 0;
  if (!m_source->getStringEnumValue(field, &sourceValue) || !m_target->getStringEnumValue(field, &targetValue) ||
      !sourceValue->hasValue(&sourceHas)) {
    return 0;
  }
  if (!sourceHas) return 1;
  if (m_keepDiffering) {
    int targetHas = 0;
    bool same = true;
    if (!targetValue->hasValue(&targetHas) || (targetHas && !sameEntries(sourceValue, targetValue, &same))) return 0;
    if (!same) return 1;
  }
  if (field == g_fidCategoryType &&
      dynamic_cast<CCategoryItemCollection*>(static_cast<CItemCollection*>(m_targetCollection))) {
    bool handled = false;
    if (!setCategoryType(sourceValue, &handled)) return 0;
    if (handled) return 1;
  }
  CInterfacePtr<CStringEnumFieldValue> written;
  CStdSet<int> ids;
  return m_source->getStringEnumValue(field, &written) && sourceValue->getIDs(&ids) && written->setIDs(ids) &&
         m_target->setStringEnumValue(field, written);
}

int CFieldValueCopy::sameEntries(CStringEnumFieldValue* first, CStringEnumFieldValue* second, bool* same) {
  CStdSet<int> firstIDs;
  CStdSet<int> secondIDs;
  CXString firstText;
  CXString secondText;
  if (!first->getIDs(&firstIDs) || !second->getIDs(&secondIDs) || !first->getDisplayString(&firstText) ||
      !second->getDisplayString(&secondText)) {
    return 0;
  }
  *same = firstIDs.size() == secondIDs.size() && firstText == secondText;
  return 1;
}

// A master category's type is set on a target category and saved at once;
// a related category's is not carried. Other types are written as lists.
int CFieldValueCopy::setCategoryType(CStringEnumFieldValue* value, bool* handled) {
  int id = 0;
  if (!value->getID(&id)) return 0;
  *handled = id == kMasterCategoryType || id == kRelatedCategoryType;
  if (id != kMasterCategoryType || !dynamic_cast<CCategoryItem*>(m_target)) return 1;
  return m_target->setInt32Value(g_fidCategoryType, kMasterCategoryType) && m_target->save();
}

int CFieldValueCopy::copyCategories() {
  auto* const sourceRecord = dynamic_cast<CRecordItem*>(m_source);
  if (!sourceRecord) return 1;
  auto* const targetRecord = dynamic_cast<CRecordItem*>(m_target);
  CInterfacePtr<CCategoriesFieldValue> sourceCategories;
  CStdSet<int> ids;
  CInterfacePtr<CAllCategoriesItemCollection> sourceTree;
  CInterfacePtr<CAllCategoriesItemCollection> targetTree;
  if (!sourceRecord->getCategoriesValue(&sourceCategories) || !sourceCategories->getIDs(&ids) ||
      !m_sourceCatalog->getAllCategoriesItemCollection(&sourceTree) ||
      !m_targetCatalog->getAllCategoriesItemCollection(&targetTree)) {
    return 0;
  }
  // The categories found or made join those the target has.
  const bool assigns = !ids.isEmpty() && targetRecord;
  CInterfacePtr<CCategoriesFieldValue> targetCategories;
  if (assigns && !targetRecord->getCategoriesValue(&targetCategories)) return 0;
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  int id = 0;
  while (it.next(&id)) {
    int targetID = 0;
    bool known = false;
    if (!targetCategoryOf(sourceTree, targetTree, id, &targetID, &known)) return 0;
    if (known && assigns && !targetCategories->addID(targetID)) return 0;
  }
  return !assigns || targetRecord->setCategoriesValue(targetCategories);
}

// The target catalog's category of the source category `id`, found by its
// tree path or made; `known` is false for an ID the source tree lacks.
int CFieldValueCopy::targetCategoryOf(CAllCategoriesItemCollection* sourceTree,
                                      CAllCategoriesItemCollection* targetTree, int id, int* targetID, bool* known) {
  int has = 0;
  if (!sourceTree->hasItem(id, &has)) return 0;
  *known = has != 0;
  if (!has) return 1;
  CInterfacePtr<CCategoryItem> category;
  CXString path;
  if (!sourceTree->getCategoryItemByID(id, &category) || !category->getCategoryTreePath(&path)) return 0;
  bool found = false;
  {
    CuerSilentScope silent;
    found = targetTree->getCategoryTreeItemIDByPath(path, targetID);
  }
  return found || createCategoryChain(category, path, targetTree, targetID);
}

// Creates the path below the target's root, then copies the source's chain
// of categories onto the target's, up to the category below the root.
int CFieldValueCopy::createCategoryChain(CCategoryItem* category, const CXString& path,
                                         CAllCategoriesItemCollection* targetTree, int* targetID) {
  CInterfacePtr<CCategoryItem> root;
  CInterfacePtr<CCategoryItem> to;
  if (!targetTree->getCategoryTreeCatalogRootCategory(&root) || !root->createCategoryItems(path, &to) ||
      !to->getID(nullptr, targetID)) {
    return 0;
  }
  CStdSet<_GUID> ownFields;
  for (const _GUID* field : {&g_fidCategoryName, &g_fidCategoryParentID, &g_fidSourceCategoryID,
                             &g_fidCategoryOriginalID, &g_fidCategoryFolderReference}) {
    if (!ownFields.add(*field)) return 0;
  }
  CInterfacePtr<CCategoryItem> from(category);
  for (;;) {
    unsigned level = 0;
    int type = 0;
    if (!from->getLevel(&level)) return 0;
    if (level == kRootLevel) return 1;
    CInterfacePtr<CCategoryItem> fromParent;
    CInterfacePtr<CCategoryItem> toParent;
    if (!CUtils::copyFieldValues(from, to, ownFields, 1, 0) || !from->getInt32Value(g_fidCategoryType, &type) ||
        !to->setInt32Value(g_fidCategoryType, type) || !to->save() || !from->getParentCategoryItem(&fromParent) ||
        !to->getParentCategoryItem(&toParent)) {
      return 0;
    }
    from = fromParent;
    to = toParent;
  }
}

int CFieldValueCopy::copyRows() {
  if (m_tableFields.isEmpty()) return 1;
  // The rows need a stored owner.
  int itemID = 0;
  if (!m_target->getID(nullptr, &itemID) || (itemID == -1 && !m_target->save())) return 0;
  for (unsigned i = 0; i < m_tableFields.size(); ++i) {
    _GUID field = {};
    if (!m_tableFields.get(i, &field) || !copyRowsOf(field)) return 0;
  }
  return 1;
}

int CFieldValueCopy::copyRowsOf(const _GUID& field) {
  CInterfacePtr<CItemCollection> sourceRows;
  CInterfacePtr<CItemCollection> targetRows;
  int count = 0;
  unsigned unused = 0;
  CStdVector<int> rowIDs;
  if (!m_source->getTableValue(field, &sourceRows) || !m_target->getTableValue(field, &targetRows) ||
      !sourceRows->countItems(&count, &unused) || !sourceRows->getItemIDs(0, count, &rowIDs)) {
    return 0;
  }
  for (unsigned i = 0; i < rowIDs.size(); ++i) {
    int rowID = 0;
    int exists = 0;
    CInterfacePtr<CItem> from;
    CInterfacePtr<CItem> to;
    if (!rowIDs.get(i, &rowID) || !sourceRows->getItemByID(rowID, &from) || !targetRows->hasItem(rowID, &exists) ||
        !(exists ? targetRows->getItemByID(rowID, &to) : targetRows->createItem(CXString(), &to)) ||
        !CUtils::copyFieldValues(from, to, m_excluded, m_keepDiffering, 0) || !to->save()) {
      return 0;
    }
  }
  return 1;
}

}  // namespace

int CUtils::copyFieldValues(CItem* source, CItem* target, const CStdSet<_GUID>& excluded, int keepDifferingStringLists,
                            int copyCategories) {
  CFieldValueCopy copy(source, target, excluded, keepDifferingStringLists);
  CStdSet<_GUID> fields;
  int isRecords = 0;
  if (!copy.prepare(&fields, &isRecords)) return 0;
  CStdSet<_GUID>::CIterator it;
  fields.iterator(&it);
  _GUID uid = {};
  while (it.next(&uid)) {
    if (!copy.copyField(uid)) return 0;
  }
  return (!copyCategories || !isRecords || copy.copyCategories()) && copy.copyRows();
}
