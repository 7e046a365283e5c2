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
// (0xFFFFFFFB) and "AssetRecords" "Categories" (0xFFFFFFFF). No entry
// stores them; the enumeration of field properties shows all three in
// every table. A table's 'GPro' may override their properties: 'intF', a
// record pack keyed by special field ID, holds each one's additional
// properties, whose 'inFN' (a record pack keyed by language) holds its
// external names.
//
// Four caches serve the tables' frequent questions: the formula fields of
// a table ('FVMd' 1 in their additional properties), field IDs by name
// (misses included), the name and type of a stored field, which every
// search condition asks for, and a table's index flags by field, which the
// table's index files look up for each of their files at every change of a
// field. Every change of an entry, and every store loaded or repaired,
// empties them (`resetCache`). A lookup never holds the cache lock while it reads an
// entry: writers take the store's lock and then the cache lock, so the
// other order could deadlock. A lookup notes the cache's generation, reads
// without the lock and stores its answer only when no reset came between.
// getIndFieldProperties keeps the entry it read last, with the generation
// noted before the read, for the next index of the same table.
//
// Operations return 1 on success and 0 with the error raised.

#ifndef DB_MASTER_TABLE_H
#define DB_MASTER_TABLE_H

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "CCthSimpleLock.h"
#include "CStdSet.h"
#include "IIDList.h"
#include "IPhysicalFile.h"
#include "ITable.h"
#include "schema/NamedRecords.h"
#include "database/VleDatabase.h"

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
  // Empties the caches; never waits for the store's lock.
  int resetCache();
  int initMasterRecords();
  int notifyDBDamaged(const char* sourceFile, int line);

  // ---- Entries

  // 8023 (the name) when the table exists.
  int createTableEntry(const CXString& name, unsigned char type);
  // Also strips relations that end at the table; empties the caches.
  int removeTableEntry(const CXString& name);
  // A prepared entry, as it is, without mirroring; empties the caches.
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
  // Empties the caches: the properties hold the special fields' overrides.
  int setGlobalAdditionalProperties(const CXString& name, IPack* properties);

  // ---- Fields

  // Fields, external names and global IDs change the answers of the
  // caches, which these writers therefore empty: createField, deleteField,
  // setExternalName, setGlobalID, setFieldAdditionalProperties and
  // setFieldProperties.
  int createField(const CXString& name, unsigned id, const CXString& fieldName, const tFieldType& type);
  int deleteField(const CXString& name, unsigned id);
  // The stored fields and the special ones the table shows.
  int countFields(const CXString& name, int* count);
  // Below the stored count the stored fields, then "ID", "Catalog Name"
  // and "Categories" as the table shows them; 8010 beyond.
  int getIndField(const CXString& name, int index, unsigned* id, CXString* fieldName, tFieldType* type);
  // A special ID gives its name and type whatever the table.
  int getField(const CXString& name, unsigned id, CXString* fieldName, tFieldType* type);
  // 1 for a special ID.
  int hasField(const CXString& name, unsigned id, int* has);
  // 8050, and nothing written, when the IDs are exhausted.
  int makeNewFieldID(const CXString& name, unsigned* id);
  // The stored fields of type 4.
  int getDateFields(const CXString& name, CStdSet<unsigned>* ids);
  // The stored fields whose additional properties hold 'FVMd' 1; cached.
  int getAllFormulaFields(const CXString& name, CStdSet<unsigned>* ids);
  // The same for a name from outside: an unknown table is 8024, not damage.
  int getAllFormulaFieldsOfTable(const CXString& name, CStdSet<unsigned>* ids);
  // Ignoring case: an external name in the module's default language,
  // else the first in another installed language (stored fields, then the
  // special ones), else a language-0 name (stored fields, then "ID",
  // "Catalog Name", "Categories" or their overrides). Never fails: an
  // unknown table or name gives *found 0. Cached, misses included.
  int findFieldByName(const CXString& name, const CXString& fieldName, unsigned* id, int* found);

  // ---- External names, global IDs and properties

  // A special field stores nothing.
  int setExternalName(const CXString& name, unsigned id, const CXString& externalName, unsigned language);
  // A special field's name comes from its override or its fallback names;
  // *found is 0 only when the override's language-0 name stood in for
  // another language.
  int getExternalName(const CXString& name, unsigned id, unsigned language, CXString* externalName, int* found);
  // A special field stores nothing.
  int setGlobalID(const CXString& name, unsigned id, const _GUID& guid);
  // A special field's GUID without looking at the table.
  int getGlobalID(const CXString& name, unsigned id, _GUID* guid, int* has);
  int getByGlobalID(const CXString& name, const _GUID& guid, unsigned* id, int* found);
  // A special field's come from its override (without 'inFN') or are made:
  // 'fFlg', and for "Categories" 'fMtL', 'fLnk' and 'ERLs' of 'GPro'.
  int getFieldAdditionalProperties(const CXString& name, unsigned id, IPack** properties);
  // A stored field's index flags follow its new properties
  // (adjustIndexKind). A special field's properties become its override in
  // 'GPro', with `externalNames` as its 'inFN', else the 'inFN' stored
  // before; `properties` itself receives that 'inFN'.
  int setFieldAdditionalProperties(const CXString& name, unsigned id, IPack* properties,
                                   IPack* externalNames = nullptr);
  // Every out-parameter may be null. *language in: the asked language
  // (null: the module's default), out: the language of the external name
  // given. Indexes from the stored count on are "ID", "Catalog Name" and
  // "Categories" in every table.
  int getIndFieldProperties(const CXString& name, int index, unsigned* id, int* hasGUID, _GUID* guid, tFieldType* type,
                            unsigned* indexing, CXString* fieldName, unsigned* language, CXString* externalName,
                            IPack** externalNames, IPack** additionalProperties);
  // 8028 when no stored field has the GUID.
  int getFieldProperties(const CXString& name, const _GUID& guid, unsigned* id, tFieldType* type, unsigned* indexing,
                         CXString* fieldName, unsigned* language, CXString* externalName, IPack** externalNames,
                         IPack** additionalProperties);
  // A special field takes only the additional properties and external
  // names (setFieldAdditionalProperties).
  int setFieldProperties(const CXString& name, unsigned id, unsigned indexing, const CXString& fieldName,
                         unsigned language, const CXString& externalName, IPack* externalNames,
                         IPack* additionalProperties);
  // A record pack of field packs by field ID, each with its index flags
  // ('IxKd'), then the three special fields.
  int getFieldsProperties(const CXString& name, IPack** fields);

  // ---- Index definitions

  // Nothing is stored for "ID" and "Catalog Name"; other flags are
  // adjusted to the field first (adjustIndexKind).
  int setSimpleIndexing(const CXString& name, unsigned id, unsigned flags);
  // The special fields: 1 for "ID", 11 for "Catalog Name", 3 for
  // "Categories". Cached.
  int getSimpleIndexing(const CXString& name, unsigned id, unsigned* flags);
  int countSimpleIndices(const CXString& name, int* count);
  int getIndSimpleIndex(const CXString& name, int index, unsigned* id, unsigned* flags);
  int getSimpleIndexFile(const CXString& name, unsigned id, unsigned kind, int* file, int* found);
  // Nothing is stored for "ID" and "Catalog Name".
  int setSimpleIndexFile(const CXString& name, unsigned id, unsigned kind, int file);
  int removeSimpleIndexFile(const CXString& name, unsigned id, unsigned kind, int* removed);
  int getHaveValueFile(const CXString& name, unsigned id, unsigned kind, int* file, int* found);
  // Error 6 for "ID" and "Catalog Name".
  int setHaveValueFile(const CXString& name, unsigned id, unsigned kind, int file);
  int getSortIndexFile(const CXString& name, unsigned id, unsigned language, int* file, int* found);
  // Error 6 for a special field.
  int setSortIndexFile(const CXString& name, unsigned id, unsigned language, int file);
  int getSortIndexLanguages(const CXString& name, unsigned id, unsigned*** languages);
  // Error 6 for a special field.
  int setSortIndexLanguages(const CXString& name, unsigned id, unsigned* languages, unsigned count);
  // A new ID list (the caller's) of every logical file that holds a simple
  // index or a have-value list of a kind the flags define (1, 2 or 10, 4),
  // over all tables.
  int getIndexFileIDs(IIDList** files);

 private:
  // 8003 and a damage report when the table has no entry.
  int checkEntry(const CXString& name, int line);
  int readEntry(const CXString& name, IPack** entry);
  // Takes the entry under the store's lock, lets `change` change it and
  // writes it back when `change` succeeds.
  template <class Change>
  int changeEntry(const CXString& name, Change&& change);
  int updateMasterRecord(const CXString& name, IPack* entry);
  // The 'GPro' of the entry, or a new record pack.
  static int globalProperties(IPack* entry, IPack** properties);
  static int putGlobalProperties(IPack* entry, IPack* properties);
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

  // The properties of special field `id` of the table whose entry (a
  // copy) is `entry`; every out-parameter may be null, *language as in
  // getIndFieldProperties.
  int getSpecialFieldProperties(IPack* entry, unsigned id, int* hasGUID, _GUID* guid, tFieldType* type,
                                unsigned* indexing, CXString* fieldName, unsigned* language, CXString* externalName,
                                IPack** externalNames, IPack** additionalProperties);
  // The special field `id` as a new field pack in the stored form.
  int getSpecialFieldPack(IPack* entry, unsigned id, IPack** field);
  int setSpecialFieldProperties(const CXString& name, unsigned id, IPack* properties, IPack* externalNames);
  // Writes a stored field's change, then adjusts its index flags to it.
  template <class Change>
  int changeFieldAndIndexing(const CXString& name, unsigned id, const unsigned* indexing, Change&& change);
  // The result of findFieldByName from the entry copy (null: no table).
  int searchFieldByName(IPack* entry, const CXString& fieldName, unsigned* id);
  // The IDs of the formula fields of the stored table `name`.
  int collectFormulaFields(const CXString& name, CStdSet<unsigned>* formulaFields);
  // A stored table's index flags by field, read from (a copy of) its entry
  // at once; shared, so that a lookup hands out no copy of the map.
  typedef std::shared_ptr<const std::map<unsigned, unsigned>> tIndexingByField;
  static int collectIndexing(IPack* entry, tIndexingByField* indexing);
  // Calls `read` with the fields and indices of the entry of table `name`
  // as it was at the cache's present generation, read once and kept for
  // the calls that follow (a table's field definitions are rebuilt by
  // asking for every index in turn, and each read copies the whole entry)
  // until a reset or another table's read. `read` runs under m_scanLock
  // and only reads what it is given.
  struct tScannedEntry;
  template <class Read>
  int readScannedEntry(const CXString& name, Read&& read);
  // The value of `key` in `cache`; on a miss `compute` makes it without
  // the cache lock, and it is kept unless a reset came in between.
  template <class Key, class Value, class Compute>
  int lookUpCached(std::map<Key, Value>* cache, const Key& key, Value* value, Compute&& compute);

  CInterfacePtr<IPhysicalFile> m_physicalFile;
  CVleDatabase* m_database;
  std::unique_ptr<CNamedRecords> m_store;

  // A stored field's name and type, as getField hands them out.
  struct tCachedField {
    CXString name;
    tFieldType type;
  };

  // Guards the caches and their generation, which every reset advances.
  CCthSimpleLock m_cacheLock;
  uint64_t m_cacheGeneration = 1;
  std::map<CXString, CStdSet<unsigned>> m_formulaFields;
  std::map<CXString, unsigned> m_fieldNames;
  // By table name and field ID.
  std::map<std::pair<CXString, unsigned>, tCachedField> m_fields;
  // By table name.
  std::map<CXString, tIndexingByField> m_indexing;
  // Guards m_scanned and the reads of it; no other lock is taken while it
  // is held.
  CCthSimpleLock m_scanLock;
  std::shared_ptr<tScannedEntry> m_scanned;
};

// Adjusts the index flags of stored field `id` to its type: a
// string-enumeration field (type 7) loses its sort index (1) when its
// additional properties hold 'fVlI' 7, else its content index (2). Special
// IDs and other types are left alone. Fails when the type or, for type 7,
// the properties cannot be read.
class CTableRecFields;
int adjustIndexKind(CTableRecFields* fields, unsigned id, unsigned* flags);

template <class Change>
int CDBMasterTable::changeEntry(const CXString& name, Change&& change) {
  CInterfacePtr<IPack> entry;
  if (!checkEntry(name, __LINE__) || !m_store->getRecordAndLock(name, &entry)) return 0;
  const int changed = change(entry.operator->()) && updateMasterRecord(name, entry);
  return m_store->releaseLock() && changed;
}

template <class Visit>
int CDBMasterTable::forEachTable(Visit&& visit) {
  CStdSet<CXString> names;
  CStdSet<CXString>::CIterator it;
  CXString table;
  if (!getAllTableNames(&names) || !names.iterator(&it)) return 0;
  while (it.next(&table)) {
    if (!visit(table)) return 0;
  }
  return 1;
}

#endif  // DB_MASTER_TABLE_H
