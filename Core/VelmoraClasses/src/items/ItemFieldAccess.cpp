// The item's typed field access (CItem.h): values are read from the pending
// record when it has an entry, else from the loaded record, which fetches
// each field from the catalog once; writes go to the pending record and
// stay there until the save.

#include "CItem.h"

#include <algorithm>

#include "CByteReader.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPermissions.h"
#include "CStringEnumFieldValue.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "items/ItemRecordAccess.h"
#include "QueryUtils.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// An item with this ID has no rows in a table field: hasValue answers that there is no value, and
// getTableValue refuses.
constexpr int32 kUnsavedItemID = -1;

}  // namespace

int CItem::getFieldShortID_locked(const _GUID& field, u32* id) {
  CInterfacePtr<CFieldDefinition> definition;
  return getFieldDefinition_locked(field, &definition) && definition->getShortID(id);
}

// The definition comes from the layout of the item's collection, so the lookup fails once
// checkConsistency can no longer supply that collection.
int CItem::getFieldDefinition_locked(const _GUID& field, CFieldDefinition** definition) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  return checkConsistency(nullptr, &collection) && collection->getLayout(&layout) &&
         layout->getFieldDefinition(field, definition);
}

// Makes sure m_loaded holds the field before anyone looks into it. The catalog is asked once per
// field, and m_loadedFields remembers which fields have been fetched. An item ID of 0 skips the
// fetch. The field is also noted in m_usedFields, on repeated calls too.
int CItem::prepareFieldValue_locked(const _GUID& field) {
  CInterfacePtr<CItemCollection> collection;
  const int found = checkConsistency(nullptr, &collection);
  if (!m_loadedFields.contains(field) && m_itemID != 0) {
    // The field is marked as loaded only after completeItem succeeds, so a failed fetch is tried
    // again at the next access.
    if (!found || !collection->completeItem(field, m_loaded) || !m_loadedFields.add(field)) return 0;
  }
  return found && m_usedFields.add(field);
}

// Each step must pass before the next: the field is loaded, its definition found, its editability
// decided and its short ID returned, and only then is the change noted in m_modifiedFields under
// that ID. On success m_pending exists, so callers may write to it directly.
int CItem::prepareModification_locked(const _GUID& field, u32* id) {
  CInterfacePtr<CFieldDefinition> definition;
  if (!prepareFieldValue_locked(field) || !getFieldDefinition_locked(field, &definition)) return 0;
  // The session's user, which isEditable asks for under the session's lock,
  // is asked for once per record: a record is given tens of values, on every
  // cataloging thread at once, all of one session.
  int editable = 0;
  if (m_userAsked) {
    editable = definition->takesValues();
  } else if (!definition->isEditable(&editable, nullptr)) {
    return 0;
  }
  m_userAsked = true;
  if (!definition->getShortID(id)) return 0;
  // The refusal comes before m_modifiedFields and m_pending are touched, so a refused write leaves
  // no pending change behind.
  if (!editable) return uerNoError(kNotAllowed);
  if (!m_modifiedFields.put(*id, field)) return 0;
  // The pending record is created by the first write and reused by later ones. Until then
  // m_pending is null, which is why the readers test it before asking it anything.
  return m_pending || succeeded(createRecordInstance(&m_pending));
}

// Gives three answers: 1 for an entry with a value, 0 for an entry marked undefined, -1 for no
// entry at all. Callers rely on the difference between 0 and -1: an undefined pending entry hides
// the loaded value, while a missing one lets it through.
int CItem::entryState(IRecord* record, u32 id, int* state) {
  int undefined = 0;
  int has = 0;
  if (!succeeded(record->isEntryUndefined(id, &undefined)) || !succeeded(record->hasFieldEntry(id, &has))) return 0;
  *state = undefined ? 0 : has ? 1 : -1;
  return 1;
}

// The returned record carries its own reference, which the caller must release. Without a pending
// record, or when that has no entry for the ID, the loaded record is returned.
int CItem::recordHolding_locked(u32 id, IRecord** record) {
  int has = 0;
  if (m_pending && !succeeded(m_pending->hasFieldEntry(id, &has))) return 0;
  (*record = has ? m_pending : m_loaded)->AddRef();
  return 1;
}

// The typed getters and setters supply just the record call for their type; readValue and
// writeValue hand the lambda the record and the field's short ID.
int CItem::getStringValue(const _GUID& field, CXString* value) {
  return readValue(field, [&](IRecord* record, u32 id) { return record->getString(id, value); });
}

int CItem::setStringValue(const _GUID& field, const CXString& value) {
  return writeValue(field, [&](IRecord* record, u32 id) { return record->putString(id, value); });
}

int CItem::getBooleanValue(const _GUID& field, int* value) {
  return readValue(field, [&](IRecord* record, u32 id) { return record->getBool(id, value); });
}

