// The routines that the steps of the silent schema migration share
// (DatabaseMigration.h, MigrationSteps.h): fields made, named, indexed and
// given their standard properties, string lists filled with their standard
// values, one field or one list at a time through the catalog engine's
// interfaces (IDatabase, ITable, ITableServer, IFieldProperties,
// IFieldProperties2, IStringListTable).
//
// Apart from renameField, which sets a field's localised names again each
// time, every routine creates or changes only what is missing, so that a
// migration that failed halfway can run again. Names come from the base
// library's field-name resources, for every installed language; language 0
// is the language-neutral internal name.
//
// All routines return 1 on success and 0 on failure, the failing engine
// call's error left on the thread.

#ifndef MIGRATION_FIELD_ROUTINES_H
#define MIGRATION_FIELD_ROUTINES_H

#include <functional>

#include "CXString.h"
#include "FourCharCode.h"
#include "IUnknown.h"

class IDatabase;
class IFieldProperties;
class IPack;
class IQuery;
class IRecord;
class IStringListTable;
class ITable;

// The engine's field type codes that the migration uses.
enum : unsigned {
  kMigrationFieldString = 0,
  kMigrationFieldBoolean = 1,
  kMigrationFieldInteger = 2,
  kMigrationFieldDate = 4,
  kMigrationFieldBinary = 5,
  kMigrationFieldStringEnum = 7,
  kMigrationFieldSubTable = 10,
};

// Keys of a field's additional properties: flag bits, value
// interpretation, list pack.
constexpr unsigned kFieldFlagsKey = "fFlg"_4cc;
constexpr unsigned kFieldValueInterpretationKey = "fVlI"_4cc;
constexpr unsigned kFieldListKey = "fMtL"_4cc;

// Makes sure that `table` has the field `field` of `type`. A field that
// exists is reported with its short ID and `created` 0, and nothing
// changes; with `list` asked for, its string-list table is opened. A new
// field gets its internal name from the resources, its external names in
// language 0 and every installed language, and a string-enumeration field
// a new string-list table under the free table name that the catalog
// proposes for that name. Every out-parameter may be null.
int createField(IDatabase* db, ITable* table, const _GUID& field, unsigned int type, unsigned int* shortId,
                IStringListTable** list, int* created);
// Gives an existing field its localised names in every installed language
// (not language 0) again; a missing field is success.
int renameField(ITable* table, const _GUID& field);
// Makes sure that the field's index bits include `indexBits`, rebuilding
// its index when they change (`rebuild`: the field was just created and
// holds no values). A missing field is success.
int addFieldIndexing(ITable* table, _GUID field, unsigned int indexBits, int rebuild);
// How the values of the predefined field `field` are read: 1 asset
// references, 2 resolutions, 3 dimensions, 4 data sizes, 7 catalog names,
// 8 labels, 9 ratings; 0 for every other field.
int getFieldValueInterpretation(const _GUID& field);
// Makes sure that value `id` exists (with `defaultName` as its internal
// name when it has to be made) and has a name in every installed language
// where the resources give one.
int assureStringEnumValue(IStringListTable* list, const _GUID& field, int id, const CXString& defaultName);
// Makes sure that standard value `id` of the label ('Labl') or rating
// ('Ratn') list exists; a kind and ID without a standard value do nothing.
int addLabelRatingEnumValue(IStringListTable* list, unsigned int kind, int id);
// Brings the names of every field of `tableName`, of its sub-tables and of
// its string-list values up to the installed languages, keeping every name
// that a user changed.
int localizeAllFields(IDatabase* db, const CXString& tableName);

// ---- What the steps share besides

// 1 when the engine call succeeded.
inline int migrationCallSucceeded(tResultCode result) { return comFailed(result) ? 0 : 1; }
// The table `name` of the catalog.
int openMigrationTable(IDatabase* db, const CXString& name, ITable** table);
// The name of the sub-table of field `field` in `tableName`.
CXString subTableName(const CXString& tableName, const _GUID& field);
// Looks `field` up in `table`; null outputs are skipped.
int findFieldByGUID(ITable* table, const _GUID& field, int* found, unsigned* shortId = nullptr,
                    unsigned* type = nullptr, CXString* qualifier = nullptr, unsigned* indexBits = nullptr);
// Opens the string-list table of `field` when the field exists and is a
// string enumeration; `found` tells whether it is.
int openFieldStringList(IDatabase* db, ITable* table, const _GUID& field, IStringListTable** list, int* found);
// Runs `action` on every field of `table` in index order except those
// whose short ID is in `skipped` (a zero-terminated list), with the field's
// additional properties; when `action` reports a change, the pack is
// written back. The first failure ends the walk.
int forEachFieldProperties(ITable* table, const unsigned* skipped,
                           const std::function<int(IFieldProperties* properties, unsigned shortId, const CXString& name,
                                                   IPack* additional, int* changed)>& action);
// A field's 'fFlg' from its additional properties; `flags` stays 0 when
// `has` is 0.
int readFieldFlags(IPack* additional, int* has, int* flags);
// Runs `action` on every record of `table` that `query` finds, in ID
// order; the first failure ends the walk.
int forEachFoundRecord(ITable* table, IQuery* query, const std::function<int(int id, IRecord* record)>& action);
// Runs `action` on every installed language; the first failure ends it.
int forEachInstalledLanguage(const std::function<int(unsigned language)>& action);

#endif  // MIGRATION_FIELD_ROUTINES_H
