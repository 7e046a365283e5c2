// The record, category and statistics migration steps (MigrationSteps.h).
// Records are found by a search of their table (ITable::search) and read
// one by one.

#include "serverroot/MigrationSteps.h"

#include <functional>
#include <iterator>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IDatabase.h"
#include "IIDList.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "uerErrors.h"

namespace {

const CXString kRecordsTable("AssetRecords");
const CXString kCategoriesTable("Categories");

constexpr int kWindowsFolderCategory = 24;
constexpr int kMasterCategory = 64;

// A value of a string list with its internal name.
struct tListValue {
  int id;
  const char* name;
};

// A new query on "Categories".
int newCategoryQuery(IQuery** query) {
  return migrationCallSucceeded(createQueryInstance(query)) &&
         migrationCallSucceeded((*query)->setTable(kCategoriesTable));
}

int assureListValues(IStringListTable* list, const _GUID& field, const tListValue* values, size_t count) {
  for (size_t index = 0; index < count; ++index) {
    if (!assureStringEnumValue(list, field, values[index].id, CXString(values[index].name))) return 0;
  }
  return 1;
}

// Fills the list of `listField` in the sub-table of `subTableField` of
// "AssetRecords", when both fields exist.
template <size_t N>
int assureSubTableListValues(IDatabase* db, const _GUID& subTableField, const _GUID& listField,
                             const tListValue (&values)[N]) {
  CInterfacePtr<ITable> records, subTable;
  CInterfacePtr<IStringListTable> list;
  int found = 0;
  if (!openMigrationTable(db, kRecordsTable, &records) || !findFieldByGUID(records, subTableField, &found)) return 0;
  if (!found) return 1;
  if (!openMigrationTable(db, subTableName(kRecordsTable, subTableField), &subTable) ||
      !openFieldStringList(db, subTable, listField, &list, &found)) {
    return 0;
  }
  return !found || assureListValues(list, listField, values, N);
}

// Creates `field` in `table` and makes sure of its index bits (a new field
// starts with empty indexes).
int createIndexedField(IDatabase* db, ITable* table, const _GUID& field, unsigned type, unsigned indexBits,
                       IStringListTable** list = nullptr) {
  int created = 0;
  return createField(db, table, field, type, nullptr, list, &created) &&
         (indexBits == 0 || addFieldIndexing(table, field, indexBits, created));
}

int createCustomOrderField(IDatabase* db) {
  CInterfacePtr<ITable> categories;
  return openMigrationTable(db, kCategoriesTable, &categories) &&
         createIndexedField(db, categories, g_fidCustomOrder, kMigrationFieldInteger, 1);
}

// The label or rating field with its index and standard values.
int createLabelRatingField(IDatabase* db, ITable* records, const _GUID& field, unsigned kind, int valueCount) {
  CInterfacePtr<IStringListTable> list;
  if (!createIndexedField(db, records, field, kMigrationFieldStringEnum, 1, &list)) return 0;
  for (int id = 1; id <= valueCount; ++id) {
    if (!addLabelRatingEnumValue(list, kind, id)) return 0;
  }
  return 1;
}

// Moves a Windows folder category's path into the URL-path field as a URI;
// a path that does not convert stays.
int convertWindowsFolderPath(ITable* categories, int id, IRecord* record, unsigned windowsPath, unsigned urlPath) {
  int has = 0;
  CXString path, uri;
  if (!migrationCallSucceeded(record->hasFieldEntry(windowsPath, &has))) return 0;
  if (!has) return 1;
  if (!migrationCallSucceeded(record->getString(windowsPath, &path))) return 0;
  {
    CuerSilentScope silent;
    if (!ufiGetURIfromWindowsPath(path, &uri)) return 1;
  }
  CInterfacePtr<IRecord> changes;
  return migrationCallSucceeded(createRecordInstance(&changes)) &&
         migrationCallSucceeded(changes->putUndefined(windowsPath)) &&
         migrationCallSucceeded(changes->putString(urlPath, uri)) &&
         migrationCallSucceeded(categories->updateRecord(id, changes, nullptr));
}

// The Windows folder categories: by the type's index when it has one,
// otherwise by testing every category's type.
int convertWindowsFolderCategories(ITable* categories, unsigned type, unsigned typeIndexBits, unsigned windowsPath,
                                   unsigned urlPath) {
  CInterfacePtr<IQuery> query;
  if (!newCategoryQuery(&query)) return 0;
  const bool indexed = (typeIndexBits & 1) != 0;
  int folderKind = kWindowsFolderCategory;
  if (indexed ? !migrationCallSucceeded(query->appendCondition(kQueryAnd, type, nullptr, kQueryFindEqual, "Long"_4cc,
                                                               reinterpret_cast<unsigned char*>(&folderKind), 4))
              : !migrationCallSucceeded(query->setSpecial(kQueryFindAll))) {
    return 0;
  }
  return forEachFoundRecord(categories, query, [&](int id, IRecord* record) -> int {
    if (!indexed) {
      int has = 0, kind = 0;
      if (!migrationCallSucceeded(record->hasFieldEntry(type, &has))) return 0;
      if (!has) return 1;
      if (!migrationCallSucceeded(record->getStringEnum(type, &kind))) return 0;
      if (kind != kWindowsFolderCategory) return 1;
    }
    return convertWindowsFolderPath(categories, id, record, windowsPath, urlPath);
  });
}

// Field short IDs that the field passes leave alone.
constexpr unsigned kSkipSpecialFields[] = {0xFFFFFFFEu, 0xFFFFFFFBu, 0};
constexpr unsigned kSkipAllReservedFields[] = {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFBu, 0};

}  // namespace

