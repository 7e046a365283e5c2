// The catalog database as the engine's schema-table tests give it:
// - CTestDatabase stands in for the catalog database object: it counts the
//   damage reports that reach it as the physical file's IDBMisc link, names
//   the catalog and hands out the tables, string lists and relations a
//   test gives it through IDatabase, keeps the category announcements,
//   lists the master table's relations through IDatabasePrivate, answers
//   the operations of CVleDatabase (VleDatabase.h) from its fields and its
//   master table, answers IDBCategoriesPrivate through a test's double when
//   one is set, and publishes the master table given to
//   it through IMasterTable to IMasterTable5 as the database object does:
//   names from outside are checked first (CDBMasterTable::checkTableName).
//   As IUpdateSource it keeps the idle listeners that register with it.
//   Operations that no engine part offers yet fail as not implemented.
// - CFakeMirrorHandler is installed in the process's mirror manager for its
//   lifetime and records every change handed to it.
// - CatalogTest is a fixture with a new catalog file linked to a
//   CTestDatabase, held under its write lock as the database object holds
//   it around changes; MasterTableTest adds a new master table to it.

#ifndef VLDBENGINE_TESTS_DATABASE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_DATABASE_TEST_SUPPORT_H

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "schema/DBMasterTable.h"
#include "DBMirrorManager.h"
#include "IMasterTable.h"
#include "IRecordFile.h"
#include "IVleDB.h"
#include "storage/PhysicalFileTestSupport.h"
#include "UpdateSourceIdle.h"
#include "database/VleDatabase.h"
#include "intf_IUpdateSource.h"

// CVleDatabase shares getField, getGlobalID and getTable by name and
// arguments with IMasterTable and IDatabase, but answers with a success
// flag where they answer with a result code. These bases route each side
// to a lookup of its own name (fieldOf, globalIDOf, tableOf), so that the
// double answers both sides from one lookup.
class CTestVleDatabaseRouting : public CVleDatabase {
 public:
  int getField(const CXString& table, unsigned id, CXString* name, tFieldType* type) final {
    return fieldOf(table, id, name, type);
  }
  int getGlobalID(const CXString& table, unsigned id, _GUID* guid, int* found) final {
    return globalIDOf(table, id, guid, found);
  }
  int getTable(const CXString& name, ITable** table) final { return tableOf(name, table); }

 protected:
  virtual int fieldOf(const CXString& table, unsigned id, CXString* name, tFieldType* type) = 0;
  virtual int globalIDOf(const CXString& table, unsigned id, _GUID* guid, int* found) = 0;
  virtual int tableOf(const CXString& name, ITable** table) = 0;
};

class CTestMasterTableRouting : public IMasterTable {
 public:
  tResultCode getField(const CXString& table, unsigned id, CXString* name, tFieldType* type) final {
    return comResultOf(fieldOf(table, id, name, type));
  }
  tResultCode getGlobalID(const CXString& table, unsigned id, _GUID* guid, int* found) final {
    return comResultOf(globalIDOf(table, id, guid, found));
  }

 protected:
  virtual int fieldOf(const CXString& table, unsigned id, CXString* name, tFieldType* type) = 0;
  virtual int globalIDOf(const CXString& table, unsigned id, _GUID* guid, int* found) = 0;
};

class CTestIDatabaseRouting : public IDatabase {
 public:
  tResultCode getTable(const CXString& name, ITable** table) final { return comResultOf(tableOf(name, table)); }

 protected:
  virtual int tableOf(const CXString& name, ITable** table) = 0;
};