int CItem::setBooleanValue(const _GUID& field, int value) {
  return writeValue(field, [&](IRecord* record, u32 id) { return record->putBool(id, value); });
}

int CItem::getInt32Value(const _GUID& field, int* value) {
  return readValue(field, [&](IRecord* record, u32 id) { return record->getInteger(id, value); });
}

int CItem::setInt32Value(const _GUID& field, int value) {
  return writeValue(field, [&](IRecord* record, u32 id) { return record->putInteger(id, value); });
}

int CItem::getRealValue(const _GUID& field, double* value) {
  return readValue(field, [&](IRecord* record, u32 id) { return record->getReal(id, value); });
}

int CItem::setRealValue(const _GUID& field, double value) {
  return writeValue(field, [&](IRecord* record, u32 id) { return record->putReal(id, value); });
}

int CItem::getDateValue(const _GUID& field, unsigned int* seconds) {
  return readValue(field, [&](IRecord* record, u32 id) { return record->getDate(id, seconds); });
}

int CItem::setDateValue(const _GUID& field, unsigned int seconds) {
  return writeValue(field, [&](IRecord* record, u32 id) { return record->putDate(id, seconds); });
}

// The record keeps 64-bit integers unsigned. The casts on the way in and out keep the bits, so -1
// is stored as 0xFFFFFFFFFFFFFFFF and read back as -1.
int CItem::getInt64Value(const _GUID& field, long long* value) {
  return readValue(field, [&](IRecord* record, u32 id) {
    unsigned long long stored = 0;
    const tResultCode result = record->getLongInteger(id, &stored);
    *value = (long long)stored;
    return result;
  });
}

int CItem::setInt64Value(const _GUID& field, long long value) {
  return writeValue(field, [&](IRecord* record, u32 id) { return record->putLongInteger(id, value); });
}

// Asks for the size with a null buffer first, sizes the array to it, then fetches the bytes. An
// empty value skips the second call and gives an empty array with success.
int CItem::getBinaryValue(const _GUID& field, CStdArray<unsigned char>* bytes) {
  return readValue(field, [&](IRecord* record, u32 id) {
    int size = 0;
    if (comFailed(record->getBinary(id, nullptr, &size))) return kcomFailure;
    if (!bytes->initialize(u32(size))) return kcomFailure;
    return size ? record->getBinary(id, bytes->elements, &size) : kcomSuccess;
  });
}

int CItem::setBinaryValue(const _GUID& field, void* bytes, unsigned int size) {
  // Permissions are not stored as raw bytes here: the buffer is unpacked into a CPermissions
  // object and handed to setPermissions, so bytes that don't parse are refused before anything is
  // set.
  if (field == g_fidPermissions) {
    CInterfacePtr<IPack> pack;
    CPermissions permissions;
    return hasModifyPermissionsPermission() && succeeded(createRecPackInstance(&pack)) &&
           succeeded(pack->readFromBuffer(static_cast<unsigned char*>(bytes), size)) && succeeded(pack->swap(0)) &&
           permissions.initialize(CXString(), pack) && setPermissions(&permissions);
  }
  // Triggers go under a fixed record entry instead of the field's short ID. This path doesn't run
  // prepareModification_locked, so it has to take the lock and create the pending record itself.
  if (field == g_fidTriggers) {
    if (!hasModifyTriggersPermission()) return 0;
    Guard guard(m_lock);
    return guard.locked() && (m_pending || succeeded(createRecordInstance(&m_pending))) &&
           succeeded(m_pending->putBinary(kRecordEntryTriggers, static_cast<unsigned char*>(bytes), int(size)));
  }
  if (field == g_fidAssetReference && !hasModifyAssetReferencePermission()) return 0;
  return writeValue(field, [&](IRecord* record, u32 id) {
    return record->putBinary(id, static_cast<unsigned char*>(bytes), int(size));
  });
}

int CItem::setBinaryValue(const _GUID& field, const CStdArray<unsigned char>& bytes) {
  return setBinaryValue(field, bytes.elements, bytes.count);
}

// The caller isn't told how many bytes were copied; getBinaryValueSize gives the stored size
// beforehand.
int CItem::getBinaryValue(const _GUID& field, void* buffer, unsigned int size) {
  return readValue(field, [&](IRecord* record, u32 id) {
    // A size beyond the record's range reads as negative, which it refuses.
    int room = int(size);
    return record->getBinary(id, static_cast<unsigned char*>(buffer), &room);
  });
}

int CItem::getBinaryValueSize(const _GUID& field, unsigned int* size) {
  return readValue(field, [&](IRecord* record, u32 id) {
    int stored = 0;
    const tResultCode result = record->getBinary(id, nullptr, &stored);
    *size = unsigned(stored);
    return result;
  });
}

