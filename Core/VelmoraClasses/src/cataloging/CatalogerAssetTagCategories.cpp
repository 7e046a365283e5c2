// Categories through the cataloger asset tag (CCatalogerAssetTag.h): the
// categories assigned to the record, kept in step with the record's
// categories value; the root category below which a source's values are
// filed; category texts turned into assigned categories; and categories
// found by a field value. The tree itself is in
// CatalogerAssetTagCategoryTree.cpp.

#include <string>

#include "CCatalogerAssetTag.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CModuleField.h"
#include "CStdPtrSet.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "cataloging/AssetTagValue.h"
#include "cataloging/CatalogerAssetTagErrors.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The position of the last ":" of `path` that separates two names (one
// that is no part of a "::" pair), or npos.
size_t lastSeparatorOf(const std::string& path) {
  for (size_t at = path.size(); at-- > 0;) {
    if (path[at] != ':') continue;
    if (at > 0 && path[at - 1] == ':') {
      --at;
      continue;
    }
    if (at + 1 >= path.size() || path[at + 1] != ':') return at;
  }
  return std::string::npos;
}

// The category path `path` without its last name; empty when it has one
// name only.
CXString parentPath(const CXString& path) {
  const std::string text = path.getUTF8String();
  const size_t at = lastSeparatorOf(text);
  return at == std::string::npos ? CXString() : CXString(text.substr(0, at).c_str());
}

// The last name of the category path `path`, each "::" in it one colon.
CXString lastNameOf(const CXString& path) {
  const std::string text = path.getUTF8String();
  const size_t at = lastSeparatorOf(text);
  CXString name(at == std::string::npos ? text.c_str() : text.substr(at + 1).c_str());
  name.replaceAllSubstrings(CXString("::"), CXString(":"));
  return name;
}