class CTestDatabase : public CDamageRecorder,
                      public CTestIDatabaseRouting,
                      public IDatabasePrivate,
                      public CTestMasterTableRouting,
                      public IMasterTable2,
                      public IMasterTable3,
                      public IMasterTable4,
                      public IMasterTable5,
                      public IUpdateSource,
                      public IDatabaseStatistics,
                      public CTestVleDatabaseRouting {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode setID(int) override { return kcomNotImplemented; }
  tResultCode getID(int*) override { return kcomNotImplemented; }
  tResultCode isReadOnly(int*) override { return kcomNotImplemented; }
  tResultCode isDamaged(int*) override { return kcomNotImplemented; }
  tResultCode isBrowseable(int*) override { return kcomNotImplemented; }
  tResultCode getSelectorClassID(_GUID*) override { return kcomNotImplemented; }
  tResultCode getName(CXString* out) override;
  tResultCode setName(const CXString&) override { return kcomNotImplemented; }
  tResultCode getLocationString(CXString*) override { return kcomNotImplemented; }
  tResultCode getFilePath(IFileRef**, int*) override { return kcomNotImplemented; }
  tResultCode createRecordBrowser(IQuery*, IIDList*, IRecordBrowser**) override { return kcomNotImplemented; }
  tResultCode createCollection(IQuery*, IQuery*, IQuery*, ICollection**) override { return kcomNotImplemented; }
  // A table of `stringLists` or `relations`, with a reference; 8024 for
  // another name.
  tResultCode getStringListTable(const CXString& name, IStringListTable** list) override;
  tResultCode getIDPairTable(const CXString& name, IIDPairTable** table) override;
  tResultCode readCategoryTree(IPack**) override { return kcomNotImplemented; }
  tResultCode writeCategoryTree(IPack*) override { return kcomNotImplemented; }
  tResultCode createTableWithFieldProperties(const CXString&, ITable**) override { return kcomNotImplemented; }
  tResultCode createStringListTable(const CXString&, IStringListTable**) override { return kcomNotImplemented; }
  tResultCode createIDPairTable(const CXString&, IIDPairTable**) override { return kcomNotImplemented; }
  tResultCode deleteTable(const CXString&) override { return kcomNotImplemented; }
  tResultCode verifyTableName(const CXString&, CXString*) override { return kcomNotImplemented; }
  tResultCode canCompress(int*) override { return kcomNotImplemented; }
  tResultCode compress(IProgress*) override { return kcomNotImplemented; }
  tResultCode canRepair(int*) override { return kcomNotImplemented; }
  tResultCode canRebuild(int*) override { return kcomNotImplemented; }
  tResultCode repair(IProgress*) override { return kcomNotImplemented; }
  tResultCode rebuild(IProgress*) override { return kcomNotImplemented; }
  tResultCode canBackup(int*) override { return kcomNotImplemented; }
  tResultCode backup(const CXString&, IProgress*) override { return kcomNotImplemented; }
  tResultCode canMigrate(int*) override { return kcomNotImplemented; }
  tResultCode migrate(IProgress*) override { return kcomNotImplemented; }
  tResultCode close() override { return kcomNotImplemented; }
  tResultCode doIdle(int*) override { return kcomNotImplemented; }
  tResultCode isAccessible(int*) override { return kcomNotImplemented; }
  tResultCode sendServerModuleMessage(const CXString&, const CXString&, const CXString&, CXString*) override {
    return kcomNotImplemented;
  }
  tResultCode sendServerModuleMessage(const CXString&, const unsigned char*, unsigned, unsigned char**) override {
    return kcomNotImplemented;
  }
  tResultCode getProperties(int, IPack**) override { return kcomNotImplemented; }
  tResultCode setProperties(int, IPack*) override { return kcomNotImplemented; }

  // ---- IDatabaseStatistics: whether search statistics are on
  // (`statisticsEnabled`); no figures.
  tResultCode getStatisticsPack(IPack**) override { return kcomNotImplemented; }
  tResultCode enableStatistics(int enable) override {
    statisticsEnabled = enable;
    return kcomSuccess;
  }
  tResultCode isStatisticsEnabled(int* enabled) override {
    *enabled = statisticsEnabled;
    return kcomSuccess;
  }

  // ---- IMasterTable to IMasterTable5: the master table's operations.
  tResultCode createField(const CXString& table, unsigned id, const CXString& name, const tFieldType& type) override;
  tResultCode deleteField(const CXString& table, unsigned id) override;
  // Not offered by this engine: 8033.
  tResultCode getAllFields(const CXString&, IPack**) override;
  tResultCode countFields(const CXString& table, int* count) override;
  tResultCode getIndField(const CXString& table, int index, unsigned* id, CXString* name, tFieldType* type) override;
  tResultCode hasField(const CXString& table, unsigned id, int* has) override;
  tResultCode makeNewFieldID(const CXString& table, unsigned* id) override;
  tResultCode setSimpleIndexing(const CXString& table, unsigned id, unsigned flags) override;
  tResultCode getSimpleIndexing(const CXString& table, unsigned id, unsigned* flags) override;
  tResultCode countSimpleIndices(const CXString& table, int* count) override;
  tResultCode getIndSimpleIndex(const CXString& table, int index, unsigned* id, unsigned* flags) override;
  // The database's own answer (dbeGetFieldIndexType) for the catalog's
  // format version.
  tResultCode getIndexType(const CXString& table, unsigned id, unsigned kind, tSortIndexType* type) override;
  tResultCode getLogicalFile(const CXString& table, unsigned kind, int* file, int* found) override;
  tResultCode setLogicalFile(const CXString& table, unsigned kind, int file) override;
  tResultCode removeLogicalFile(const CXString& table, unsigned kind, int* removed) override;
  tResultCode getSimpleIndexFile(const CXString& table, unsigned id, unsigned kind, int* file, int* found) override;
  tResultCode setSimpleIndexFile(const CXString& table, unsigned id, unsigned kind, int file) override;
  tResultCode getHaveValueFile(const CXString& table, unsigned id, unsigned kind, int* file, int* found) override;
  tResultCode setHaveValueFile(const CXString& table, unsigned id, unsigned kind, int file) override;
  tResultCode removeSimpleIndexFile(const CXString& table, unsigned id, unsigned kind, int* removed) override;
  tResultCode getTableType(const CXString& table, unsigned char* type) override;
  tResultCode getPlainTableMaxID(const CXString&, int*) override;
  tResultCode setPlainTableMaxID(const CXString&, int) override;
  tResultCode setExternalName(const CXString& table, unsigned id, const CXString& name, unsigned language) override;
  tResultCode getExternalName(const CXString& table, unsigned id, unsigned language, CXString* name,
                              int* found) override;
  tResultCode setGlobalID(const CXString& table, unsigned id, const _GUID& guid) override;
  tResultCode getByGlobalID(const CXString& table, const _GUID& guid, unsigned* id, int* found) override;
  tResultCode getFieldAdditionalProperties(const CXString& table, unsigned id, IPack** properties) override;
  tResultCode setFieldAdditionalProperties(const CXString& table, unsigned id, IPack* properties) override;
  tResultCode getGlobalAdditionalProperties(const CXString& table, IPack** properties) override;
  tResultCode setGlobalAdditionalProperties(const CXString& table, IPack* properties) override;
  tResultCode getStringList(const CXString& table, IPack** list) override;
  tResultCode putStringList(const CXString& table, IPack* list) override;
  tResultCode getStringListTableMaxID(const CXString& table, int* maxID) override;
  tResultCode setStringListTableMaxID(const CXString& table, int maxID) override;
  tResultCode countTables(int* count) override;
  tResultCode getIndTableName(int index, CXString* name) override;
  tResultCode removeTableEntry(const CXString& table) override;
  // The database's own answer, built with the database object.
  tResultCode verifyFieldName(CXString*, const tFieldType&) override { return kcomNotImplemented; }
  tResultCode getSortIndexLanguages(const CXString& table, unsigned id, unsigned*** languages) override;
  tResultCode setSortIndexLanguages(const CXString& table, unsigned id, unsigned* languages, unsigned count) override;
  tResultCode setSortIndexFile(const CXString& table, unsigned id, unsigned language, int file) override;
  tResultCode getSortIndexFile(const CXString& table, unsigned id, unsigned language, int* file, int* found) override;
  tResultCode getIndFieldProperties(const CXString& table, int index, unsigned* id, int* hasGUID, _GUID* guid,
                                    tFieldType* type, unsigned* indexing, CXString* name, unsigned* language,
                                    CXString* externalName, IPack** externalNames,
                                    IPack** additionalProperties) override;
  tResultCode getFieldProperties(const CXString& table, const _GUID& guid, unsigned* id, tFieldType* type,
                                 unsigned* indexing, CXString* name, unsigned* language, CXString* externalName,
                                 IPack** externalNames, IPack** additionalProperties) override;
  tResultCode setFieldProperties(const CXString& table, unsigned id, unsigned indexing, const CXString& name,
                                 unsigned language, const CXString& externalName, IPack* externalNames,
                                 IPack* additionalProperties) override;
  tResultCode getFieldsProperties(const CXString& table, IPack** fields) override;
  tResultCode getAllFormulaFields(const CXString& table, CStdSet<unsigned>* ids) override;
  tResultCode findFieldByName(const CXString& table, const CXString& name, unsigned* id, int* found) override;

  // ---- IUpdateSource: only the idle channel; other IIDs register nothing.
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // ---- IDatabasePrivate: the master table's relations (countTables is
  // the master table's, above).
  tResultCode getIndTable(int, ITablePrivate**) override { return kcomNotImplemented; }
  tResultCode defineRelation(const CXString&, const CXString&, const CXString&) override { return kcomNotImplemented; }
  tResultCode countRelations(int* count) override;
  tResultCode getIndRelation(int index, CXString* relation, CXString* left, CXString* right) override;
  tResultCode getCatalogProperties(IPack**) override { return kcomNotImplemented; }
  tResultCode isLocked(int*) override { return kcomNotImplemented; }

  // The mirror GUID when `mirrored`.
  int useMirroring(_GUID* mirrorID) override;
  // `mirroringSlave`; fails when `failSlaveQuestion`.
  int isMirroringSlave(int* isSlave) override;
  int32 getDatabaseID() override { return databaseID; }
  // `version`, sub-version 0.
  int getDBVersion(unsigned* formatVersion, unsigned* subVersion) override;
  int getName_func(CXString* out) override;
  // IDBCategoriesPrivate through `categories` when a test sets it.
  IDBCategoriesPrivate* categories = nullptr;
  int isUsersDatabase() override { return usersDatabase; }
  // Keeps the set in `categoryNotices`; fails with 8000 when
  // `failCategoryNotices`.
  int notifyCategoryRecordAssignmentChanged(const CStdSet<int>& categories) override;
  // Not offered by the test catalog: fails with 0x80000001.
  int checkCategoryPermission(const CXString& permission, int categoryID) override;
  // Always 1: the trigger manager decides.
  int hasCatalogTriggers() override { return 1; }
  // The date fields (type 4) of the master table's entry for `table`.
  int getDateFields(const CXString& table, CStdSet<unsigned>* fields) override;
  // The master table's table names.
  int getAllTableNames(CStdSet<CXString>* names) override;

  // The idle listeners registered with the database.
  CUpdateSourceIdle idleListeners;

  // What IMasterTable publishes (not owned).
  CDBMasterTable* masterTable = nullptr;

  std::string name = "Test Catalog";
  // The format version of the catalog linked last (CatalogTest).
  unsigned version = 0;
  int mirrored = 0;
  int statisticsEnabled = 0;
  int mirroringSlave = 0;
  int failSlaveQuestion = 0;
  int32 databaseID = 17;
  // When cleared, the database does not answer IUpdateSource.
  int offersUpdateSource = 1;
  // How often the database was asked for its trigger lists
  // (IDatabaseTriggers, which it does not answer).
  int triggerListQuestions = 0;
  // What getTable hands out by name (not owned).
  std::map<std::string, ITable*> tables;
  // What getStringListTable and getIDPairTable hand out by name (not owned).
  std::map<std::string, IStringListTable*> stringLists;
  std::map<std::string, IIDPairTable*> relations;
  // The category sets announced as changed, in order.
  std::vector<std::set<int>> categoryNotices;
  // When set, recording a table's logical file fails with 2017.
  int failLogicalFileEntries = 0;
  int usersDatabase = 0;
  int failCategoryNotices = 0;
  _GUID mirror = {0x4D495252, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

 protected:
  // The master table's, for a table named from outside (8024 for an
  // unknown table).
  int fieldOf(const CXString& table, unsigned id, CXString* name, tFieldType* type) override;
  int globalIDOf(const CXString& table, unsigned id, _GUID* guid, int* found) override;
  // A table of `tables`, with a reference; 8024 for another name.
  int tableOf(const CXString& name, ITable** table) override;
};

// One change that reached the mirroring handler.
struct tMirrorCall {
  std::string operation;  // "add", "update" or "delete"
  _GUID mirror;
  int kind;
  std::string name;
  int recordID;
  CInterfacePtr<IPack> data;  // a copy; null for "delete"
};

class CFakeMirrorHandler : public CDBMirrorHandler {
 public:
  CFakeMirrorHandler();
  ~CFakeMirrorHandler() override;
  CFakeMirrorHandler(const CFakeMirrorHandler&) = delete;
  CFakeMirrorHandler& operator=(const CFakeMirrorHandler&) = delete;

  void addRef() override {}
  void release() override {}
  void reserved1() override {}
  void reserved2() override {}
  // The requests the engine does not make fail.
  int getMirrors(IPack**) override { return 0; }
  int getClassName(const _GUID&, CXString*) override { return 0; }
  int getResourceData(const _GUID&, const CXString&, IPack**) override { return 0; }
  int startMirroring(const _GUID&, const _GUID&, IPack*, int) override { return 0; }
  int stopMirroring(const _GUID&, int) override { return 0; }
  int getMirroringInfo(const _GUID&, IPack**) override { return 0; }
  int prepareMirroringFinished(const _GUID&, int) override { return 0; }
  int rebuild(const _GUID&, IPack*, IDBRebuild*) override { return 0; }

  int addTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name, int recordID,
                    IPack* data) override;
  int updateTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name, int recordID,
                       IPack* data) override;
  int deleteTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name, int recordID) override;

  std::vector<tMirrorCall> calls();
  // What the handler answers the changes (1 success).
  int answer = 1;

 private:
  int record(const char* operation, const _GUID& mirror, int kind, const CXString& name, int recordID, IPack* data);

  std::mutex m_mutex;
  std::vector<tMirrorCall> m_calls;
};

