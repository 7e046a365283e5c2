// Field values of categories through the cataloger asset tag
// (CCatalogerAssetTag.h): the source's category fields link to the
// catalog's category fields as record fields do, each category record
// written is saved at once, and the first value written into a field of a
// category wins (append fields excepted for texts). Categories are also
// found by the value of one of the catalog's category fields.

#include <algorithm>
#include <cstring>

#include "CCatalogerAssetTag.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CPixmapFieldValue.h"
#include "CStdArray.h"
#include "CStringEnumFieldValue.h"
#include "FieldIdentifiers.h"
#include "IIDList.h"
#include "cataloging/AssetTagValue.h"
#include "cataloging/CatalogerAssetTagErrors.h"
#include "comsComponentsFactory.h"
#include "session/ClassLibraryErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Field types that hold bytes: binary, picture and audio.
bool holdsBytes(unsigned type) { return type == 5 || type == 6 || type == 8; }

}  // namespace

// ---- Writing

int CCatalogerAssetTag::writeCategoryField(int category, const _GUID& field, const tAssetTagValue& value) {
  if (m_purpose == kCatalogerAssetTagSavingMetadata || m_purpose == kCatalogerAssetTagReadOnly)
    return uerNoError(kTagOperationRefused);
  if (m_purpose == kCatalogerAssetTagBaseInformation || !buildCategoryFieldMap()) return 1;
  CStdSet<_GUID>* const targets = targetsIn(m_categoryFieldMap, field);
  if (!targets) return 1;
  CStdSet<_GUID>::CIterator it;
  _GUID target = {};
  targets->iterator(&it);
  while (it.next(&target))
    if (!writeCategoryTarget(category, field, target, value)) break;
  return 1;
}

// A category ID written towards the categories field is assigned to the
// asset's record; the category named is left as it is.
int CCatalogerAssetTag::writeCategoryTarget(int category, const _GUID& field, const _GUID& target,
                                            const tAssetTagValue& value) {
  const CCategoryFieldRec written = {category, target};
  const bool append = value.kind == tAssetTagValue::kString && m_categoryAppendFields.contains(target);
  const bool already = m_categoryFieldsWritten.contains(written);
  if (already && !append) return 1;
  if (target == g_fidCategories && value.kind == tAssetTagValue::kInteger) return add(int(value.integer));
  CInterfacePtr<CCategoryItem> record;
  if (!m_allCategories->getCategoryItemByID(category, &record)) return 0;
  if (value.kind == tAssetTagValue::kBinary) {
    unsigned type = 0;
    if (!getFieldType(record, target, &type)) return 0;
    if (!holdsBytes(type)) return uerNoError(kTagValueNotTaken);
    if (!record->setBinaryValue(target, const_cast<void*>(value.bytes), value.size)) return 0;
  } else if (!storeValue(record, m_categorySource, field, target, value, append && already)) {
    return 0;
  }
  return record->save(m_assetHandlingSetName) && m_categoryFieldsWritten.add(written);
}

int CCatalogerAssetTag::setFieldBooleanValue(int category, const _GUID& field, int value) {
  return writeCategoryField(category, field, tAssetTagValue(tAssetTagValue::kBoolean, value));
}

int CCatalogerAssetTag::setFieldIntegerValue(int category, const _GUID& field, int value) {
  return writeCategoryField(category, field, tAssetTagValue(tAssetTagValue::kInteger, value));
}

int CCatalogerAssetTag::setFieldEnumValue(int category, const _GUID& field, int value) {
  return writeCategoryField(category, field, tAssetTagValue(tAssetTagValue::kEnum, value));
}

int CCatalogerAssetTag::setFieldRealValue(int category, const _GUID& field, double value) {
  tAssetTagValue written(tAssetTagValue::kReal);
  written.real = value;
  return writeCategoryField(category, field, written);
}

int CCatalogerAssetTag::setFieldDateValue(int category, const _GUID& field, unsigned value) {
  return writeCategoryField(category, field, tAssetTagValue(tAssetTagValue::kDate, value));
}

int CCatalogerAssetTag::setFieldStringValue(int category, const _GUID& field, const unsigned short* text) {
  tAssetTagValue written(tAssetTagValue::kString);
  if (text) written.text = CXString(text);
  return writeCategoryField(category, field, written);
}

// As for records, a negative size read from a file never becomes a huge
// length.
int CCatalogerAssetTag::setFieldBinaryValue(int category, const _GUID& field, const void* data, int size) {
  if (size < 0 || (size > 0 && !data)) return uerNoError(kNotAllowed);
  tAssetTagValue written(tAssetTagValue::kBinary);
  written.bytes = data;
  written.size = unsigned(size);
  return writeCategoryField(category, field, written);
}

// Pictures are not stored yet, in categories as in records.
int CCatalogerAssetTag::setFieldPixmapValue(int category, const _GUID& field, IPixmap* pixmap) {
  tAssetTagValue written(tAssetTagValue::kPixmap);
  written.pixmap = pixmap;
  if (!writeCategoryField(category, field, written)) return 0;
  return !pixmap || m_purpose == kCatalogerAssetTagBaseInformation || uerNoError(kTagValueNotTaken);
}

