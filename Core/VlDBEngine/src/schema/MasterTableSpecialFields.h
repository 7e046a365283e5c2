// The special fields of the master table (DBMasterTable.h): the fields that
// every table shows and no table entry stores, and the tables that show
// them. Private to the master table's sources.

#ifndef MASTER_TABLE_SPECIAL_FIELDS_H
#define MASTER_TABLE_SPECIAL_FIELDS_H

#include "CXString.h"
#include "schema/DBMasterTable.h"
#include "FieldIdentifiers.h"
#include "OrvanTypes.h"

inline constexpr const char* kAssetRecordsTable = "AssetRecords";
inline constexpr const char* kCategoriesTable = "Categories";

struct tSpecialField {
  unsigned id;
  const char* name;
  const _GUID* guid;
  u32 type;
  // The simple-indexing flags.
  unsigned indexing;
  // 'fFlg' of its additional properties; "Categories" takes the table's
  // 'GPro' 'fFlg' in its place when there is one.
  unsigned baseFlags;
};

// In the order in which tables show them, which is also the order of
// lookups.
inline constexpr tSpecialField kSpecialFields[] = {
    {CDBMasterTable::kRecordIDField, "ID", &g_fidRecordID, 2, 1, 0x400},
    {CDBMasterTable::kCatalogNameField, "Catalog Name", &g_fidCatalogName, 0, 11, 0x400},
    {CDBMasterTable::kCategoriesField, "Categories", &g_fidCategories, 0, 3, 0x55},
};

// The bit that "Categories" always has in 'fFlg'.
inline constexpr unsigned kCategoriesFlagBit = 0x400;

// How many of kSpecialFields the table shows in its field count.
inline int specialFieldCount(const CXString& table) {
  if (table == kAssetRecordsTable) return 3;
  return table == kCategoriesTable ? 2 : 1;
}

// Null for a stored field's ID.
inline const tSpecialField* specialField(unsigned id) {
  for (const tSpecialField& field : kSpecialFields) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

// IDs from 0xFFFFFFF0 on are never handed out for stored fields: the
// special fields, the triggers and permissions fields and markers.
inline bool isReservedFieldID(unsigned id) { return id >= 0xFFFFFFF0; }

inline const tSpecialField* specialField(const _GUID& guid) {
  for (const tSpecialField& field : kSpecialFields) {
    if (*field.guid == guid) return &field;
  }
  return nullptr;
}

#endif  // MASTER_TABLE_SPECIAL_FIELDS_H
