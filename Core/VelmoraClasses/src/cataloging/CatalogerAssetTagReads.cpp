// Reading record fields through the cataloger asset tag
// (CCatalogerAssetTag.h): under purposes 1 to 4 the first linked target
// that holds a value answers for a source field, under purpose 5 the named
// field itself, and under purpose 0 only the base fields collected so far.

#include <algorithm>
#include <cstring>

#include "CCatalogerAssetTag.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CPixmapFieldValue.h"
#include "CStdArray.h"
#include "CStringEnumFieldValue.h"
#include "FieldIdentifiers.h"
#include "cataloging/CatalogerAssetTagErrors.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

int CCatalogerAssetTag::findFirstRecordFieldSet(const _GUID& field, int* found, _GUID* target) {
  *found = 0;
  if (!buildRecordFieldMap()) return 0;
  CStdSet<_GUID>* const targets = m_item ? targetsOf(field) : nullptr;
  if (!targets) return 1;
  CStdSet<_GUID>::CIterator it;
  targets->iterator(&it);
  while (!*found && it.next(target)) {
    if (*target == g_fidCategories) {
      *found = 1;
    } else if (!m_item->hasValue(*target, found)) {
      return 0;
    }
  }
  return 1;
}

int CCatalogerAssetTag::fieldToRead(const _GUID& field, _GUID* target) {
  if (m_purpose == kCatalogerAssetTagBaseInformation) return uerNoError(kTagOperationRefused);
  if (m_purpose == kCatalogerAssetTagReadOnly) {
    *target = field;
    return m_item ? 1 : uerNoError(kTagOperationRefused);
  }
  int found = 0;
  if (!findFirstRecordFieldSet(field, &found, target)) return 0;
  return found ? 1 : uerNoError(kTagNoLinkedValue);
}

int CCatalogerAssetTag::isFieldValueSet(const _GUID& field, int* isSet) {
  *isSet = 0;
  if (m_purpose == kCatalogerAssetTagBaseInformation) {
    *isSet = m_recordFieldsWritten.contains(field);
    return 1;
  }
  if (m_purpose == kCatalogerAssetTagReadOnly)
    return m_item ? m_item->hasValue(field, isSet) : uerNoError(kTagOperationRefused);
  _GUID target = {};
  return findFirstRecordFieldSet(field, isSet, &target);
}

int CCatalogerAssetTag::canGetFieldValue(const _GUID& field, int* canGet) {
  *canGet = 0;
  if (m_purpose == kCatalogerAssetTagSavingMetadata) {
    if (!buildRecordFieldMap()) return 0;
    *canGet = m_item && targetsOf(field);
    return 1;
  }
  if (m_purpose != kCatalogerAssetTagReadOnly) return 1;
  if (!m_item) return uerNoError(kTagOperationRefused);
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  return m_item->getParent(&collection) && collection->getLayout(&layout) && layout->hasFieldDefinition(field, canGet);
}

int CCatalogerAssetTag::readBaseInteger(const _GUID& field, int* value) {
  if (!m_recordFieldsWritten.contains(field)) return uerNoError(kTagOperationRefused);
  if (field == g_fidAlmostUniqueAssetID)
    *value = m_almostUniqueAssetID;
  else if (field == g_fidAlmostUniqueAssetIDOldVersion)
    *value = m_almostUniqueAssetIDOldVersion;
  else if (field == g_fidUnixFileID)
    *value = m_unixFileID;
  else
    return uerNoError(kTagOperationRefused);
  return 1;
}

int CCatalogerAssetTag::readBaseString(const _GUID& field, CXString* text) {
  if (!m_recordFieldsWritten.contains(field)) return uerNoError(kTagOperationRefused);
  if (field == g_fidAssetModificationID)
    *text = m_assetModificationID;
  else if (field == g_fidAssetName)
    *text = m_assetName;
  else
    return uerNoError(kTagOperationRefused);
  return 1;
}

int CCatalogerAssetTag::getFieldBooleanValue(const _GUID& field, int* value) {
  _GUID target = {};
  return fieldToRead(field, &target) && m_item->getBooleanValue(target, value);
}

int CCatalogerAssetTag::getFieldIntegerValue(const _GUID& field, int* value) {
  if (m_purpose == kCatalogerAssetTagBaseInformation) return readBaseInteger(field, value);
  _GUID target = {};
  return fieldToRead(field, &target) && m_item->getInt32Value(target, value);
}

int CCatalogerAssetTag::getFieldEnumValue(const _GUID& field, int* value) {
  _GUID target = {};
  return fieldToRead(field, &target) && m_item->getInt32Value(target, value);
}