int addMasterCategory(IDatabase* db, const CXString& name) {
  CInterfacePtr<ITable> categories;
  CInterfacePtr<IDBCategoriesPrivate> tree;
  CInterfacePtr<IQuery> query;
  int hasName = 0, hasParent = 0;
  unsigned nameField = 0, parentField = 0;
  if (!openMigrationTable(db, kCategoriesTable, &categories) ||
      !migrationCallSucceeded(db->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&tree))) ||
      !findFieldByGUID(categories, g_fidCategoryName, &hasName, &nameField) ||
      !findFieldByGUID(categories, g_fidCategoryParentID, &hasParent, &parentField) || !newCategoryQuery(&query) ||
      !migrationCallSucceeded(query->appendCondition(kQueryAnd, nameField, nullptr, kQueryFindEqual, name))) {
    return 0;
  }
  int master = 0;
  const int searched = forEachFoundRecord(categories, query, [&](int id, IRecord* record) -> int {
    int parent = 0, has = 0;
    if (master) return 1;
    if (!migrationCallSucceeded(record->hasFieldEntry(parentField, &has)) ||
        (has && !migrationCallSucceeded(record->getInteger(parentField, &parent)))) {
      return 0;
    }
    if (parent == 0) master = id;
    return 1;
  });
  if (!searched || (!master && !migrationCallSucceeded(tree->addCategory(0, name, &master)))) return 0;
  return migrationCallSucceeded(tree->setMasterCategory(master));
}

int migrateCategoryTableTo_6(IDatabase* db) {
  return addMasterCategory(db, CXString("$Categories")) && addMasterCategory(db, CXString("$Keywords")) &&
         addMasterCategory(db, CXString("$Sources"));
}

int migrateRecordTableTo_7_0(IDatabase* db) {
  CInterfacePtr<ITable> records;
  return openMigrationTable(db, kRecordsTable, &records) && renameField(records, g_fidContainedAssets) &&
         createField(db, records, g_fidContainedAssets, kMigrationFieldBinary, nullptr, nullptr, nullptr) &&
         renameField(records, g_fidContainerAssets) &&
         createIndexedField(db, records, g_fidContainerAssets, kMigrationFieldBinary, 2) &&
         createLabelRatingField(db, records, g_fidLabel, "Labl"_4cc, 8) &&
         createLabelRatingField(db, records, g_fidRating, "Ratn"_4cc, 5);
}

int migrateCategoryTableTo_7_0(IDatabase* db) {
  CInterfacePtr<ITable> categories;
  if (!openMigrationTable(db, kCategoriesTable, &categories) ||
      !createField(db, categories, g_fidCategoryAsPT, kMigrationFieldString, nullptr, nullptr, nullptr)) {
    return 0;
  }
  int hasType = 0, hasWindowsPath = 0, hasURLPath = 0;
  unsigned type = 0, typeIndexBits = 0, windowsPath = 0, urlPath = 0;
  if (!findFieldByGUID(categories, g_fidCategoryType, &hasType, &type, nullptr, nullptr, &typeIndexBits) ||
      !findFieldByGUID(categories, g_fidCategoryWinFolderPath, &hasWindowsPath, &windowsPath) ||
      !findFieldByGUID(categories, g_fidCategoryURLFolderPath, &hasURLPath, &urlPath)) {
    return 0;
  }
  return !(hasType && hasWindowsPath && hasURLPath) ||
         convertWindowsFolderCategories(categories, type, typeIndexBits, windowsPath, urlPath);
}

