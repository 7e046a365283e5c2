// Values that a new record gets from outside its asset (CCataloger.h): the
// metadata template's field values, written by their fill modes, and the
// categories that the run's caller assigns.

#include "CCatalog.h"
#include "CCataloger.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPrefsFieldDef.h"
#include "CPrefsFieldList.h"
#include "CStringEnumFieldValue.h"
#include "FieldIdentifiers.h"
#include "uerErrors.h"

namespace {

// The fill mode that clears the field; not among tFillMode's named modes.
constexpr int kFillClear = 5;

// Field type codes, and the value interpretation of a string enumeration
// that holds several values.
constexpr u32 kTypeString = 0;
constexpr u32 kTypeBoolean = 1;
constexpr u32 kTypeInteger = 2;
constexpr u32 kTypeReal = 3;
constexpr u32 kTypeDate = 4;
constexpr u32 kTypeStringEnum = 7;
constexpr u32 kTypeInteger64 = 9;
constexpr u32 kInterpretationMultipleValues = 7;

// The record's field definition; 0 in `has` when its layout lacks the field.
int recordFieldDefinition(CItem* item, const _GUID& field, int* has, CFieldDefinition** definition) {
  *definition = nullptr;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  if (!item->getParent(&collection) || !collection->getLayout(&layout) || !layout->hasFieldDefinition(field, has)) {
    return 0;
  }
  return !*has || layout->getFieldDefinition(field, definition);
}

// The text that a fill mode makes of the record's text `current` and the
// template's text `text`; 0 when the record's text stays.
int filledText(int mode, const CXString& current, const CXString& text, CXString* filled) {
  switch (mode) {
    case kFillReplace: *filled = text; return 1;
    case kFillAppend:
      if (text.isEmpty() || current.endsWith(text, kStringCompareExact)) return 0;
      *filled = current + text;
      return 1;
    case kFillPrepend:
      if (text.isEmpty() || current.startsWith(text, kStringCompareExact)) return 0;
      *filled = text + current;
      return 1;
    default:
      // Adding and removing have no meaning for a text, so that it stays.
      return 0;
  }
}

int applyText(CItem* item, const _GUID& field, CPrefsFieldDef* definition, int mode) {
  CXString text, current, filled;
  if (!definition->getStringValue(&text, nullptr)) return 0;
  int has = 0;
  if (!item->hasValue(field, &has) || (has && !item->getStringValue(field, &current))) return 0;
  return !filledText(mode, current, text, &filled) || item->setStringValue(field, filled);
}

}  // namespace

