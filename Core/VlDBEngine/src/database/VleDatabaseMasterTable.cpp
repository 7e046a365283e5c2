// The master table as the catalog database object publishes it
// (VleDatabaseObject.h). Table names come from outside: an unknown one is
// 8024 and no damage (CDBMasterTable::checkTableName). The forwarding takes
// no lock of its own; callers hold the catalog's lock that the operation
// needs.

#include "schema/DBMasterTable.h"
#include "indexes/IndexTypes.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "uerErrors.h"

// An operation on the table named `table`.
#define VLEDB_MASTER_FORWARD(name, parameters, arguments)                                   \
  int CVleDatabaseObject::name parameters {                                                 \
    CDBMasterTable* master = nullptr;                                                       \
    return masterTable(&master) && master->checkTableName(table) && master->name arguments; \
  }
// Each forward expands to a method that fetches the master table, checks the name and then calls
// the master method of the same name, joined by && so that the first failing step ends the call
// with 0. For createField on a table the catalog lacks, masterTable succeeds, checkTableName fails
// and the master's createField never runs, so nothing is written. The macro body refers to
// `table`, so every parameter list must name its table exactly that. The parentheses around both
// lists keep their commas from splitting the macro arguments.
VLEDB_MASTER_FORWARD(createField, (const CXString& table, unsigned id, const CXString& name, const tFieldType& type),
                     (table, id, name, type))
VLEDB_MASTER_FORWARD(deleteField, (const CXString& table, unsigned id), (table, id))
VLEDB_MASTER_FORWARD(countFields, (const CXString& table, int* count), (table, count))
VLEDB_MASTER_FORWARD(getIndField, (const CXString& table, int index, unsigned* id, CXString* name, tFieldType* type),
                     (table, index, id, name, type))
VLEDB_MASTER_FORWARD(getField, (const CXString& table, unsigned id, CXString* name, tFieldType* type),
                     (table, id, name, type))
VLEDB_MASTER_FORWARD(hasField, (const CXString& table, unsigned id, int* has), (table, id, has))
VLEDB_MASTER_FORWARD(makeNewFieldID, (const CXString& table, unsigned* id), (table, id))
VLEDB_MASTER_FORWARD(setSimpleIndexing, (const CXString& table, unsigned id, unsigned flags), (table, id, flags))
VLEDB_MASTER_FORWARD(getSimpleIndexing, (const CXString& table, unsigned id, unsigned* flags), (table, id, flags))
VLEDB_MASTER_FORWARD(countSimpleIndices, (const CXString& table, int* count), (table, count))
VLEDB_MASTER_FORWARD(getIndSimpleIndex, (const CXString& table, int index, unsigned* id, unsigned* flags),
                     (table, index, id, flags))
VLEDB_MASTER_FORWARD(getLogicalFile, (const CXString& table, unsigned kind, int* file, int* found),
                     (table, kind, file, found))
VLEDB_MASTER_FORWARD(setLogicalFile, (const CXString& table, unsigned kind, int file), (table, kind, file))
VLEDB_MASTER_FORWARD(removeLogicalFile, (const CXString& table, unsigned kind, int* removed), (table, kind, removed))
VLEDB_MASTER_FORWARD(getSimpleIndexFile, (const CXString& table, unsigned id, unsigned kind, int* file, int* found),
                     (table, id, kind, file, found))
VLEDB_MASTER_FORWARD(setSimpleIndexFile, (const CXString& table, unsigned id, unsigned kind, int file),
                     (table, id, kind, file))
VLEDB_MASTER_FORWARD(getHaveValueFile, (const CXString& table, unsigned id, unsigned kind, int* file, int* found),
                     (table, id, kind, file, found))
VLEDB_MASTER_FORWARD(setHaveValueFile, (const CXString& table, unsigned id, unsigned kind, int file),
                     (table, id, kind, file))
VLEDB_MASTER_FORWARD(removeSimpleIndexFile, (const CXString& table, unsigned id, unsigned kind, int* removed),
                     (table, id, kind, removed))
