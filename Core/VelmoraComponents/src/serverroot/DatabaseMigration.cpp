// The silent schema migration (DatabaseMigration.h): the version ladder,
// the two field passes of the record table and the clone's treatment.

#include "serverroot/DatabaseMigration.h"

#include <climits>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "tables/CatalogNames.h"
#include "IDatabase.h"
#include "IPack.h"
#include "ITable.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "serverroot/MigrationSteps.h"
#include "serverroot/UsersMigrationSteps.h"
#include "comsComponentsFactory.h"
#include "oslSystemLog.h"
#include "uerErrors.h"

namespace {

// Brings a catalog's tables up to the current schema in a fixed sequence: questions about its
// state, the repair step of its kind, the ladder rows that match its version, the localising of
// field names, and the new version number last. One property pack is read at the start and written
// back at the end, so its other settings survive. The steps report 1 or 0 and are chained so that
// the first failure stops the run. Clones take a shorter path that bypasses the ladder and mainly
// adjusts properties.
const CXString kRecordsTable("AssetRecords");
const CXString kCategoriesTable("Categories");

constexpr unsigned kVersionKey = "Vers"_4cc;
constexpr unsigned kCentralAssetLocationKey = "COUS"_4cc;
constexpr unsigned kCentralAssetFolderKey = "COFO"_4cc;
constexpr unsigned kDeleteAfterCopyKey = "DAAC"_4cc;

// The version of a catalog without 'Vers'.
constexpr int kUnversionedSchema = 5;
// The central asset location setting that clones give up.
constexpr int kCentralAssetLocationOfSource = 3;
// The system-log event of a field given a GUID.
constexpr int kFieldWithoutGUIDEvent = 286;

// The kind selects both the repair step and the ladder rows. No ladder row is for
// kStatisticsCatalog, so such a catalog gets only its repair, the localising and the version
// number.
enum tCatalogKind { kUsersCatalog, kStatisticsCatalog, kOrdinaryCatalog };

tCatalogKind catalogKind(int isUsersCatalog, int isStatisticsCatalog) {
  // The users flag wins when both flags are set.
  if (isUsersCatalog) return kUsersCatalog;
  return isStatisticsCatalog ? kStatisticsCatalog : kOrdinaryCatalog;
}

// Field pass A (catalogs of version 5): a GUID for every record field
// without one, and the value interpretation and list pack where missing.
int giveFieldsGUIDsAndLists(IDatabase* db);
// Field pass B (version 11 and below): the value interpretation and the
// flags 140 where missing.
int giveFieldsInterpretationsAndFlags(IDatabase* db);

// A step of the version ladder: it runs for catalogs of `kind` whose
// version lies between `lowest` and `highest`.
struct tLadderStep {
  tCatalogKind kind;
  // Both bounds are inclusive. INT_MIN means that the row has no lower limit, while equal bounds
  // single out one version.
  int lowest;
  int highest;
  // Returns 1 on success; 0 ends the whole run before the version is written.
  int (*step)(IDatabase* db);
};

// Matching rows run from top to bottom, so a new step belongs after the older ones of its kind. An
// ordinary catalog of version 12 gets correctRecordTableTo_8_0_1, then the 8_1 step and both 8_5
// steps. One of version 15 gets only migrateCategoryTableTo_8_5_2. Because a failed run starts
// over from the old version, a step can meet tables that it has already changed.
constexpr tLadderStep kLadder[] = {
    {kUsersCatalog, INT_MIN, 8, migrateUserCategoriesTo_6_1},
    {kUsersCatalog, INT_MIN, 8, migrateUserRecordsTo_6_1},
    {kUsersCatalog, INT_MIN, 9, migrateUserCategoriesTo_6_6},
    {kUsersCatalog, INT_MIN, 10, migratePermissionsCategoriesTo_7_0},
    {kUsersCatalog, INT_MIN, 10, migrateUserRecordsTo_7_0},
    {kUsersCatalog, INT_MIN, 11, migratePermissionsCategoriesTo_8_0},
    {kOrdinaryCatalog, INT_MIN, 5, giveFieldsGUIDsAndLists},
    {kOrdinaryCatalog, INT_MIN, 5, migrateCategoryTableTo_6},
    {kOrdinaryCatalog, INT_MIN, 10, migrateRecordTableTo_7_0},
    {kOrdinaryCatalog, INT_MIN, 10, migrateCategoryTableTo_7_0},
    {kOrdinaryCatalog, INT_MIN, 11, giveFieldsInterpretationsAndFlags},
    {kOrdinaryCatalog, INT_MIN, 11, migrateCategoryTableTo_8_0},
    {kOrdinaryCatalog, 12, 12, correctRecordTableTo_8_0_1},
    {kOrdinaryCatalog, INT_MIN, 13, migrateRecordTableTo_8_1},
    {kOrdinaryCatalog, INT_MIN, 14, migrateRecordTableTo_8_5},
    {kOrdinaryCatalog, INT_MIN, 14, migrateCategoryTableTo_8_5},
    {kOrdinaryCatalog, 15, 15, migrateCategoryTableTo_8_5_2},
};

// Field short IDs that the passes leave alone.
constexpr unsigned kPassASkippedFields[] = {0xFFFFFFFEu, 0xFFFFFFFBu, 0};
// Pass B leaves out one field more than pass A, 0xFFFFFFFF.
constexpr unsigned kPassBSkippedFields[] = {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFBu, 0};

// Tells the system log about a field that had no GUID.
void reportFieldWithoutGUID(IDatabase* db, const CXString& internalName, unsigned shortId) {
  CXString catalogName;
  // A catalog whose name cannot be read is still reported, with a question mark in place of the
  // name.
  if (comFailed(db->getName(&catalogName))) catalogName = CXString("?");
  CXString text = CXString("Field found without GUID, assigned new GUID, Catalog: ") + catalogName +
                  CXString(", internal name: ") + internalName + CXString(", short ID: ") + CXString(int(shortId));
  // The event is logged at error level, but the migration goes on.
  oslReportEvent(koslError, kFieldWithoutGUIDEvent, &text, nullptr);
}

// Leaves the field's GUID in `guid`, whether it was found or newly made, so that the caller can
// derive the interpretation from it. Returns 0 when reading, creating or storing it fails.
int giveFieldGUID(IDatabase* db, IFieldProperties* properties, unsigned shortId, const CXString& name, _GUID* guid) {
  int found = 0;
  if (!migrationCallSucceeded(properties->getGlobalID(shortId, guid, &found))) return 0;
  if (found) return 1;
  if (!migrationCallSucceeded(comGetFramework()->CoCreateGuid(guid)) ||
      !migrationCallSucceeded(properties->setGlobalID(shortId, *guid))) {
    return 0;
  }
  // Reported only once the new GUID is stored, so a failed attempt leaves no entry claiming an
  // assignment.
  reportFieldWithoutGUID(db, name, shortId);
  return 1;
}

// Puts the value interpretation of the field's GUID where it is missing;
// `guid` null reads the GUID first.
int putMissingInterpretation(IFieldProperties* properties, unsigned shortId, const _GUID* guid, IPack* additional,
                             int* changed) {
  int has = 0, found = 0;
  _GUID read = {};
  // The key is asked for first: an interpretation already there is never overwritten, and the GUID
  // is then not read at all.
  if (!migrationCallSucceeded(additional->hasKey(kFieldValueInterpretationKey, &has))) return 0;
  if (has) return 1;
  if (!guid) {
    if (!migrationCallSucceeded(properties->getGlobalID(shortId, &read, &found))) return 0;
    // `guid` may now point at the local `read`, which is enough because it is used only within
    // this call.
    guid = &read;
  }
  *changed = 1;
  return migrationCallSucceeded(additional->putLong(kFieldValueInterpretationKey, getFieldValueInterpretation(*guid)));
}

int giveFieldsGUIDsAndLists(IDatabase* db) {
  CInterfacePtr<ITable> records;
  return openMigrationTable(db, kRecordsTable, &records) &&
         forEachFieldProperties(records, kPassASkippedFields,
                                [&](IFieldProperties* properties, unsigned shortId, const CXString& name,
                                    IPack* additional, int* changed) -> int {
                                  _GUID guid = {};
                                  int hasList = 0;
                                  // The order matters: the GUID must exist before the
                                  // interpretation can be derived from it.
                                  if (!giveFieldGUID(db, properties, shortId, name, &guid) ||
                                      !putMissingInterpretation(properties, shortId, &guid, additional, changed) ||
                                      !migrationCallSucceeded(additional->hasKey(kFieldListKey, &hasList))) {
                                    return 0;
                                  }
                                  *changed = 1;
                                  // An existing list pack is kept as it is; only a field without
                                  // one gets a new pack.
                                  if (hasList) return 1;
                                  CInterfacePtr<IPack> list;
                                  return migrationCallSucceeded(createListPackInstance(&list)) &&
                                         migrationCallSucceeded(additional->putPack(kFieldListKey, list));
                                });
}

// A version 5 catalog gets here after pass A, so fields which that pass treated already have their
// interpretation and at most lack the flags.
int giveFieldsInterpretationsAndFlags(IDatabase* db) {
  CInterfacePtr<ITable> records;
  return openMigrationTable(db, kRecordsTable, &records) &&
         forEachFieldProperties(records, kPassBSkippedFields,
                                [](IFieldProperties* properties, unsigned shortId, const CXString&, IPack* additional,
                                   int* changed) -> int {
                                  int has = 0, flags = 0;
                                  // Null makes the helper read the GUID itself, and only for a
                                  // field that lacks the interpretation.
                                  if (!putMissingInterpretation(properties, shortId, nullptr, additional, changed) ||
                                      !readFieldFlags(additional, &has, &flags)) {
                                    return 0;
                                  }
                                  // Only the presence of flags counts. Flags with a value other
                                  // than 140 stay as they are.
                                  if (has) return 1;
                                  *changed = 1;
                                  return migrationCallSucceeded(additional->putLong(kFieldFlagsKey, 140));
                                });
}

// Runs whatever the version is, so a catalog that is already current passes through it on each
// migration call too.
int runRepairStep(IDatabase* db, tCatalogKind kind) {
  switch (kind) {
    case kUsersCatalog:
      return assureValidUsersCategoryTree(db) && assureUsersRecordFields_6_1(db) && assureUsersRecordFields_7_0(db) &&
             migrateUsersCategoryTable(db);
    case kStatisticsCatalog:
      return assureBaseStatisticsFields(db);
    case kOrdinaryCatalog:
      break;
  }
  // Only an ordinary catalog gets here, since the other two kinds return inside the switch.
  return assureColorModelStringEnumValues(db);
}

int runLadder(IDatabase* db, tCatalogKind kind, int version) {
  for (const tLadderStep& row : kLadder) {
    // The step is the last operand, so it is called only when kind and version match. `version`
    // stays the number read at the start: a catalog of version 5 does not pick up the rows for
    // exactly 12 or 15 as its steps succeed.
    if (row.kind == kind && version >= row.lowest && version <= row.highest && !row.step(db)) return 0;
  }
  return 1;
}

// The schema version of the catalog properties (`properties` keeps them).
int readSchemaVersion(IDatabase* db, IPack** properties, int* version, int* hasVersion) {
  // `properties` is filled even for a catalog without a version, because the caller later writes
  // the number into that same pack.
  if (!migrationCallSucceeded(db->getProperties(0, properties)) ||
      !migrationCallSucceeded((*properties)->hasKey(kVersionKey, hasVersion))) {
    return 0;
  }
  *version = kUnversionedSchema;
  // Without the key, the default 5 stands and counts as success; with it, a failed read is an
  // error.
  return !*hasVersion || migrationCallSucceeded((*properties)->getLong(kVersionKey, version));
}

int writeCurrentVersion(IDatabase* db, IPack* properties) {
  // The number goes into the pack that was read from the catalog, and the whole pack is then
  // stored. A pack made afresh here would drop the catalog's other properties.
  return migrationCallSucceeded(properties->putLong(kVersionKey, kCurrentCatalogSchemaVersion)) &&
         migrationCallSucceeded(db->setProperties(0, properties));
}

// Asks whether the catalog is damaged or read-only; 0 when a question
// failed.
int askDamagedOrReadOnly(IDatabase* db, int* unchangeable) {
  int damaged = 0, readOnly = 0;
  // The second question is skipped when the first fails, so `unchangeable` means something only
  // when 1 is returned.
  const int asked =
      migrationCallSucceeded(db->isDamaged(&damaged)) && migrationCallSucceeded(db->isReadOnly(&readOnly));
  *unchangeable = damaged || readOnly;
  return asked;
}

}  // namespace

