// What the index rebuilds of the record table (VleTable.h) ask of the
// field code: the valid values of the string-enumeration fields and the
// filter that drops the others from a record pack.

#include "VleTable.h"

#include <vector>

#include "IStringListTable.h"

namespace {

constexpr unsigned kStringEnumType = 7;

// The values of a string-list table as keys (field << 32) | value ID.
int addStringListKeys(IStringListTable* list, unsigned field, CStdSet<unsigned long long>* keys) {
  // Each key packs the field into the high 32 bits and the value ID into the low 32, so one set
  // serves all enumeration fields: field 5 with value 3 gives 0x500000003.
  int count = 0;
  if (comFailed(list->countEntries(&count))) return 0;
  for (int position = 0; position < count; ++position) {
    int id = 0;
    if (comFailed(list->getIndEntry(position, 0, &id, nullptr, nullptr))) return 0;
    // The cast to u32 keeps a negative ID from sign-extending over the field half of the key.
    if (!keys->add((static_cast<unsigned long long>(field) << 32) | u32(id))) return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

}  // namespace

// Adds to whatever `valid` already holds; a failure midway leaves the fields gathered so far in
// it.
int CVleTable::getValidStringEnumValues(tStringEnumValues* valid) {
  IMasterTable* const master = masterTable();
  if (!master) return checkOpen();
  int count = 0;
  if (comFailed(master->countFields(tableName(), &count))) return 0;
  for (int index = 0; index < count; ++index) {
    unsigned field = 0;
    tFieldType type;
    if (comFailed(master->getIndField(tableName(), index, &field, nullptr, &type))) return 0;
    if (type.type != kStringEnumType) continue;
    CInterfacePtr<IDatabase> catalog;
    CInterfacePtr<IStringListTable> list;
    if (comFailed(master->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog))) || !catalog) {
      return uerNoError(kdbeErrNoInterface);
    }
    if (comFailed(catalog->getStringListTable(type.qualifier, &list)) || !list) return 0;
    // The field goes in even when its list has no entries; removeInvalidStringEnumValues then
    // drops every value stored under it.
    if (!valid->fields.add(field) || !addStringListKeys(list, field, &valid->keys)) return 0;
  }
  return 1;
}

// Sets *changed to 1 but never to 0, so the caller initializes it and may pass the same flag for
// several packs.
int CVleTable::removeInvalidStringEnumValues(IPack* pack, int, const tStringEnumValues& valid, int* changed) {
  CStdSet<unsigned>::CIterator it;
  unsigned field = 0;
  if (!valid.fields.iterator(&it)) return 0;
  while (it.next(&field)) {
    int has = 0;
    unsigned count = 0;
    if (comFailed(pack->hasKey(field, &has))) return 0;
    if (!has) continue;
    // The first call, without a buffer, only asks for the length; the second one fills the array.
    if (comFailed(pack->getLongArray(field, nullptr, &count))) return 0;
    std::vector<int> values(count);
    if (count && comFailed(pack->getLongArray(field, values.data(), &count))) return 0;
    values.resize(count);
    std::vector<int> kept;
    for (const int value : values) {
      if (valid.keys.contains((static_cast<unsigned long long>(field) << 32) | u32(value))) kept.push_back(value);
    }
    // The kept values are a subsequence of the old ones, so equal sizes mean nothing was dropped
    // and no write is needed.
    if (kept.size() == values.size()) continue;
    // With 3 and 4 valid, [3, 9, 4] is rewritten as [3, 4], while [9] leaves nothing and the item
    // is deleted instead of stored empty.
    const tResultCode written =
        kept.empty() ? pack->deleteItem(field) : pack->putLongArray(field, kept.data(), unsigned(kept.size()));
    if (comFailed(written)) return 0;
    *changed = 1;
  }
  return 1;
}