VLEDB_MASTER_FORWARD(getTableType, (const CXString& table, unsigned char* type), (table, type))
VLEDB_MASTER_FORWARD(setExternalName, (const CXString& table, unsigned id, const CXString& name, unsigned language),
                     (table, id, name, language))
VLEDB_MASTER_FORWARD(getExternalName,
                     (const CXString& table, unsigned id, unsigned language, CXString* name, int* found),
                     (table, id, language, name, found))
VLEDB_MASTER_FORWARD(setGlobalID, (const CXString& table, unsigned id, const _GUID& guid), (table, id, guid))
VLEDB_MASTER_FORWARD(getGlobalID, (const CXString& table, unsigned id, _GUID* guid, int* has), (table, id, guid, has))
VLEDB_MASTER_FORWARD(getByGlobalID, (const CXString& table, const _GUID& guid, unsigned* id, int* found),
                     (table, guid, id, found))
VLEDB_MASTER_FORWARD(getFieldAdditionalProperties, (const CXString& table, unsigned id, IPack** properties),
                     (table, id, properties))
VLEDB_MASTER_FORWARD(setFieldAdditionalProperties, (const CXString& table, unsigned id, IPack* properties),
                     (table, id, properties))
VLEDB_MASTER_FORWARD(getGlobalAdditionalProperties, (const CXString& table, IPack** properties), (table, properties))
VLEDB_MASTER_FORWARD(setGlobalAdditionalProperties, (const CXString& table, IPack* properties), (table, properties))
VLEDB_MASTER_FORWARD(getStringList, (const CXString& table, IPack** list), (table, list))
VLEDB_MASTER_FORWARD(putStringList, (const CXString& table, IPack* list), (table, list))
VLEDB_MASTER_FORWARD(getStringListTableMaxID, (const CXString& table, int* maxID), (table, maxID))
VLEDB_MASTER_FORWARD(setStringListTableMaxID, (const CXString& table, int maxID), (table, maxID))
VLEDB_MASTER_FORWARD(removeTableEntry, (const CXString& table), (table))
VLEDB_MASTER_FORWARD(getSortIndexLanguages, (const CXString& table, unsigned id, unsigned*** languages),
                     (table, id, languages))
VLEDB_MASTER_FORWARD(setSortIndexLanguages, (const CXString& table, unsigned id, unsigned* languages, unsigned count),
                     (table, id, languages, count))
VLEDB_MASTER_FORWARD(setSortIndexFile, (const CXString& table, unsigned id, unsigned language, int file),
                     (table, id, language, file))
VLEDB_MASTER_FORWARD(getSortIndexFile, (const CXString& table, unsigned id, unsigned language, int* file, int* found),
                     (table, id, language, file, found))
VLEDB_MASTER_FORWARD(getIndFieldProperties,
                     (const CXString& table, int index, unsigned* id, int* hasGUID, _GUID* guid, tFieldType* type,
                      unsigned* indexing, CXString* name, unsigned* language, CXString* externalName,
                      IPack** externalNames, IPack** additionalProperties),
                     (table, index, id, hasGUID, guid, type, indexing, name, language, externalName, externalNames,
                      additionalProperties))
VLEDB_MASTER_FORWARD(getFieldProperties,
                     (const CXString& table, const _GUID& guid, unsigned* id, tFieldType* type, unsigned* indexing,
                      CXString* name, unsigned* language, CXString* externalName, IPack** externalNames,
                      IPack** additionalProperties),
                     (table, guid, id, type, indexing, name, language, externalName, externalNames,
                      additionalProperties))
VLEDB_MASTER_FORWARD(setFieldProperties,
                     (const CXString& table, unsigned id, unsigned indexing, const CXString& name, unsigned language,
                      const CXString& externalName, IPack* externalNames, IPack* additionalProperties),
                     (table, id, indexing, name, language, externalName, externalNames, additionalProperties))
VLEDB_MASTER_FORWARD(getFieldsProperties, (const CXString& table, IPack** fields), (table, fields))
#undef VLEDB_MASTER_FORWARD

