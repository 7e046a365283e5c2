// The field values and field information of the in-process multi-catalog
// collection (SuperCollectionLocal.h). The member tables may number the
// same field differently, so each requested field is found by its GUID in
// each member table, and each item's record is read with only the fields
// that its own table has.

#include <vector>

#include "CByteReader.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CStdMap.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IIDList.h"
#include "IPack.h"
#include "IRecord.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionLocal.h"
#include "uerErrors.h"

namespace {

using tValuesGuard = CCthLockGuard<CCthRecursiveLock>;

constexpr u32 kValuesListKey = "List"_4cc;
constexpr u32 kValuesCatalogKey = "CaID"_4cc;
constexpr u32 kValuesRecordKey = "RcID"_4cc;
constexpr u32 kValuesFieldKey = "GUID"_4cc;
constexpr u32 kValuesTypeKey = "Type"_4cc;
constexpr u32 kValuesValueKey = "Val "_4cc;
// Asked for among the fields to load, it leaves the category assignments
// out of the records read.
constexpr int kWithoutCategoriesField = -13;
// The type reported for the categories field: its IDs are 32-bit numbers.
constexpr int32 kCategoriesValueType = kFieldTypeInt32;
// The key of a field's flags in its additional properties.
constexpr u32 kFieldFlagsKey = "fFlg"_4cc;
constexpr int kFieldFlagBit10 = 1 << 10;
// Every record of a table, found or not.
constexpr int kAllRecordsOfTable = -2;

// One requested field in one catalog's table.
struct tFieldValuesFieldDesc {
  int32 type = 0;
  u32 fieldID = 0;

  bool operator==(const tFieldValuesFieldDesc&) const = default;
};

// What one call needs of one member catalog: its collection, the field
// IDs to load and the requested fields that its table has.
struct tFieldValuesCatalogEntry {
  CInterfacePtr<ICollection> collection;
  CInterfacePtr<IIDList> fieldIDs;
  CStdMap<_GUID, tFieldValuesFieldDesc> fields;

