// Cloning an item (CItem.h): a new, unsaved item of the same collection
// that carries a copy of every value, written through the typed setters so
// that their checks apply; and the record operations that the item hands
// on to its collection with its item ID.

#include "CItem.h"

#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStringEnumFieldValue.h"
#include "CVelmoraSession.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int32 kUnsavedItemID = -1;

// Reads the field from `source` with `get` and writes it into `target`
// under `targetField` with `set`.
template <class T, class Get, class Set>
int copyValue(CItem* source, CItem* target, const _GUID& field, const _GUID& targetField, Get get, Set set) {
  T value{};
  return (source->*get)(field, &value) && (target->*set)(targetField, value);
}

int copyBinary(CItem* source, CItem* target, const _GUID& field, const _GUID& targetField) {
  CStdArray<unsigned char> bytes;
  return source->getBinaryValue(field, &bytes) && target->setBinaryValue(targetField, bytes.elements, bytes.count);
}

int copyStringEnum(CItem* source, CItem* target, const _GUID& field, const _GUID& targetField) {
  CInterfacePtr<CStringEnumFieldValue> value;
  return source->getStringEnumValue(field, &value) && target->setStringEnumValue(targetField, value);
}

}  // namespace

int CItem::clone(CItem** copy) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<CItem> made;
  if (!checkConsistency(&session, &collection) || !succeeded(createRecordInstance(&record)) ||
      !newObject(session, collection, CStdSet<_GUID>(), record, &made) || !fillClone(made))
    return 0;
  *copy = made.detach();
  return 1;
}

// The record ID and the catalog name name the record and always read as
// set; no item may write them, so they are not values to copy. Table
// fields hold rows of a sub-table, which stay with this item.
int CItem::fillClone(CItem* target) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  CStdSet<_GUID> fields;
  if (!checkConsistency(nullptr, &collection) || !collection->getLayout(&layout) || !layout->getFieldUIDs(0, &fields))
    return 0;
  CStdSet<_GUID>::CIterator it;
  fields.iterator(&it);
  _GUID field = {};
  while (it.next(&field)) {
    CInterfacePtr<CFieldDefinition> definition;
    int kind = 0;
    unsigned language = 0;
    _GUID targetField = {};
    int has = 0;
    u32 type = 0;
    if (!layout->getFieldDefinition(field, &definition) ||
        !definition->getMultipleLanguagesInformation(&kind, &language, &targetField) || !hasValue(field, &has) ||
        !definition->getFieldType(&type))
      return 0;
    if (!has || field == g_fidRecordID || field == g_fidCatalogName) continue;
    if (field == g_fidCategories) type = kFieldTypeBinary;
    int copied = 1;
    switch (type) {
      case kFieldTypeString:
        copied = copyValue<CXString>(this, target, field, targetField, &CItem::getStringValue, &CItem::setStringValue);
        break;
      case kFieldTypeBoolean:
        copied = copyValue<int>(this, target, field, targetField, &CItem::getBooleanValue, &CItem::setBooleanValue);
        break;
      case kFieldTypeInt32:
        copied = copyValue<int>(this, target, field, targetField, &CItem::getInt32Value, &CItem::setInt32Value);
        break;
      case kFieldTypeReal:
        copied = copyValue<double>(this, target, field, targetField, &CItem::getRealValue, &CItem::setRealValue);
        break;
      case kFieldTypeDate:
        copied = copyValue<unsigned>(this, target, field, targetField, &CItem::getDateValue, &CItem::setDateValue);
        break;
      case kFieldTypeBinary:
      case kFieldTypePicture:
      case kFieldTypeAudio:
        copied = copyBinary(this, target, field, targetField);
        break;
      case kFieldTypeStringEnum:
        copied = copyStringEnum(this, target, field, targetField);
        break;
      case kFieldTypeInt64:
        copied = copyValue<long long>(this, target, field, targetField, &CItem::getInt64Value, &CItem::setInt64Value);
        break;
      default:
        break;
    }
    if (!copied) return 0;
  }
  return 1;
}

int CItem::updateFormulaFields(const CStdSet<_GUID>& fields, int updateModificationDate) {
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(nullptr, &collection) || !hasModifyPermission()) return 0;
  int32 itemID = kUnsavedItemID;
  {
    Guard guard(m_lock);
    itemID = m_itemID;
  }
  return itemID == kUnsavedItemID || collection->updateFormulaFields(itemID, fields, updateModificationDate);
}

// Whether the usage is recorded is the collection's decision; the result
// is always success.
int CItem::logUsage(tAssetUsage usage, const CXString* comment) {
  CInterfacePtr<CItemCollection> collection;
  int32 itemID = kUnsavedItemID;
  {
    Guard guard(m_lock);
    itemID = m_itemID;
  }
  if (checkConsistency(nullptr, &collection)) collection->logUsage(itemID, usage, comment);
  return 1;
}