// Writes the mirror manager's start and stop requests down ("start 1",
// "stop 1", "prepared 1") and lets each succeed; the change stream goes to
// the recording base.
class CStartStopMirrorHandler : public CFakeMirrorHandler {
 public:
  int startMirroring(const _GUID&, const _GUID&, IPack*, int initial) override {
    return note("start " + std::to_string(initial));
  }
  int stopMirroring(const _GUID&, int flag) override { return note("stop " + std::to_string(flag)); }
  int prepareMirroringFinished(const _GUID&, int succeeded) override {
    return note("prepared " + std::to_string(succeeded));
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> guard(m_requestsMutex);
    return std::exchange(m_requests, {});
  }

 private:
  int note(const std::string& request) {
    std::lock_guard<std::mutex> guard(m_requestsMutex);
    m_requests.push_back(request);
    return 1;
  }
  std::mutex m_requestsMutex;
  std::vector<std::string> m_requests;
};

// A new, empty record pack.
CInterfacePtr<IPack> newRecordPack();

class CatalogTest : public PhysicalFileTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Closes the catalog file and opens it again, linked and locked.
  void reopen();
  // Replaces the catalog file with an empty one of format `version`,
  // linked and locked.
  void useEmptyCatalog(unsigned version);
  // The catalog file's interfaces.
  CInterfacePtr<IPhysicalFile> physicalFile();
  CInterfacePtr<ILogicalFileMgr> manager();
  // A record file object bound to logical file *lf, or to a new one (then
  // *lf its number) when *lf is 0.
  CInterfacePtr<IRecordFile> recordFile(int* lf);
  // Takes or gives up the catalog's write lock.
  void lock();
  void unlock();

  CTestDatabase database;
  tPhysicalFile catalogFile;
  bool locked = false;

 private:
  void link();
};

// CatalogTest with a new master table, which the database double publishes.
class MasterTableTest : public CatalogTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // An empty catalog of format `version` with a new master table in place
  // of the fixture's.
  void useVersion(unsigned version);
  // Closes the catalog, makes its file read-only (until the test ends) and
  // opens it again, unlocked, with its master table loaded.
  void reopenReadOnly();
  // Closes and opens the catalog, and loads its master table.
  void reload();
  // The index definitions that the master table stores for `table`: the
  // simple-indexing flags by field.
  std::map<unsigned, unsigned> storedIndexing(const char* table);

  std::unique_ptr<CDBMasterTable> master;
};

#endif  // VLDBENGINE_TESTS_DATABASE_TEST_SUPPORT_H