int CItem::readIntegerArray_locked(IRecord* record, u32 id, CStdArray<int>* ids) {
  unsigned count = 0;
  if (!succeeded(record->getIntegerArray(id, nullptr, &count)) || !ids->initialize(count)) return 0;
  return !count || succeeded(record->getIntegerArray(id, ids->elements, &count));
}

// A field the layout doesn't define is not an error: the call succeeds with 0 in `has`. The return
// value tells whether the question could be answered, `has` holds the answer.
int CItem::hasValue(const _GUID& field, int* has) {
  *has = 0;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(nullptr, &collection)) return 0;
  Guard guard(m_lock);
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  int known = 0;
  u32 type = 0;
  u32 id = 0;
  if (!guard.locked() || !collection->getLayout(&layout) || !layout->hasFieldDefinition(field, &known)) return 0;
  if (!known) return 1;
  // Loading comes first because isFieldValueSet looks only at the records and never fetches from
  // the catalog.
  if (!prepareFieldValue_locked(field) || !layout->getFieldDefinition(field, &definition) ||
      !definition->getFieldType(&type))
    return 0;
  // A table field's values are rows in a table of their own, so the catalog counts the rows
  // belonging to this item instead of consulting the record.
  if (type == kFieldTypeTable) {
    CInterfacePtr<CCatalog> catalog;
    CXString table;
    unsigned count = 0;
    if (m_itemID == kUnsavedItemID) return 1;
    if (!collection->getCatalog(&catalog) || !definition->getValueTableName(&table) ||
        !catalog->countItemsInSubTable(table, m_itemID, &count))
      return 0;
    *has = count != 0;
    return 1;
  }
  return definition->getShortID(&id) && isFieldValueSet(id, has);
}

// Callers must have loaded the field already. The pending record decides if it has an entry: with
// a pending entry marked undefined, state is 0, the loaded record is skipped and the field counts
// as unset even if m_loaded still has a value.
int CItem::isFieldValueSet(u32 shortID, int* set) {
  if (shortID == kRecordEntryRecordID || shortID == kRecordEntryCatalogName) return *set = 1;
  Guard guard(m_lock);
  int state = -1;
  if (!guard.locked() || (m_pending && !entryState(m_pending, shortID, &state))) return 0;
  if (state < 0 && !entryState(m_loaded, shortID, &state)) return 0;
  *set = state > 0;
  return 1;
}

// The entry is marked undefined, not deleted. Without an entry in the pending record, reads would
// fall back to the loaded one and the old value would show again.
int CItem::clearValue(const _GUID& field) {
  if (field == g_fidAssetReference && !hasModifyAssetReferencePermission()) return 0;
  const auto markUndefined = [](IRecord* record, u32 id) { return record->setEntryUndefined(id); };
  if (!writeValue(field, markUndefined)) return 0;
  if (field != g_fidThumbnail) return 1;
  // The dimensions belong to the thumbnail; a layout without them is fine.
  CuerSilentScope silent;
  // Both results are ignored, so clearing the thumbnail succeeds even when its dimensions can't be
  // cleared.
  writeValue(g_fidThumbnailWidth, markUndefined);
  writeValue(g_fidThumbnailHeight, markUndefined);
  return 1;
}

// Nothing is fetched here. Dropping the mark makes the next prepareFieldValue_locked ask the
// catalog again; a pending entry for the field stays and still takes precedence.
int CItem::updateValueFromCatalog(const _GUID& field) {
  Guard guard(m_lock);
  return guard.locked() && m_loadedFields.remove(field);
}

// The lock covers just the lookups and is released before the query and the collection of rows are
// created.
int CItem::getTableValue(const _GUID& field, CItemCollection** rows) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CFieldDefinition> definition;
  CInterfacePtr<IQuery> query;
  CXString table;
  u32 type = 0;
  {
    Guard guard(m_lock);
    if (!guard.locked() || !checkConsistency(nullptr, &collection) || !collection->getCatalog(&catalog) ||
        !getFieldDefinition_locked(field, &definition) || !definition->getFieldType(&type))
      return 0;
  }
  if (type != kFieldTypeTable || m_itemID == kUnsavedItemID) return uerNoError(kNotAllowed);
  return definition->getValueTableName(&table) && quCreateFindNothingQuery(table, &query) &&
         catalog->newItemCollection(query, m_itemID, nullptr, rows);
}