int migrateCategoryTableTo_8_0(IDatabase* db) {
  CInterfacePtr<ITable> categories;
  return openMigrationTable(db, kCategoriesTable, &categories) &&
         forEachFieldProperties(
             categories, kSkipSpecialFields,
             [](IFieldProperties*, unsigned, const CXString&, IPack* additional, int* changed) -> int {
               int has = 0, flags = 0;
               if (!readFieldFlags(additional, &has, &flags)) return 0;
               if (flags & 8) return 1;
               *changed = 1;
               return migrationCallSucceeded(additional->putLong(kFieldFlagsKey, flags | 8));
             });
}

int correctRecordTableTo_8_0_1(IDatabase* db) {
  CInterfacePtr<ITable> records;
  return openMigrationTable(db, kRecordsTable, &records) &&
         forEachFieldProperties(
             records, kSkipAllReservedFields,
             [](IFieldProperties*, unsigned, const CXString&, IPack* additional, int* changed) -> int {
               int has = 0, flags = 0;
               if (!readFieldFlags(additional, &has, &flags)) return 0;
               if (!has || flags != 0) return 1;
               *changed = 1;
               return migrationCallSucceeded(additional->putLong(kFieldFlagsKey, 140));
             });
}

int migrateRecordTableTo_8_1(IDatabase* db) {
  static const tListValue kCommentTypes[] = {{2, "Polygon"}, {3, "Time Segment"}};
  return assureSubTableListValues(db, g_fidUserCommentThread, g_fidUserCommentType, kCommentTypes);
}

int migrateRecordTableTo_8_5(IDatabase* db) {
  static const tListValue kCommentTypes[] = {{4, "Discussion"}};
  static const tListValue kUsages[] = {{20, "Update"},          {21, "Update Asset Reference"},
                                       {22, "Copy to Backup"},  {23, "Restore from Backup"},
                                       {24, "Move to Archive"}, {25, "Restore from Archive"}};
  return assureSubTableListValues(db, g_fidUserCommentThread, g_fidUserCommentType, kCommentTypes) &&
         assureSubTableListValues(db, g_fidAssetUsageHistory, g_fidAssetUsage, kUsages);
}

int migrateCategoryTableTo_8_5(IDatabase* db) {
  CInterfacePtr<ITable> categories;
  CInterfacePtr<IStringListTable> types;
  int found = 0;
  if (!openMigrationTable(db, kCategoriesTable, &categories) ||
      !openFieldStringList(db, categories, g_fidCategoryType, &types, &found)) {
    return 0;
  }
  if (found) {
    CXString german;
    german.loadStringEnumRsrc(g_fidCategoryType, kMasterCategory, 2);
    if (!assureStringEnumValue(types, g_fidCategoryType, kMasterCategory, CXString("Master Category")) ||
        (!german.isEmpty() && !migrationCallSucceeded(types->updateEntry(kMasterCategory, 2, &german)))) {
      return 0;
    }
  }
  return createCustomOrderField(db);
}

int migrateCategoryTableTo_8_5_2(IDatabase* db) { return createCustomOrderField(db); }

int assureColorModelStringEnumValues(IDatabase* db) {
  static const tListValue kColorModels[] = {{10, "Duotone"}, {11, "HSL Color"}, {12, "HSB Color"}};
  CInterfacePtr<ITable> records;
  CInterfacePtr<IStringListTable> list;
  int found = 0;
  return openMigrationTable(db, kRecordsTable, &records) &&
         openFieldStringList(db, records, g_fidColorModel, &list, &found) &&
         (!found || assureListValues(list, g_fidColorModel, kColorModels, std::size(kColorModels)));
}

int assureBaseStatisticsFields(IDatabase* db) {
  struct tStatisticsField {
    const _GUID* field;
    unsigned type;
    unsigned indexBits;
  };
  static const tStatisticsField kFields[] = {
      {&g_fidCreationDate, kMigrationFieldDate, 1},
      {&g_fidUserUniqueID, kMigrationFieldString, 0},
      {&g_fidCatalogNames, kMigrationFieldStringEnum, 2},
      {&g_fidSearchTerms, kMigrationFieldString, 0},
      {&g_fidResultCountBeforeLiveFilter, kMigrationFieldInteger, 1},
      {&g_fidResultCount, kMigrationFieldInteger, 1},
      {&g_fidNumberOfClientsConnected, kMigrationFieldInteger, 1},
  };
  CInterfacePtr<ITable> records;
  if (!openMigrationTable(db, kRecordsTable, &records)) return 0;
  for (const tStatisticsField& row : kFields) {
    if (!createIndexedField(db, records, *row.field, row.type, row.indexBits)) return 0;
  }
  return 1;
}