int CCatalogerAssetTag::clearField(int category, const _GUID& field) {
  if (m_purpose == kCatalogerAssetTagSavingMetadata || m_purpose == kCatalogerAssetTagReadOnly)
    return uerNoError(kTagOperationRefused);
  if (m_purpose == kCatalogerAssetTagBaseInformation) return 1;
  if (!buildCategoryFieldMap()) return 0;
  CStdSet<_GUID>* const targets = targetsIn(m_categoryFieldMap, field);
  if (!targets) return 1;
  CInterfacePtr<CCategoryItem> record;
  if (!m_allCategories->getCategoryItemByID(category, &record)) return 0;
  CStdSet<_GUID>::CIterator it;
  _GUID target = {};
  targets->iterator(&it);
  while (it.next(&target)) {
    const CCategoryFieldRec written = {category, target};
    if (m_categoryFieldsWritten.contains(written)) continue;
    if (!record->clearValue(target) ||
        (!m_categoryAppendFields.contains(target) && !m_categoryFieldsWritten.add(written)))
      return 0;
  }
  return 1;
}

int CCatalogerAssetTag::canSetFieldValue(int category, const _GUID& field, int* canSet) {
  *canSet = 0;
  if (!isWritingPurpose()) return 1;
  if (!buildCategoryFieldMap()) return 0;
  CStdSet<_GUID>* const targets = targetsIn(m_categoryFieldMap, field);
  if (!targets) return 1;
  CStdSet<_GUID>::CIterator it;
  _GUID target = {};
  targets->iterator(&it);
  while (!*canSet && it.next(&target))
    *canSet = m_categoryAppendFields.contains(target) || !m_categoryFieldsWritten.contains({category, target});
  return 1;
}

// ---- Reading

int CCatalogerAssetTag::findFirstCategoryFieldSet(int category, const _GUID& field, int* found, _GUID* target) {
  *found = 0;
  if (!buildCategoryFieldMap()) return 0;
  CStdSet<_GUID>* const targets = m_allCategories ? targetsIn(m_categoryFieldMap, field) : nullptr;
  int has = 0;
  if (!targets) return 1;
  if (!m_allCategories->hasItem(category, &has)) return 0;
  if (!has) return 1;
  CInterfacePtr<CCategoryItem> record;
  if (!m_allCategories->getCategoryItemByID(category, &record)) return 0;
  CStdSet<_GUID>::CIterator it;
  targets->iterator(&it);
  while (!*found && it.next(target))
    if (!record->hasValue(*target, found)) return 0;
  return 1;
}

int CCatalogerAssetTag::categoryFieldToRead(int category, const _GUID& field, CCategoryItem** record, _GUID* target) {
  if (m_purpose == kCatalogerAssetTagBaseInformation || m_purpose == kCatalogerAssetTagReadOnly)
    return uerNoError(kTagOperationRefused);
  int found = 0;
  if (!findFirstCategoryFieldSet(category, field, &found, target)) return 0;
  if (!found) return uerNoError(kTagNoLinkedValue);
  return m_allCategories->getCategoryItemByID(category, record);
}

int CCatalogerAssetTag::isFieldValueSet(int category, const _GUID& field, int* isSet) {
  *isSet = 0;
  if (m_purpose == kCatalogerAssetTagBaseInformation) {
    *isSet = m_categoryFieldsWritten.contains({category, field});
    return 1;
  }
  if (m_purpose == kCatalogerAssetTagReadOnly) return 1;
  _GUID target = {};
  return findFirstCategoryFieldSet(category, field, isSet, &target);
}

int CCatalogerAssetTag::canGetFieldValue(int, const _GUID& field, int* canGet) {
  *canGet = 0;
  if (m_purpose == kCatalogerAssetTagReadOnly) return uerNoError(kTagOperationRefused);
  if (m_purpose != kCatalogerAssetTagSavingMetadata) return 1;
  if (!buildCategoryFieldMap()) return 0;
  *canGet = targetsIn(m_categoryFieldMap, field) != nullptr;
  return 1;
}

int CCatalogerAssetTag::getFieldBooleanValue(int category, const _GUID& field, int* value) {
  CInterfacePtr<CCategoryItem> record;
  _GUID target = {};
  return categoryFieldToRead(category, field, &record, &target) && record->getBooleanValue(target, value);
}

int CCatalogerAssetTag::getFieldIntegerValue(int category, const _GUID& field, int* value) {
  CInterfacePtr<CCategoryItem> record;
  _GUID target = {};
  return categoryFieldToRead(category, field, &record, &target) && record->getInt32Value(target, value);
}

int CCatalogerAssetTag::getFieldEnumValue(int category, const _GUID& field, int* value) {
  CInterfacePtr<CCategoryItem> record;
  CInterfacePtr<CStringEnumFieldValue> enumeration;
  _GUID target = {};
  return categoryFieldToRead(category, field, &record, &target) && record->getStringEnumValue(target, &enumeration) &&
         enumeration->getID(value);
}