// Needs a pending record. If the pending value equals the loaded one, its entry is deleted, so the
// save has nothing to write for it. `modified` is set to 1 on a difference and otherwise left
// alone, so the caller must initialize it.
int CItem::checkForModificationStringEnumFieldValues_locked(CFieldDefinition* definition, u32 id, int* modified) {
  CStdArray<int> pendingIDs, loadedIDs;
  CInterfacePtr<CStringEnumFieldValue> pending, loaded;
  int equal = 0;
  if (!readIntegerArray_locked(m_pending, id, &pendingIDs) || !readIntegerArray_locked(m_loaded, id, &loadedIDs) ||
      !CStringEnumFieldValue::newObject(definition, pendingIDs, &pending) ||
      !CStringEnumFieldValue::newObject(definition, loadedIDs, &loaded) || !pending->isEqualCoreValue(loaded, &equal))
    return 0;
  if (!equal) return *modified = 1;
  return succeeded(m_pending->deleteEntry(id));
}

int CItem::checkForModificationBinaryFieldValues_locked(u32 id, int* modified) {
  int pendingSize = 0;
  int loadedSize = 0;
  CStdArray<unsigned char> pendingBytes, loadedBytes;
  const bool read = succeeded(m_pending->getBinary(id, nullptr, &pendingSize)) &&
                    succeeded(m_loaded->getBinary(id, nullptr, &loadedSize));
  // Different sizes settle it without reading any bytes: 3 pending against 5 loaded is a change.
  if (read && pendingSize != loadedSize) return *modified = 1;
  // When a comparison fails, the field is reported as modified along with the failure. Two empty
  // values skip the reads and compare as equal below.
  if (!read || !pendingBytes.initialize(u32(pendingSize)) || !loadedBytes.initialize(u32(loadedSize)) ||
      (pendingSize && (!succeeded(m_pending->getBinary(id, pendingBytes.elements, &pendingSize)) ||
                       !succeeded(m_loaded->getBinary(id, loadedBytes.elements, &loadedSize))))) {
    *modified = 1;
    return 0;
  }
  if (std::equal(pendingBytes.elements, pendingBytes.elements + pendingSize, loadedBytes.elements))
    return succeeded(m_pending->deleteEntry(id));
  return *modified = 1;
}

// ---- The categories entry: whole 32-bit IDs, most significant byte first.

int CItem::readCategoryEntry(IRecord* record, CStdArray<int>* ids) {
  int has = 0;
  int size = 0;
  if (!succeeded(record->hasFieldEntry(kRecordEntryCategories, &has))) return 0;
  // A record without the entry means no categories, which is a success with an empty list.
  if (!has) return ids->initialize(0);
  if (!succeeded(record->getBinary(kRecordEntryCategories, nullptr, &size)) || size < 0) return 0;
  CStdArray<unsigned char> bytes;
  // Only whole IDs count: 10 bytes give 2 IDs, and the last 2 bytes are ignored.
  if (!bytes.initialize(u32(size)) || !ids->initialize(u32(size) / 4)) return 0;
  if (size && !succeeded(record->getBinary(kRecordEntryCategories, bytes.elements, &size))) return 0;
  CByteReader words(bytes.elements, u32(size));
  for (u32 index = 0; index < ids->count; ++index) ids->elements[index] = int(words.readBE32());
  return 1;
}

// Follows the three answers of entryState: 0 means the categories were cleared and gives an empty
// list, 1 reads the pending record, and -1, also the value without a pending record, reads the
// loaded one.
int CItem::getCategoryIDs_locked(CStdArray<int>* ids) {
  int state = -1;
  if (!prepareFieldValue_locked(g_fidCategories) || (m_pending && !entryState(m_pending, kRecordEntryCategories, &state)))
    return 0;
  if (state == 0) return ids->initialize(0);
  return readCategoryEntry(state > 0 ? m_pending : m_loaded, ids);
}

int CItem::setCategoryIDs_locked(const CStdArray<int>& ids) {
  u32 id = 0;
  if (!prepareModification_locked(g_fidCategories, &id)) return 0;
  // An empty list becomes an undefined entry, which getCategoryIDs_locked turns back into an empty
  // list instead of falling back to the loaded categories.
  if (!ids.count) return succeeded(m_pending->setEntryUndefined(id));
  CStdArray<unsigned char> bytes;
  if (!bytes.initialize(4 * ids.count)) return 0;
  for (u32 index = 0; index < ids.count; ++index) {
    // Shifting an unsigned copy keeps the sign of the ID out of the byte split. Writing byte by
    // byte fixes the order whatever the machine's own: ID 258 becomes 0, 0, 1, 2, which readBE32
    // reads back as 258.
    const u32 value = u32(ids.elements[index]);
    unsigned char* const at = bytes.elements + 4 * index;
    at[0] = (unsigned char)(value >> 24);
    at[1] = (unsigned char)(value >> 16);
    at[2] = (unsigned char)(value >> 8);
    at[3] = (unsigned char)value;
  }
  return succeeded(m_pending->putBinary(id, bytes.elements, int(bytes.count)));
}
