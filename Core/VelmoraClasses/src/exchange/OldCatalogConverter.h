// COldCatalogConverter: copies an old single-file catalog (COldCatalogFile.h)
// into a catalog of the current engine, through the engine's interfaces
// only. One converter serves both old versions; `version11` selects where
// version 11 differs: it keeps only "Categories" and "AssetRecords", its
// category assignments in a relation file, its dates in local time, no
// permission sets worth keeping, and adds no record twice.
//
// Old field and category IDs are translated on the way: the field map of a
// table (old field ID to new) comes from its layout, the category map from
// the "Categories" records as they are added.
//
// Before the first write the converter reads the whole old file once and
// checks what the conversion needs of it (checkSource): a broken file fails
// there and leaves the target catalog as it was.

#ifndef VELMORA_CLASSES_OLD_CATALOG_CONVERTER_H
#define VELMORA_CLASSES_OLD_CATALOG_CONVERTER_H

#include <vector>

#include "CInterfacePtr.h"
#include "COldCatalogFile.h"
#include "CVelmora6DB.h"
#include "CStdMap.h"
#include "CXString.h"

class IDatabase;
class IPack;
class IProgress;
class ITable;
struct tFieldType;
class IStringListTable;

// Old ID -> new ID.
typedef CStdMap<unsigned int, unsigned int> tOldIDMap;

// The category IDs of each record, from a version-11 relation file.
typedef CVelmora6DB::CIDMap tAssignmentMap;

class COldCatalogConverter {
 public:
  // REQUIRES: `file` is open and outlives the converter.
  COldCatalogConverter(COldCatalogFile& file, bool version11, IProgress* progress);
  COldCatalogConverter(const COldCatalogConverter&) = delete;
  COldCatalogConverter& operator=(const COldCatalogConverter&) = delete;

  // The whole conversion; `journal` is the old file's journal flag
  // (version 12).
  int convertToDatabase(IDatabase* database, int journal);

  // A new record pack with the items of `pack` whose keys the map holds,
  // under the mapped keys; the caller owns it.
  static int mapFieldValues(unsigned char** pack, const tOldIDMap& fieldMap, unsigned char*** result);
  // Translates the big-endian category IDs under 0xFFFFFFFF of a
  // version-12 record pack through the category map, dropping those it
  // lacks; a pack without the item stays as it is.
  static int mapAssignedCategories(unsigned char** pack, const tOldIDMap& categoryMap);
  // Sets the category item of a version-11 record: the record's categories
  // of the assignment map, translated, also when none is left.
  static int mapAssignedCategories(unsigned int recordID, unsigned char** pack, const tAssignmentMap& assignments,
                                   const tOldIDMap& categoryMap);
  // Loads the version-11 relation file named by the master-table record
  // "RecordCategoryRelations".
  int buildAssignedCategoriesMap(tAssignmentMap* assignments);

 private:
  int checkSource();
  int checkTable(const CXString& name);
  int copyProperties(IDatabase* database, IPack* properties);
  int nameCatalog(IDatabase* database, IPack* properties);
  int convertOtherTables(IDatabase* database, tOldIDMap* categoryMap);
  int convertTable(const CXString& name, IDatabase* database, tOldIDMap* categoryMap);
  int openTable(const CXString& name, IDatabase* database, ITable** table);
  int convertTableLayout(unsigned char** tablePack, IDatabase* database, ITable* table, tOldIDMap* fieldMap);
  // Creates the field that the new table lacks; `fieldID` holds the ID
  // offered first and receives the one it got.
  int createField(unsigned char** fieldPack, IDatabase* database, ITable* table, unsigned* fieldID, tFieldType* type);
  int convertField(unsigned char** fieldPack, IDatabase* database, ITable* table, tOldIDMap* fieldMap);
  int convertIndexes(unsigned char** tablePack, ITable* table, const tOldIDMap& fieldMap);
  int convertStringEnumTable(const CXString& list, IStringListTable* table);
  int convertCategories(IDatabase* database, const tOldIDMap& categoryMap);
  int upgradePermissions(IPack* record, const CStdMap<CXString, CXString>& names);
  int convertDates(unsigned char** pack, const std::vector<unsigned>& dateFields);
  int reportProgress(unsigned long long value, bool adding);

  COldCatalogFile& m_file;
  bool m_version11;
  IProgress* m_progress;
  double m_lastReport = 0;
  unsigned long long m_reported = 0;
  tAssignmentMap m_assignments;
};

#endif  // VELMORA_CLASSES_OLD_CATALOG_CONVERTER_H
