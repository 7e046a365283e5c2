// Record lines of the exchange files (CImporter7.h): one new record per
// line, its fields, its categories and, with a central asset location, a
// copy of its asset there.

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CImporter7.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CUtils.h"
#include "FieldIdentifiers.h"
#include "exchange/ExchangeFormat.h"
#include "ommMemory.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The catalog's own fields: a file that carries them describes the record
// it came from, not the one made here.
bool isCatalogsOwn(const _GUID& field) {
  return field == g_fidRecordID || field == g_fidCatalogName || field == g_fidHostItemID;
}

class CSilentErrors {
 public:
  CSilentErrors() : m_previous(uerSetMode(kuerModeSilent)) {}
  CSilentErrors(const CSilentErrors&) = delete;
  CSilentErrors& operator=(const CSilentErrors&) = delete;
  ~CSilentErrors() { uerSetMode(m_previous); }

 private:
  int m_previous;
};

}  // namespace

int CRecordImporter7::importItems() {
  for (;;) {
    if (!importItem(nullptr)) return 0;
    int end = 0, canceled = 0;
    if (!isEndOfStream(&end)) return 0;
    if (m_progress && !succeeded(m_progress->getCanceled(&canceled))) return 0;
    if (end || canceled) return 1;
  }
}

int CRecordImporter7::importItem(CItem** item) {
  CInterfacePtr<CItem> made;
  if (!m_target->createItem(m_permissionTemplate, &made)) return 0;
  if (m_progress) {
    u64 position = 0;
    if (!succeeded(m_stream->getPos(&position)) || !succeeded(m_progress->setValue(position))) return 0;
  }
  int last = 0;
  if (!importFields(made, &last) || !importCategories(made, last)) return 0;
  if (!made->save()) {
    CUtils::isRecordLimitReached(1, nullptr);
    return 0;
  }
  if (m_centralAssetLocation && !copyAssetToCentralLocation(made)) {
    // The record without its copy is not imported: a caller told of
    // success would look for it in the collection.
    made->deleteItem();
    return uerNoError(exchange::kAssetNotCopied);
  }
  int id = 0;
  if (!made->getID(nullptr, &id) || !m_target->addItemByID(id, nullptr, nullptr)) return 0;
  if (item) *item = made.detach();
  return 1;
}

int CRecordImporter7::importFields(CItem* item, int* last) {
  *last = 0;
  for (unsigned i = 0; i < m_columns.size() && !*last; ++i) {
    tField* column = nullptr;
    char* token = nullptr;
    CXString text;
    const int read = readToken(&token, last) && tokenToString(token, &text);
    ommSetHdlLock(m_token, 0);
    if (!read || !m_columns.get(i, &column)) return 0;
    if (!column->resolved || isCatalogsOwn(column->fileUID)) continue;
    int defined = 0;
    if (!m_layout->hasFieldDefinition(column->fieldUID, &defined)) return 0;
    if (!defined) continue;
    CInterfacePtr<CFieldDefinition> definition;
    u32 type = 0;
    int editable = 0;
    if (!m_layout->getFieldDefinition(column->fieldUID, &definition) || !definition->getFieldType(&type) ||
        !definition->isEditable(&editable, nullptr)) {
      return 0;
    }
    // A value its text cannot give leaves the field as the new record has
    // it; the rest of the line still counts.
    if (editable) setFieldValueFromString(item, column->fieldUID, type, text);
    if (m_progress && column->fieldUID == g_fidRecordName && !succeeded(m_progress->setString(text))) return 0;
  }
  return 1;
}

int CRecordImporter7::importCategories(CItem* item, int last) {
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> root;
  if (!m_catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryTreeCatalogRootCategory(&root)) {
    return 0;
  }
  auto* record = dynamic_cast<CRecordItem*>(item);
  if (!record) return 1;
  CInterfacePtr<CCategoriesFieldValue> value;
  if (!record->getCategoriesValue(&value)) return 0;
  while (!last) {
    char* token = nullptr;
    CXString path;
    const int read = readToken(&token, &last) && tokenToString(token, &path);
    ommSetHdlLock(m_token, 0);
    if (!read) return 0;
    if (path.isEmpty()) continue;
    int id = 0, found = 0;
    {
      CSilentErrors silent;
      found = categories->getCategoryTreeItemIDByPath(path, &id);
    }
    if (!found) {
      CInterfacePtr<CCategoryItem> deepest;
      if (!root->createCategoryItems(path, &deepest) || !deepest->getID(nullptr, &id)) return 0;
    }
    if (!value->addID(id)) return 0;
  }
  return record->setCategoriesValue(value);
}

int CRecordImporter7::copyAssetToCentralLocation(CItem* item) {
  CSilentErrors silent;
  CInterfacePtr<CAssetReference> reference, copied;
  CInterfacePtr<CAsset> asset, copy;
  CXString set;
  if (!item->getAssetReferenceValue(g_fidAssetReference, &reference) || !reference ||
      !reference->getAsset(0, 1, &asset) || !m_centralAssetLocation->createSubAsset(asset, 1, &copy)) {
    return 0;
  }
  auto* record = dynamic_cast<CRecordItem*>(item);
  if (m_appEnv->getAssetHandlingSet(&set) && copy->newAssetReference(set, &copied) &&
      item->setAssetReferenceValue(g_fidAssetReference, copied) && (record ? record->save(set) : item->save())) {
    return 1;
  }
  copy->deleteAsset();
  return 0;
}