int CCatalogerAssetTag::getFieldRealValue(const _GUID& field, double* value) {
  _GUID target = {};
  return fieldToRead(field, &target) && m_item->getRealValue(target, value);
}

int CCatalogerAssetTag::getFieldDateValue(const _GUID& field, unsigned* value) {
  _GUID target = {};
  return fieldToRead(field, &target) && m_item->getDateValue(target, value);
}

int CCatalogerAssetTag::getFieldInt64Value(const _GUID& field, long long* value) {
  _GUID target = {};
  return fieldToRead(field, &target) && m_item->getInt64Value(target, value);
}

int CCatalogerAssetTag::getFieldStringValue(const _GUID& field, unsigned short** text) {
  CXString value;
  _GUID target = {};
  *text = nullptr;
  if (isReadProblemsField(field)) {
    value = m_readProblems;
  } else if (m_purpose == kCatalogerAssetTagBaseInformation) {
    if (!readBaseString(field, &value)) return 0;
  } else if (!fieldToRead(field, &target)) {
    return 0;
  } else if (target == g_fidCategories && m_purpose != kCatalogerAssetTagReadOnly) {
    if (!categoryNamesText(field, &value)) return 0;
  } else if (!m_item->getStringValue(target, &value)) {
    return 0;
  }
  return value.getNewUString(text);
}

int CCatalogerAssetTag::getFieldBinaryValueSize(const _GUID& field, int* size) {
  _GUID target = {};
  unsigned bytes = 0;
  if (!fieldToRead(field, &target) || !m_item->getBinaryValueSize(target, &bytes)) return 0;
  *size = int(bytes);
  return 1;
}

// Plug-ins pass buffer sizes read from untrusted files: a negative one
// never becomes a huge unsigned capacity.
int CCatalogerAssetTag::getFieldBinaryValue(const _GUID& field, void* buffer, int size, int* copied) {
  *copied = 0;
  if (size < 0 || (size > 0 && !buffer)) return uerNoError(kNotAllowed);
  _GUID target = {};
  CStdArray<unsigned char> bytes;
  if (!fieldToRead(field, &target) || !m_item->getBinaryValue(target, &bytes)) return 0;
  const unsigned count = std::min(unsigned(size), bytes.count);
  if (count) std::memcpy(buffer, bytes.elements, count);
  *copied = int(count);
  return 1;
}

int CCatalogerAssetTag::getFieldPixmapValue(const _GUID& field, IPixmap** pixmap) {
  _GUID target = {};
  CInterfacePtr<CPixmapFieldValue> picture;
  *pixmap = nullptr;
  return fieldToRead(field, &target) && m_item->getPixmapValue(target, &picture) &&
         picture->getIPixmap(0, 0, 1, pixmap);
}

int CCatalogerAssetTag::getFieldIntArrayValue(const _GUID& field, int* values, unsigned* count) {
  _GUID target = {};
  CInterfacePtr<CStringEnumFieldValue> value;
  CStdSet<int> ids;
  if (!fieldToRead(field, &target) || !m_item->getStringEnumValue(target, &value) || !value->getIDs(&ids)) return 0;
  if (!values) {
    *count = ids.size();
    return 1;
  }
  CStdSet<int>::CIterator it;
  unsigned copied = 0;
  ids.iterator(&it);
  while (copied < *count && it.next(&values[copied])) ++copied;
  *count = copied;
  return 1;
}

// The record's categories below the source's root, in ID order.
int CCatalogerAssetTag::categoryNamesText(const _GUID& field, CXString* text) {
  CRecordItem* const record = recordItem();
  if (!m_allCategories || !record) return uerNoError(kTagOperationRefused);
  CInterfacePtr<CCategoriesFieldValue> categories;
  CStdSet<int> ids;
  if (!record->getCategoriesValue(&categories) || !categories->getIDs(&ids)) return 0;
  int root = 0;
  if (!getRootCategory(field, &root)) root = -1;
  *text = CXString();
  CStdSet<int>::CIterator it;
  int id = 0;
  ids.iterator(&it);
  while (it.next(&id)) {
    CStdVector<int> path;
    if (root != -1 && root != 0 && id != root &&
        (!m_allCategories->getCategoryTreePathIDs(id, &path) || !path.contains(root)))
      continue;
    CInterfacePtr<CCategoryItem> category;
    CXString name;
    if (!m_allCategories->getCategoryItemByID(id, &category) || !category->getStringValue(g_fidCategoryName, &name))
      return 0;
    if (name.isEmpty()) continue;
    if (!text->isEmpty()) *text = *text + "\r";
    *text = *text + name;
  }
  return 1;
}
