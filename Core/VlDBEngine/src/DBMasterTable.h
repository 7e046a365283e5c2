// CDBMasterTable: the dictionary of one catalog file, in logical file 1 as
// a named-record store (NamedRecords.h) with one record per table, named
// by the table. A table's entry is a record pack: 'RcNm' the name, 'TbTp'
// the type (1 record table, 2 string-list table, 3 relation table), 'Flis'
// and 'UsdF' its fields (TableRecFields.h), 'Ilis' its index definitions
// (TableRecIndices.h), 'RcFl' the logical files of its structures by the
// callers' kinds, 'LefR' and 'RigR' the ends of a relation, 'StrL' and
// 'SLMx' a string list and its highest ID, 'GPro' the table's global
// additional properties.
//
// Reads work on a copy of the entry; writes hold the store's lock from
// taking the entry to writing it back (and passing it to mirroring when
// the catalog is mirrored, CVleDatabase::useMirroring). A name the engine
// expects and the master table lacks is damage: 8003 and a report through
// the physical file. Names that come from outside are checked first
// (`checkTableName`): an unknown one is 8024 and no damage.
//
// Besides the stored fields, every table shows the special field "ID"
// (0xFFFFFFFE); "AssetRecords" and "Categories" also "Catalog Name"
// (0xFFFFFFFB) and "AssetRecords" "Categories" (0xFFFFFFFF).
//
// Operations return 1 on success and 0 with the error raised.

#ifndef DB_MASTER_TABLE_H
#define DB_MASTER_TABLE_H

#include <memory>

#include "CStdSet.h"
#include "IPhysicalFile.h"
#include "ITable.h"
#include "NamedRecords.h"
#include "VleDatabase.h"

class CDBMasterTable {
 public:
  // The logical file that `load` opens; `create` takes the next free one,
  // which is this one in a new catalog file.
  static constexpr int kLogicalFile = 1;
  static constexpr unsigned kRecordIDField = 0xFFFFFFFE;
  static constexpr unsigned kCatalogNameField = 0xFFFFFFFB;
  static constexpr unsigned kCategoriesField = 0xFFFFFFFF;

  // Keeps the database (not counted) and a counted reference to the file.
  CDBMasterTable(CVleDatabase* database, IPhysicalFile* file);
  virtual ~CDBMasterTable();
  CDBMasterTable(const CDBMasterTable&) = delete;
  CDBMasterTable& operator=(const CDBMasterTable&) = delete;

  // ---- The whole table

  // A new store in place of any other.
  int create();
  // Loads the store, unless *damaged asks to leave it to a repair; then
  // drops index-file entries whose logical file no longer exists, logging
  // event 286 for each.
  int load(int* damaged);
  // Repairs the store, then gives the fields of "AssetRecords" and
  // "Categories" without a language-0 external name their name as one.
  int repair();
  // Hands every entry to the mirror manager as a new entry, on a mirrored
  // catalog.
  int performInitialMirroring();
  int resetCache();
  int initMasterRecords();
  int notifyDBDamaged(const char* sourceFile, int line);

  // ---- Entries

  // 8023 (the name) when the table exists.
  int createTableEntry(const CXString& name, unsigned char type);
  // Also strips relations that end at the table.
  int removeTableEntry(const CXString& name);
  // A prepared entry, as it is, without mirroring.
  int addMasterRecord(const CXString& name, IPack* entry);
  int countTables(int* count);
  int getIndTableName(int index, CXString* name);
  int getAllTableNames(CStdSet<CXString>* names);
  int countRecords(unsigned* count);
  int getIndRecord(unsigned index, IPack** entry);
  int verifyTableName(const CXString& name, CXString* result);
  // An entry without 'TbTp' is typed by its name, and the type is stored,
  // except in a read-only or backup catalog.
  int getTableType(const CXString& name, unsigned char* type);
  // 1 when the table exists; 8024 (the name) and no damage report
  // otherwise. For names that reach the master table from outside.
  int checkTableName(const CXString& name);

  // ---- Logical files, relations, string lists, global properties

  int getLogicalFile(const CXString& name, unsigned kind, int* file, int* found);
  int setLogicalFile(const CXString& name, unsigned kind, int file);
  int removeLogicalFile(const CXString& name, unsigned kind, int* removed);
  // 8024 for a table that does not exist, 8010 for an end that is no
  // record table.
  int defineRelation(const CXString& relation, const CXString& left, const CXString& right);
  int countRelations(int* count);
  // 8010 for a negative index; no relation of that number fails quietly.
  int getIndRelation(int index, CXString* relation, CXString* left, CXString* right);
  // An empty list pack when the table has none.
  int getStringList(const CXString& name, IPack** list);
  int putStringList(const CXString& name, IPack* list);
  // -1 when never set.
  int getStringListTableMaxID(const CXString& name, int* maxID);
  int setStringListTableMaxID(const CXString& name, int maxID);
  // A new empty record pack when never set.
  int getGlobalAdditionalProperties(const CXString& name, IPack** properties);
  int setGlobalAdditionalProperties(const CXString& name, IPack* properties);

  // ---- Fields and index definitions

  // The stored fields and the special ones the table shows.
  int countFields(const CXString& name, int* count);
  int getIndField(const CXString& name, int index, unsigned* id, CXString* fieldName, tFieldType* type);
  // The special fields: 1 for "ID", 11 for "Catalog Name", 3 for
  // "Categories".
  int getSimpleIndexing(const CXString& name, unsigned id, unsigned* flags);
  int getSimpleIndexFile(const CXString& name, unsigned id, unsigned kind, int* file, int* found);
  int removeSimpleIndexFile(const CXString& name, unsigned id, unsigned kind, int* removed);
  // Stored fields; a special field's names come with the field lookup.
  int getExternalName(const CXString& name, unsigned id, unsigned language, CXString* externalName, int* found);
  // A special field stores nothing.
  int setExternalName(const CXString& name, unsigned id, const CXString& externalName, unsigned language);

 private:
  // 8003 and a damage report when the table has no entry.
  int checkEntry(const CXString& name, int line);
  int readEntry(const CXString& name, IPack** entry);
  template <class Change>
  int changeEntry(const CXString& name, Change&& change);
  int updateMasterRecord(const CXString& name, IPack* entry);
  int newStore();
  // Calls `visit` with each table name until it returns 0.
  template <class Visit>
  int forEachTable(Visit&& visit);
  int mirrorID(_GUID* mirror);
  int enumRelations(int index, int* lastIndex, CXString* relation, CXString* left, CXString* right);
  int checkIndexFiles(ILogicalFileMgr* manager, const CXString& table);
  int checkAndRepairFields(const CXString& table);
  // 1 when the catalog must not be written (read-only or backup).
  int isUnwritable();

  CInterfacePtr<IPhysicalFile> m_physicalFile;
  CVleDatabase* m_database;
  std::unique_ptr<CNamedRecords> m_store;
};

#endif  // DB_MASTER_TABLE_H
