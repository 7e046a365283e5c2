// The migration steps of ordinary catalogs (tables "AssetRecords" and
// "Categories") and of the statistics catalog, which the silent schema
// migration (DatabaseMigration.h) runs by catalog kind and schema version.
//
// Each step takes the catalog, returns 1 on success and 0 at its first
// failing engine call (whose error stays on the thread), and creates or
// changes only what is missing unless its comment says otherwise. Missing
// optional structure (a field or sub-table that a step would extend) is
// success.

#ifndef MIGRATION_STEPS_H
#define MIGRATION_STEPS_H

class CXString;
class IDatabase;

// Makes the top-level category `name` of "Categories" (the first one found
// whose parent is the root, else a new one) the master category.
int addMasterCategory(IDatabase* db, const CXString& name);
// The master categories "$Categories", "$Keywords" and "$Sources".
int migrateCategoryTableTo_6(IDatabase* db);
// The related-asset fields renamed and made, the label and rating fields
// with their indexes and standard values.
int migrateRecordTableTo_7_0(IDatabase* db);
// The permissions-template field; Windows folder categories whose path
// converts get it as a URI in the URL-path field instead.
int migrateCategoryTableTo_7_0(IDatabase* db);
// Bit 8 in 'fFlg' of every category field.
int migrateCategoryTableTo_8_0(IDatabase* db);
// 'fFlg' 140 for every record field whose 'fFlg' is 0 (catalogs of version
// 12 only).
int correctRecordTableTo_8_0_1(IDatabase* db);
// Comment types 2 "Polygon" and 3 "Time Segment".
int migrateRecordTableTo_8_1(IDatabase* db);
// Comment type 4 "Discussion" and the usage kinds 20 to 25.
int migrateRecordTableTo_8_5(IDatabase* db);
// The master-category type value with its language-2 name set again (also
// where one exists), and the indexed custom-order field.
int migrateCategoryTableTo_8_5(IDatabase* db);
// The indexed custom-order field.
int migrateCategoryTableTo_8_5_2(IDatabase* db);
// Colour models 10 "Duotone", 11 "HSL Color" and 12 "HSB Color" (repair
// step of ordinary catalogs, run at every start).
int assureColorModelStringEnumValues(IDatabase* db);
// The seven fields of the statistics records (repair step of the
// statistics catalog).
int assureBaseStatisticsFields(IDatabase* db);

#endif  // MIGRATION_STEPS_H