int CCataloger::applyMetadataFieldList(CCatalogEntry* entry, CItem* item) {
  CPrefsFieldList* const list = entry->metadataFieldList;
  if (!list || !item) return 1;
  unsigned count = 0;
  if (!list->countFields(&count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<CPrefsFieldDef> definition;
    if (!list->getPrefsIndFieldDefinition(i, &definition) || !applyMetadataField(entry, item, definition)) return 0;
  }
  return 1;
}

int CCataloger::applyMetadataField(CCatalogEntry* entry, CItem* item, CPrefsFieldDef* definition) {
  int fill = 0, has = 0;
  _GUID field = {};
  CInterfacePtr<CFieldDefinition> catalogField;
  if (!definition->getFill(&fill)) return 0;
  if (!fill) return 1;
  if (!definition->getFieldID(&field) || !recordFieldDefinition(item, field, &has, &catalogField)) return 0;
  if (!has) return 1;
  tFillMode fillMode = kFillReplace;
  if (!definition->getFillMode(&fillMode)) return 0;
  int mode = fillMode;
  if (mode == kFillWhenEmpty) {
    int hasValue = 0;
    if (!item->hasValue(field, &hasValue)) return 0;
    if (hasValue) return 1;
    mode = kFillReplace;
  }
  if (mode == kFillClear) return item->clearValue(field);
  if (field == g_fidCategories) {
    CRecordItem* const record = dynamic_cast<CRecordItem*>(item);
    return !record || applyMetadataCategories(entry, record, definition, mode);
  }
  u32 type = 0, interpretation = 0;
  int templateType = 0;
  if (!catalogField->getFieldType(&type) || !definition->getFieldType(&templateType)) return 0;
  if (type != u32(templateType)) return 1;
  int value = 0;
  switch (type) {
    case kTypeString: return applyText(item, field, definition, mode);
    case kTypeBoolean: return item->setBooleanValue(field, definition->getLongValue(&value) && value != 0 ? 1 : 0);
    case kTypeInteger: return definition->getLongValue(&value) && item->setInt32Value(field, value);
    case kTypeReal: {
      double real = 0;
      return definition->getRealValue(&real) && item->setRealValue(field, real);
    }
    case kTypeDate: return definition->getLongValue(&value) && item->setDateValue(field, unsigned(value));
    case kTypeStringEnum:
      if (!catalogField->getValueInterpretation(&interpretation)) return 0;
      if (interpretation == kInterpretationMultipleValues) {
        return applyMetadataFieldMultipleEnum(item, field, definition, mode);
      }
      return definition->getLongValue(&value) && item->setInt32Value(field, value);
    case kTypeInteger64: {
      long long wide = 0;
      return definition->getLong64Value(&wide) && item->setInt64Value(field, wide);
    }
    default: return 1;
  }
}

int CCataloger::applyMetadataCategories(CCatalogEntry* entry, CItem* item, CPrefsFieldDef* definition, int mode) {
  if (mode != kFillReplace && mode != kFillAddValues && mode != kFillRemoveValues) return 1;
  CRecordItem* const record = static_cast<CRecordItem*>(item);
  CInterfacePtr<CCategoriesFieldValue> value;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CStdSet<int> ids;
  CStdSet<CXString> paths;
  if (!record->getCategoriesValue(&value) || !value->getIDs(&ids) || !definition->getCategoriesValue(&paths) ||
      !entry->catalog->getAllCategoriesItemCollection(&categories)) {
    return 0;
  }
  bool changed = false;
  if (mode == kFillReplace && !ids.isEmpty()) {
    ids.clear();
    changed = true;
  }
  CStdSet<CXString>::CIterator it;
  CXString path;
  if (!paths.iterator(&it)) return 0;
  while (it.next(&path)) {
    int id = 0;
    {
      CuerSilentScope silent;
      if (!categories->getCategoryTreeItemIDByPath(path, &id)) continue;
    }
    const int present = ids.contains(id);
    if (mode == kFillRemoveValues ? present : !present) {
      if (!(mode == kFillRemoveValues ? ids.remove(id) : ids.add(id))) return 0;
      changed = true;
    }
  }
  return !changed || (value->setIDs(ids) && record->setCategoriesValue(value));
}

int CCataloger::applyMetadataFieldMultipleEnum(CItem* item, const _GUID& field, CPrefsFieldDef* definition,
                                               int mode) {
  CStdSet<int> templateIDs;
  if (!definition->getLongArray(&templateIDs)) return 0;
  if (mode != kFillReplace && (templateIDs.isEmpty() || (mode != kFillAddValues && mode != kFillRemoveValues))) {
    return 1;
  }
  int has = 0;
  CInterfacePtr<CFieldDefinition> catalogField;
  CInterfacePtr<CStringEnumFieldValue> value;
  CStdSet<int> ids;
  if (!recordFieldDefinition(item, field, &has, &catalogField) || !has) return 0;
  if (mode == kFillReplace) {
    ids.addAll(templateIDs);
  } else {
    int hasValue = 0;
    CInterfacePtr<CStringEnumFieldValue> current;
    if (!item->hasValue(field, &hasValue) ||
        (hasValue && (!item->getStringEnumValue(field, &current) || !current->getIDs(&ids)))) {
      return 0;
    }
    if (!(mode == kFillAddValues ? ids.addAll(templateIDs) : ids.removeAll(templateIDs))) return 0;
  }
  return CStringEnumFieldValue::newObject(catalogField, &value) && value->setIDs(ids) &&
         item->setStringEnumValue(field, value);
}

int CCataloger::applyUserAssignedCategories(CItem* item) {
  CRecordItem* const record = dynamic_cast<CRecordItem*>(item);
  if (m_categoryIDs.isEmpty() || !record) return 1;
  CInterfacePtr<CCategoriesFieldValue> value;
  return record->getCategoriesValue(&value) && value->addIDs(m_categoryIDs) && record->setCategoriesValue(value);
}