  bool operator==(const tFieldValuesCatalogEntry& other) const {
    return collection == other.collection && fieldIDs == other.fieldIDs;
  }
};

// The bytes of a binary entry.
int bytesOf(IRecord* record, u32 fieldID, std::vector<unsigned char>* bytes) {
  int size = 0;
  if (!succeeded(record->getBinary(fieldID, nullptr, &size))) return 0;
  bytes->assign(size_t(size > 0 ? size : 0), 0);
  return succeeded(record->getBinary(fieldID, bytes->data(), &size));
}

int putBytesOf(IRecord* record, u32 fieldID, IPack* value) {
  std::vector<unsigned char> bytes;
  return bytesOf(record, fieldID, &bytes) &&
         succeeded(value->putByteArray(kValuesValueKey, bytes.data(), unsigned(bytes.size())));
}

// The record keeps the assigned category IDs as big-endian 32-bit words.
int putCategoriesOf(IRecord* record, IPack* value) {
  std::vector<unsigned char> bytes;
  if (!bytesOf(record, kRecordEntryCategories, &bytes)) return 0;
  std::vector<int> ids(bytes.size() / 4);
  CByteReader words(bytes.data(), bytes.size());
  for (int& id : ids) id = int(words.readBE32());
  return succeeded(value->putLongArray(kValuesValueKey, ids.data(), unsigned(ids.size())));
}

// One value or several of a string enumeration.
int putEnumerationOf(IRecord* record, u32 fieldID, IPack* value) {
  unsigned count = 0;
  if (!succeeded(record->getIntegerArray(fieldID, nullptr, &count))) return 0;
  if (count < 2) {
    int one = 0;
    return succeeded(record->getInteger(fieldID, &one)) && succeeded(value->putLong(kValuesValueKey, one));
  }
  std::vector<int> ids(count);
  return succeeded(record->getIntegerArray(fieldID, ids.data(), &count)) &&
         succeeded(value->putLongArray(kValuesValueKey, ids.data(), count));
}

// 'Val ' as the field's type wants it; nothing for types without one.
int putValueOf(IRecord* record, const tFieldValuesFieldDesc& field, IPack* value) {
  if (field.fieldID == kRecordEntryCategories) return putCategoriesOf(record, value);
  switch (u32(field.type)) {
    case kFieldTypeString: {
      CXString text;
      return succeeded(record->getString(field.fieldID, &text)) && succeeded(value->putString(kValuesValueKey, text));
    }
    case kFieldTypeBoolean: {
      int flag = 0;
      return succeeded(record->getBool(field.fieldID, &flag)) && succeeded(value->putBool(kValuesValueKey, flag));
    }
    case kFieldTypeInt32: {
      int number = 0;
      return succeeded(record->getInteger(field.fieldID, &number)) &&
             succeeded(value->putLong(kValuesValueKey, number));
    }
    case kFieldTypeReal: {
      double number = 0;
      return succeeded(record->getReal(field.fieldID, &number)) && succeeded(value->putDouble(kValuesValueKey, number));
    }
    case kFieldTypeDate: {
      unsigned date = 0;
      return succeeded(record->getDate(field.fieldID, &date)) && succeeded(value->putLong(kValuesValueKey, int(date)));
    }
    case kFieldTypeBinary:
    case kFieldTypePicture:
    case kFieldTypeAudio:
      return putBytesOf(record, field.fieldID, value);
    case kFieldTypeStringEnum:
      return putEnumerationOf(record, field.fieldID, value);
    case kFieldTypeInt64: {
      unsigned long long number = 0;
      return succeeded(record->getLongInteger(field.fieldID, &number)) &&
             succeeded(value->putUInt64(kValuesValueKey, number));
    }
    default:
      return 1;
  }
}

// The item's pack: its identifier and a value pack for each field that
// its record holds.
int itemValuesPack(const tItemIdentifier& item, const tFieldValuesCatalogEntry& entry, IRecord* record, IPack** pack) {
  CInterfacePtr<IPack> made, values;
  if (!succeeded(createRecPackInstance(&made)) || !succeeded(createListPackInstance(&values)) ||
      !succeeded(made->putLong(kValuesCatalogKey, item.catalogID)) ||
      !succeeded(made->putLong(kValuesRecordKey, item.recordID))) {
    return 0;
  }
  CStdMap<_GUID, tFieldValuesFieldDesc>::CIterator it;
  entry.fields.iterator(&it);
  _GUID guid = NULL_GUID;
  tFieldValuesFieldDesc field;
  while (it.next(&guid, &field)) {
    int has = 0;
    if (!succeeded(record->hasFieldEntry(field.fieldID, &has))) return 0;
    if (!has) continue;
    CInterfacePtr<IPack> value;
    if (!succeeded(createRecPackInstance(&value)) || !succeeded(value->putGUID(kValuesFieldKey, guid)) ||
        !succeeded(value->putLong(kValuesTypeKey, field.type)) || !putValueOf(record, field, value) ||
        !succeeded(values->appendPack(value))) {
      return 0;
    }
  }
  if (!succeeded(made->putPack(kValuesListKey, values))) return 0;
  *pack = made.detach();
  return 1;
}

// The requested fields that the member's table has, and the field IDs to
// load for them.
int fieldValuesEntryOf(IFieldProperties* properties, const CStdSet<_GUID>& fields, tFieldValuesCatalogEntry* entry) {
  if (!succeeded(createMemIDListInstance(&entry->fieldIDs))) return 0;
  int categories = 0;
  CStdSet<_GUID>::CIterator it;
  fields.iterator(&it);
  _GUID guid = NULL_GUID;
  while (it.next(&guid)) {
    tFieldValuesFieldDesc field;
    int found = 1;
    if (guid == g_fidCategories) {
      categories = 1;
      field = {kCategoriesValueType, kRecordEntryCategories};
    } else {
      tFieldType type;
      if (!succeeded(properties->getByGlobalID(guid, &field.fieldID, nullptr, &type, nullptr, &found))) return 0;
      field.type = int32(type.type);
    }
    if (!found) continue;
    if (!entry->fields.put(guid, field)) return uerNoError(kgdbErrOutOfMemory);
    if (!succeeded(entry->fieldIDs->addID(int(field.fieldID), nullptr, nullptr))) return 0;
  }
  return categories || succeeded(entry->fieldIDs->addID(kWithoutCategoriesField, nullptr, nullptr));
}

}  // namespace

template <class Visit>
int CSuperCollectionLocal::eachMemberTable(Visit visit) {
  return eachCatalog([&](int32 catalogID, CCollectionEntry& member) {
    CInterfacePtr<ITable> table;
    CInterfacePtr<IFieldProperties> properties;
    return memberTable(member.database(), &table, &properties) && visit(catalogID, member, table, properties);
  });
}