int migrateDatabaseSilently(IDatabase* db, int isUsersCatalog, int isStatisticsCatalog) {
  int damaged = 0, readOnly = 0;
  int askedDamaged = migrationCallSucceeded(db->isDamaged(&damaged));
  if (askedDamaged && damaged && isUsersCatalog) {
    // The outcome of the repair is judged by asking isDamaged again, not by its result. A users
    // catalog that is still damaged then takes the same early return as other damaged catalogs.
    db->repair(nullptr);
    askedDamaged = migrationCallSucceeded(db->isDamaged(&damaged));
  }
  const int askedReadOnly = migrationCallSucceeded(db->isReadOnly(&readOnly));
  // Stands before the early returns, so it is also called for a damaged or read-only catalog. Its
  // result does not affect the migration.
  ducGetNonEmptyCatalogName(db, nullptr, 1);
  if (!askedDamaged || !askedReadOnly) return 0;
  if (damaged || readOnly) return 1;

  const tCatalogKind kind = catalogKind(isUsersCatalog, isStatisticsCatalog);
  CInterfacePtr<IPack> properties;
  int version = 0, hasVersion = 0;
  // The repair comes before the version comparison below; moving it after would leave current
  // catalogs without it.
  if (!readSchemaVersion(db, &properties, &version, &hasVersion) || !runRepairStep(db, kind)) return 0;
  // A version above the current one is accepted too, and its number is not lowered.
  if (version >= kCurrentCatalogSchemaVersion) return 1;
  // The version is written only when everything before it in the chain succeeded.
  return runLadder(db, kind, version) && localizeAllFields(db, kRecordsTable) &&
         localizeAllFields(db, kCategoriesTable) && writeCurrentVersion(db, properties);
}