int CCatalogerAssetTag::getFieldRealValue(int category, const _GUID& field, double* value) {
  CInterfacePtr<CCategoryItem> record;
  _GUID target = {};
  return categoryFieldToRead(category, field, &record, &target) && record->getRealValue(target, value);
}

int CCatalogerAssetTag::getFieldDateValue(int category, const _GUID& field, unsigned* value) {
  CInterfacePtr<CCategoryItem> record;
  _GUID target = {};
  return categoryFieldToRead(category, field, &record, &target) && record->getDateValue(target, value);
}

int CCatalogerAssetTag::getFieldStringValue(int category, const _GUID& field, unsigned short** text) {
  CInterfacePtr<CCategoryItem> record;
  CXString value;
  _GUID target = {};
  *text = nullptr;
  return categoryFieldToRead(category, field, &record, &target) && record->getStringValue(target, &value) &&
         value.getNewUString(text);
}

int CCatalogerAssetTag::getFieldBinaryValueSize(int category, const _GUID& field, int* size) {
  CInterfacePtr<CCategoryItem> record;
  _GUID target = {};
  unsigned bytes = 0;
  if (!categoryFieldToRead(category, field, &record, &target) || !record->getBinaryValueSize(target, &bytes)) return 0;
  *size = int(bytes);
  return 1;
}

int CCatalogerAssetTag::getFieldBinaryValue(int category, const _GUID& field, void* buffer, int size, int* copied) {
  *copied = 0;
  if (size < 0 || (size > 0 && !buffer)) return uerNoError(kNotAllowed);
  CInterfacePtr<CCategoryItem> record;
  CStdArray<unsigned char> bytes;
  _GUID target = {};
  if (!categoryFieldToRead(category, field, &record, &target) || !record->getBinaryValue(target, &bytes)) return 0;
  const unsigned count = std::min(unsigned(size), bytes.count);
  if (count) std::memcpy(buffer, bytes.elements, count);
  *copied = int(count);
  return 1;
}

int CCatalogerAssetTag::getFieldPixmapValue(int category, const _GUID& field, IPixmap** pixmap) {
  CInterfacePtr<CCategoryItem> record;
  CInterfacePtr<CPixmapFieldValue> picture;
  _GUID target = {};
  *pixmap = nullptr;
  return categoryFieldToRead(category, field, &record, &target) && record->getPixmapValue(target, &picture) &&
         picture->getIPixmap(0, 0, 1, pixmap);
}

// ---- Finding

// Any failing step hands out an empty list: a bridge asking for a field
// without a sort index learns that nothing matches.
int CCatalogerAssetTag::findCategoriesByValue(const _GUID& field, u32 type, const void* bytes, unsigned size,
                                              IUnsortedIDList** list) {
  *list = nullptr;
  CInterfacePtr<IUnsortedIDList> made;
  if (comFailed(createUnsortedMemIDListInstance(&made))) return 0;
  {
    CuerSilentScope silent;
    CInterfacePtr<CLayout> layout;
    CInterfacePtr<CFieldDefinition> definition;
    CStdSet<int> ids;
    int indexed = 0, lowest = 0;
    const tCategoryCondition condition = {field, kQueryOr, type, static_cast<const unsigned char*>(bytes), size};
    if (m_allCategories && m_allCategories->getLayout(&layout) && layout->getFieldDefinition(field, &definition) &&
        definition->isSortIndexed(&indexed) && indexed && categoryIDsWhere(&condition, 1, &ids) && !ids.isEmpty() &&
        ids.getFirstAndRemove(&lowest))
      made->appendIDs(&lowest, 1);
  }
  *list = made.detach();
  return 1;
}

int CCatalogerAssetTag::findByBooleanFieldValue(const _GUID& field, int value, IUnsortedIDList** list) {
  const unsigned char byte = static_cast<unsigned char>(value);
  return findCategoriesByValue(field, kPackBooleanType, &byte, 1, list);
}

int CCatalogerAssetTag::findByIntegerFieldValue(const _GUID& field, int value, IUnsortedIDList** list) {
  return findCategoriesByValue(field, kPackLongType, &value, 4, list);
}

int CCatalogerAssetTag::findByEnumFieldValue(const _GUID& field, int value, IUnsortedIDList** list) {
  return findCategoriesByValue(field, kPackLongType, &value, 4, list);
}

int CCatalogerAssetTag::findByRealFieldValue(const _GUID& field, double value, IUnsortedIDList** list) {
  return findCategoriesByValue(field, kPackRealType, &value, 8, list);
}

int CCatalogerAssetTag::findByDateFieldValue(const _GUID& field, unsigned value, IUnsortedIDList** list) {
  return findCategoriesByValue(field, kPackLongType, &value, 4, list);
}

int CCatalogerAssetTag::findByStringFieldValue(const _GUID& field, const unsigned short* value,
                                               IUnsortedIDList** list) {
  const unsigned length = value ? uStringLength(value) : 0;
  return findCategoriesByValue(field, kPackTextType, value, length * 2, list);
}