int CSuperCollectionLocal::getItemFieldValues(CStdVector<tItemIdentifier>* items, const CStdSet<_GUID>& fields,
                                              IPack** values) {
  tValuesGuard state(m_stateLock);
  if (!state.locked()) return 0;
  CStdVector<tItemIdentifier> everything;
  if (!items) {
    if (!getItemIdentifiers(0, 0xFFFFFFFF, &everything)) return 0;
    items = &everything;
  }
  CStdMap<int32, tFieldValuesCatalogEntry> entries;
  if (!eachMemberTable([&](int32 catalogID, CCollectionEntry& member, ITable*, IFieldProperties* properties) {
        tFieldValuesCatalogEntry entry;
        entry.collection = member.collection();
        return fieldValuesEntryOf(properties, fields, &entry) &&
               (entries.put(catalogID, entry) || uerNoError(kgdbErrOutOfMemory));
      })) {
    return 0;
  }
  CInterfacePtr<IPack> result, list;
  if (!succeeded(createRecPackInstance(&result)) || !succeeded(createListPackInstance(&list))) return 0;
  for (unsigned i = 0; i < items->size(); ++i) {
    tItemIdentifier item{};
    tFieldValuesCatalogEntry entry;
    if (!items->get(i, &item)) return 0;
    if (!entries.get(item.catalogID, &entry)) return uerNoError(kgdbErrInvalidArgument);
    CInterfacePtr<IRecord> record;
    {
      // A record deleted meanwhile is left out.
      const CuerSilentScope silent;
      if (!succeeded(entry.collection->getRecordByID(item.recordID, entry.fieldIDs, &record)) || !record) continue;
    }
    CInterfacePtr<IPack> pack;
    if (!itemValuesPack(item, entry, record, &pack) || !succeeded(list->appendPack(pack))) return 0;
  }
  if (!succeeded(result->putPack(kValuesListKey, list))) return 0;
  *values = result.detach();
  return 1;
}

// ---- Field information for older clients

int CSuperCollectionLocal::getFieldUIDs_deprecatedIn8(CStdVector<_GUID>* fields) {
  if (!fields->clear()) return 0;
  tValuesGuard state(m_stateLock);
  if (!state.locked()) return 0;
  return eachMemberTable([&](int32, CCollectionEntry&, ITable* table, IFieldProperties* properties) {
    int count = 0;
    if (!succeeded(table->countFields(&count))) return 0;
    for (int index = 0; index < count; ++index) {
      unsigned fieldID = 0;
      _GUID guid = NULL_GUID;
      int found = 0;
      if (!succeeded(table->getIndField(index, &fieldID, nullptr, nullptr)) ||
          !succeeded(properties->getGlobalID(fieldID, &guid, &found))) {
        return 0;
      }
      if (found && !fields->contains(guid) && !fields->add(guid)) return uerNoError(kgdbErrOutOfMemory);
    }
    return 1;
  });
}

int CSuperCollectionLocal::getFieldInfo_deprecatedIn8(const _GUID& field, unsigned int* type, unsigned int* flags,
                                                      CXString* name, int* fieldFlagBit10) {
  tValuesGuard state(m_stateLock);
  if (!state.locked()) return 0;
  CInterfacePtr<IFieldProperties> holder;
  unsigned fieldID = 0, fieldFlags = 0;
  tFieldType fieldType;
  CXString fieldName;
  // The visit stops at the first table that has the field.
  const int read = eachMemberTable([&](int32, CCollectionEntry&, ITable*, IFieldProperties* properties) {
    int found = 0;
    if (!succeeded(properties->getByGlobalID(field, &fieldID, &fieldName, &fieldType, &fieldFlags, &found))) return 0;
    if (found) holder = properties;
    return found ? 0 : 1;
  });
  if (!holder) return read && uerNoError(kgdbErrNoSuchUserField);
  CInterfacePtr<IPack> additional;
  if (!succeeded(holder->getFieldAdditionalProperties(fieldID, &additional))) return 0;
  int has = 0, fieldFlagsBits = 0;
  if (additional && succeeded(additional->hasKey(kFieldFlagsKey, &has)) && has &&
      !succeeded(additional->getLong(kFieldFlagsKey, &fieldFlagsBits))) {
    return 0;
  }
  if (type) *type = fieldType.type;
  if (flags) *flags = fieldFlags;
  if (name) *name = fieldName;
  if (fieldFlagBit10) *fieldFlagBit10 = (fieldFlagsBits & kFieldFlagBit10) ? 1 : 0;
  return 1;
}

int CSuperCollectionLocal::countItemsTotal_deprecatedIn8(unsigned int* total) {
  *total = 0;
  tValuesGuard state(m_stateLock);
  if (!state.locked()) return 0;
  return eachMemberTable([&](int32, CCollectionEntry&, ITable* table, IFieldProperties*) {
    unsigned count = 0;
    if (!succeeded(table->countRecords(kAllRecordsOfTable, &count))) return 0;
    *total += count;
    return 1;
  });
}