int migrateDatabaseCloneSilently(IDatabase* db, int isUsersCatalog, int isStatisticsCatalog) {
  int unchangeable = 0;
  if (!askDamagedOrReadOnly(db, &unchangeable)) return 0;
  // Leaving such a clone alone counts as success.
  if (unchangeable || isUsersCatalog || isStatisticsCatalog) return 1;
  CInterfacePtr<IPack> properties;
  int version = 0, hasVersion = 0, hasLocation = 0, location = 0;
  if (!migrateCategoryTableTo_6(db) || !readSchemaVersion(db, &properties, &version, &hasVersion)) return 0;
  // A clone that has a version keeps that number, even one below the current.
  const int versioned = hasVersion || writeCurrentVersion(db, properties);
  if (!migrationCallSucceeded(properties->hasKey(kCentralAssetLocationKey, &hasLocation)) ||
      (hasLocation && !migrationCallSucceeded(properties->getLong(kCentralAssetLocationKey, &location)))) {
    return 0;
  }
  // With any other location setting, or none, the work ends here and the result tells whether the
  // version was settled.
  if (!hasLocation || location != kCentralAssetLocationOfSource) return versioned;
  {
    // Either setting may be missing already.
    CuerSilentScope silent;
    properties->deleteItem(kCentralAssetFolderKey);
    properties->deleteItem(kDeleteAfterCopyKey);
  }
  // One setProperties stores the new location together with the deletions above, and any version
  // number put into the same pack before.
  return migrationCallSucceeded(properties->putLong(kCentralAssetLocationKey, 0)) &&
         migrationCallSucceeded(db->setProperties(0, properties));
}