int CVleDatabaseObject::getAllFormulaFields(const CXString& table, CStdSet<unsigned>* ids) {
  // Null until masterTable fills it. The && below reaches the dereference only after that call
  // succeeded, and nothing here releases the pointer, so it is merely borrowed for the call.
  CDBMasterTable* master = nullptr;
  // The master's method has a different name, which the macro cannot express, as it uses one name
  // for both sides. There is also no checkTableName step, so how an unknown table is answered is
  // left to the master table.
  return masterTable(&master) && master->getAllFormulaFieldsOfTable(table, ids);
}

// Never an error: a table the catalog lacks has no fields.
int CVleDatabaseObject::findFieldByName(const CXString& table, const CXString& name, unsigned* id, int* found) {
  CDBMasterTable* master = nullptr;
  // Going through the macro would turn an unknown table into an error at checkTableName, so that
  // step is left out. A result of 1 therefore says only that the lookup ran, and callers must read
  // found before they use id. A failing masterTable still gives 0.
  return masterTable(&master) && master->findFieldByName(table, name, id, found);
}

// Written out because there is no table name to check. The count bounds a walk with
// getIndTableName, and since neither call takes a lock, the caller must hold one across the whole
// walk or the count may no longer fit the tables.
int CVleDatabaseObject::countTables(int* count) {
  CDBMasterTable* master = nullptr;
  return masterTable(&master) && master->countTables(count);
}

// The index is handed on without a range check here, so a caller should keep it within what
// countTables reported under the same lock.
int CVleDatabaseObject::getIndTableName(int index, CXString* name) {
  CDBMasterTable* master = nullptr;
  return masterTable(&master) && master->getIndTableName(index, name);
}

// Like getAllFormulaFields, this skips checkTableName, so a caller that needs an unknown table
// reported as an error cannot rely on this method to do it.
int CVleDatabaseObject::getDateFields(const CXString& table, CStdSet<unsigned>* fields) {
  CDBMasterTable* master = nullptr;
  return masterTable(&master) && master->getDateFields(table, fields);
}

// Gathers the names in one call, which spares the caller the walk by index. The set is passed on
// as it comes and is not emptied here.
int CVleDatabaseObject::getAllTableNames(CStdSet<CXString>* names) {
  CDBMasterTable* master = nullptr;
  return masterTable(&master) && master->getAllTableNames(names);
}

// The index type depends on the catalog's version as well as on the field, so this cannot be a
// plain forward to the master table.
int CVleDatabaseObject::getIndexType(const CXString& table, unsigned id, unsigned kind, tSortIndexType* type) {
  CDBMasterTable* master = nullptr;
  unsigned version = 0;
  // The order matters: getDBVersion has to fill version before it is passed by value to
  // dbeGetFieldIndexType, and if it fails, the initial 0 is never taken for a real version. An
  // unknown table stops the chain even earlier, and in both cases type is left as the caller had
  // it.
  return masterTable(&master) && master->checkTableName(table) && getDBVersion(&version, nullptr) &&
         dbeGetFieldIndexType(master, table, id, kind, version, type);
}

// Accepts every name for every field type. The name pointer is not touched, so the string comes
// back exactly as it went in.
int CVleDatabaseObject::verifyFieldName(CXString*, const tFieldType&) { return 1; }

// Despite its name, uerNoError is the failing return here, as it is in compressAll on a
// cancellation. The pack pointer is not written, so callers must not use it afterwards. Field data
// can be had from getFieldsProperties, or from countFields with getIndField.
int CVleDatabaseObject::getAllFields(const CXString&, IPack**) { return uerNoError(kdbeErrNotOffered); }

// Refused without writing the output, so the caller's variable keeps its old value. The string
// list counterpart, getStringListTableMaxID, is forwarded to the master table.
int CVleDatabaseObject::getPlainTableMaxID(const CXString&, int*) { return uerNoError(kdbeErrNotOffered); }

// Refused like the getter, so no maximum is stored that could not be read back.
int CVleDatabaseObject::setPlainTableMaxID(const CXString&, int) { return uerNoError(kdbeErrNotOffered); }