// The non-empty lines of `text`, at carriage returns and line feeds alike.
std::vector<CXString> linesOf(const CXString& text) {
  std::vector<CXString> lines;
  const std::string all = text.getUTF8String();
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = all.find_first_of("\r\n", start);
    const std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty()) lines.emplace_back(line.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

int getCategoryNameByID(CCategoryItemCollection* categories, int id, CXString* name) {
  CInterfacePtr<CCategoryItem> category;
  return categories->getCategoryItemByID(id, &category) && category->getStringValue(g_fidCategoryName, name);
}

CRecordItem* CCatalogerAssetTag::recordItem() const { return dynamic_cast<CRecordItem*>(static_cast<CItem*>(m_item)); }

// ---- Assigned categories

int CCatalogerAssetTag::getCount(int* count) {
  *count = int(m_assignedCategories.size());
  return 1;
}

int CCatalogerAssetTag::getIndCategory(int index, int* id) {
  return index >= 0 && m_assignedCategories.get(unsigned(index), id);
}

int CCatalogerAssetTag::add(int id) {
  CRecordItem* const record = recordItem();
  if (!record) return uerNoError(kTagOperationRefused);
  CInterfacePtr<CCategoriesFieldValue> categories;
  if (!record->getCategoriesValue(&categories) || !categories->addID(id) || !record->setCategoriesValue(categories))
    return 0;
  return m_assignedCategories.contains(id) || m_assignedCategories.add(id);
}

int CCatalogerAssetTag::removeByID(int id) {
  CRecordItem* const record = recordItem();
  if (!record) return uerNoError(kTagOperationRefused);
  CInterfacePtr<CCategoriesFieldValue> categories;
  int removed = 0;
  if (!record->getCategoriesValue(&categories) || !categories->removeID(id) || !record->setCategoriesValue(categories))
    return 0;
  do {
    if (!m_assignedCategories.removeValue(id, &removed)) return 0;
  } while (removed);
  return 1;
}

int CCatalogerAssetTag::remove(int index) {
  CRecordItem* const record = recordItem();
  if (!record) return uerNoError(kTagOperationRefused);
  int id = 0;
  if (index < 0 || !m_assignedCategories.get(unsigned(index), &id)) return 0;
  CInterfacePtr<CCategoriesFieldValue> categories;
  return record->getCategoriesValue(&categories) && categories->removeID(id) &&
         record->setCategoriesValue(categories) && m_assignedCategories.remove(unsigned(index), nullptr);
}

// The record's value may hold categories that others assigned after the
// tag read it: they go as well.
int CCatalogerAssetTag::removeAll() {
  CRecordItem* const record = recordItem();
  if (!record) return uerNoError(kTagOperationRefused);
  CInterfacePtr<CCategoriesFieldValue> categories;
  CStdSet<int> ids;
  if (!record->getCategoriesValue(&categories) || !categories->getIDs(&ids)) return 0;
  CStdSet<int>::CIterator it;
  int id = 0;
  ids.iterator(&it);
  while (it.next(&id))
    if (!categories->removeID(id)) return 0;
  return m_assignedCategories.clear() && record->setCategoriesValue(categories);
}

// ---- The root of a source field

// The category below which the source's values of `field` are filed: the
// destination master category of the source's own linked module field of
// `field`, or for the categories field itself the source's default master
// category; 0, the top of the tree, when there is none or not even its
// first name exists. A module field of another source or field never
// supplies the root: its categories would land in a foreign branch.
int CCatalogerAssetTag::getRootCategory(const _GUID& field, int* root) {
  *root = 0;
  // The tag writes its own categories where their paths say.
  if (m_sourceIsTag) return 1;
  CuerSilentScope silent;
  CInterfacePtr<CFieldDefinition> definition;
  CStdPtrSet<CModuleField*> linked;
  int flag = 0;
  if (!m_allCategories || !m_recordLayout->getFieldDefinition(g_fidCategories, &definition) ||
      !definition->getFieldLinkingUseAllMatchingFields(&flag) || !definition->getLinkedModuleFields(0, &linked))
    return 1;
  CXString name;
  CStdPtrSet<CModuleField*>::CIterator it;
  CModuleField* entry = nullptr;
  bool matched = false;
  linked.iterator(&it);
  while (!matched && it.next(&entry)) {
    _GUID module = {}, moduleField = {};
    int active = 0;
    CXString destination;
    if (entry->getUIDs(&module, &moduleField) && module == m_recordSourceID && moduleField == field &&
        entry->isActive(&active) && entry->getDestinationMasterCategory(&destination)) {
      matched = true;
      flag = active;
      name = destination;
    }
    entry->Release();
  }
  CInterfacePtr<IFieldSupport3> support;
  if (name.isEmpty() && field == g_fidCategories && flag && m_recordSource &&
      !comFailed(m_recordSource->QueryInterface(IID_IFieldSupport3, reinterpret_cast<void**>(&support))) && support) {
    unsigned short* master = nullptr;
    if (comFailed(support->getDefaultMasterCategoryName(&master))) return 1;
    name = CXString(master);
    uStringDispose(master);
  }
  for (CXString path = name; !path.isEmpty(); path = parentPath(path))
    if (m_allCategories->getCategoryTreeItemIDByPath(path, root)) return 1;
  *root = 0;
  return 1;
}

// ---- Categories from texts

// Each line is a category path below the root of `field`; with unique
// names its last name alone finds the category anywhere in the tree. A
// related category found stands for its original.
int CCatalogerAssetTag::createCategoriesFromString(const _GUID& field, const CXString& text) {
  if (!m_allCategories) return uerNoError(kTagOperationRefused);
  for (const CXString& line : linesOf(text)) {
    int root = 0, found = 0, id = 0;
    getRootCategory(field, &root);
    CInterfacePtr<CCategoryItem> category;
    if (!lookUpLine(root, line, &found, &category)) return 0;
    if (!found) {
      CInterfacePtr<CCategoryItem> parent;
      if (!m_allCategories->getCategoryItemByID(root, &parent) ||
          !m_allCategories->createCategoryItems(parent, m_assetHandlingSetName, line, &category))
        return 0;
    }
    category->getID(nullptr, &id);
    if (!add(id)) return 0;
  }
  return 1;
}

int CCatalogerAssetTag::lookUpLine(int root, const CXString& line, int* found, CCategoryItem** category) {
  CuerSilentScope silent;
  int id = 0;
  *found = 0;
  if (m_keepCategoryNamesUnique) {
    if (!findCategoryByStringFieldValue(g_fidCategoryName, lastNameOf(line), found, &id, nullptr)) return 0;
  } else {
    CInterfacePtr<CCategoryItem> start;
    *found = m_allCategories->getCategoryItemByID(root, &start) &&
             m_allCategories->getCategoryTreeItemIDByPath(start, line, &id);
  }
  if (!*found) return 1;
  CInterfacePtr<CCategoryItem> match;
  tCategoryType type = 0;
  if (!m_allCategories->getCategoryItemByID(id, &match) || !match->getType(&type)) return 0;
  if (type == kCategoryRelated) {
    CInterfacePtr<CCategoryItem> original;
    if (!match->getOriginalCategory(&original)) return 0;
    match = original;
  }
  *category = match.detach();
  return 1;
}

// ---- Finding categories by a field's value

int CCatalogerAssetTag::categoryIDsWhere(const tCategoryCondition* conditions, unsigned count, CStdSet<int>* ids) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<IQuery> query;
  if (!m_allCategories->getLayout(&layout) || comFailed(createQueryInstance(&query)) ||
      comFailed(query->setTable(CXString("Categories"))))
    return 0;
  for (unsigned at = 0; at < count; ++at) {
    const tCategoryCondition& condition = conditions[at];
    CInterfacePtr<CFieldDefinition> definition;
    u32 shortID = 0;
    if (!layout->getFieldDefinition(condition.field, &definition) || !definition->getShortID(&shortID) ||
        comFailed(query->appendCondition(condition.operation, shortID, nullptr, kQueryFindEqual, condition.type,
                                         const_cast<unsigned char*>(condition.bytes), condition.size)))
      return 0;
  }
  return m_allCategories->getCategoryItemIDs(query, 0, ids);
}

// The query finds the candidates, the comparison ignoring case decides:
// of several matches the lowest ID wins.
int CCatalogerAssetTag::findCategoryByStringFieldValue(const _GUID& field, const CXString& value, int* found, int* id,
                                                       CCategoryItem** item) {
  *found = 0;
  if (!m_allCategories) return uerNoError(kTagOperationRefused);
  unsigned short* units = nullptr;
  if (!value.getNewUString(&units)) return 0;
  const tCategoryCondition condition = {field, kQueryOr, kPackTextType, reinterpret_cast<unsigned char*>(units),
                                        uStringLength(units) * 2};
  CStdSet<int> ids;
  const int queried = categoryIDsWhere(&condition, 1, &ids);
  uStringDispose(units);
  if (!queried) return 0;
  CStdSet<int>::CIterator it;
  int candidate = 0;
  ids.iterator(&it);
  while (it.next(&candidate)) {
    CInterfacePtr<CCategoryItem> category;
    CXString text;
    if (!m_allCategories->getCategoryItemByID(candidate, &category) || !category->getStringValue(field, &text))
      return 0;
    if (!text.equals(value, kStringCompareIgnoreCase)) continue;
    *found = 1;
    *id = candidate;
    if (item) *item = category.detach();
    return 1;
  }
  return 1;
}
