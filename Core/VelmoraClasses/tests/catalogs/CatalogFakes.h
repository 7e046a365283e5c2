// Stand-ins for the catalog engine's objects that the triggers and the
// search statistics call: a catalog with its trigger lists, mirroring state
// and category tree, a table with its name and fields, and a string-list
// table. Each answers only what the class library asks of it; every other
// operation fails. They live on the test's stack and never delete
// themselves; the interfaces a test leaves out are not answered.

#ifndef VELMORACLASSES_TESTS_CATALOG_FAKES_H
#define VELMORACLASSES_TESTS_CATALOG_FAKES_H

#include <map>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ClosingListener.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "TableLayoutListener.h"
#include "intf_IUpdateSource.h"

// Keeps a catalog, a table and a string-list table in memory, whose public members a test fills
// before a call and inspects afterwards. A caller moves between the interfaces of one object
// through QueryInterface, which passes the ID to that class's interfaceFor. The catalog reaches
// its tables and string lists through maps of plain pointers, so a test links the objects itself.
// Operations without an answer return a fixed code and leave their out parameters alone. Reference
// counts are constants, so a test must keep each object alive longer than the interface pointers
// taken from it.
#define CATALOG_FAKE_FAILS \
  { return kcomFailure; }

// A table operation that no test of the class library calls yet.
#define CATALOG_FAKE_NOT_IMPLEMENTED \
  { return kcomNotImplemented; }

// IUnknown of a stack object: answers the interface IDs `offers` lets
// through.
#define CATALOG_FAKE_UNKNOWN                                          \
  u32 AddRef() override { return 2; }                                 \
  u32 Release() override { return 1; }                                \
  tResultCode QueryInterface(const _GUID& iid, void** out) override { \
    *out = interfaceFor(iid);                                         \
    return *out ? kcomSuccess : kcomNoInterface;                      \
  }

// Four interfaces share one object and one set of data. A C++ override replaces the matching
// virtual function of every base, so AddRef, Release and QueryInterface behave the same whichever
// of the four a caller holds.
class FakeCatalog : public IDatabase, public IDatabaseTriggers, public IDBMirroring2, public IDBCategoriesPrivate {
 public:
  // The counts are constants, so a smart pointer that lets go of its reference destroys nothing
  // here. QueryInterface hands out a pointer without counting it, as there is no count to keep. An
  // ID that interfaceFor maps to null yields kcomNoInterface and a null `*out`; `out` itself must
  // not be null, because it is written before anything else happens.
  CATALOG_FAKE_UNKNOWN

  tResultCode setID(int) override CATALOG_FAKE_FAILS;
  // Reads the member at the time of the call, so a test can give the same object another ID
  // between two calls.
  tResultCode getID(int* id) override {
    *id = catalogID;
    return kcomSuccess;
  }
  // The macro is the whole function body, and the semicolon after it is an empty declaration. The
  // out parameter is not written, so a caller that ignores the result code goes on with whatever
  // it had there before. A pure virtual function left without such an override would make the
  // class abstract, and no test could create it.
  tResultCode isReadOnly(int*) override CATALOG_FAKE_FAILS;
  tResultCode isDamaged(int*) override CATALOG_FAKE_FAILS;
  tResultCode isBrowseable(int*) override CATALOG_FAKE_FAILS;
  tResultCode getSelectorClassID(_GUID*) override CATALOG_FAKE_FAILS;
  // Assigns from c_str(), so the text handed out ends at the first zero byte of `name`.
  tResultCode getName(CXString* out) override {
    *out = name.c_str();
    return kcomSuccess;
  }
  tResultCode setName(const CXString&) override CATALOG_FAKE_FAILS;
  tResultCode getLocationString(CXString*) override CATALOG_FAKE_FAILS;
  tResultCode getFilePath(IFileRef**, int*) override CATALOG_FAKE_FAILS;
  tResultCode createRecordBrowser(IQuery*, IIDList*, IRecordBrowser**) override CATALOG_FAKE_FAILS;
  tResultCode createCollection(IQuery*, IQuery*, IQuery*, ICollection**) override CATALOG_FAKE_FAILS;
  tResultCode getTable(const CXString& tableName, ITable** out) override;
  tResultCode getStringListTable(const CXString& listName, IStringListTable** out) override;
  tResultCode getIDPairTable(const CXString&, IIDPairTable**) override CATALOG_FAKE_FAILS;
  tResultCode readCategoryTree(IPack**) override CATALOG_FAKE_FAILS;
  tResultCode writeCategoryTree(IPack*) override CATALOG_FAKE_FAILS;
  tResultCode createTableWithFieldProperties(const CXString&, ITable**) override CATALOG_FAKE_FAILS;
  tResultCode createStringListTable(const CXString&, IStringListTable**) override CATALOG_FAKE_FAILS;
  tResultCode createIDPairTable(const CXString&, IIDPairTable**) override CATALOG_FAKE_FAILS;
  tResultCode deleteTable(const CXString&) override CATALOG_FAKE_FAILS;
  tResultCode verifyTableName(const CXString&, CXString*) override CATALOG_FAKE_FAILS;
  tResultCode canCompress(int*) override CATALOG_FAKE_FAILS;
  tResultCode compress(IProgress*) override CATALOG_FAKE_FAILS;
  tResultCode canRepair(int*) override CATALOG_FAKE_FAILS;
  tResultCode canRebuild(int*) override CATALOG_FAKE_FAILS;
  tResultCode repair(IProgress*) override CATALOG_FAKE_FAILS;
  tResultCode rebuild(IProgress*) override CATALOG_FAKE_FAILS;
  tResultCode canBackup(int*) override CATALOG_FAKE_FAILS;
  tResultCode backup(const CXString&, IProgress*) override CATALOG_FAKE_FAILS;
  tResultCode canMigrate(int*) override CATALOG_FAKE_FAILS;
  tResultCode migrate(IProgress*) override CATALOG_FAKE_FAILS;
  tResultCode close() override CATALOG_FAKE_FAILS;
  tResultCode doIdle(int*) override CATALOG_FAKE_FAILS;
  tResultCode isAccessible(int*) override CATALOG_FAKE_FAILS;
  tResultCode sendServerModuleMessage(const CXString&, const CXString&, const CXString&,
                                      CXString*) override CATALOG_FAKE_FAILS;
  tResultCode sendServerModuleMessage(const CXString&, const unsigned char*, unsigned,
                                      unsigned char**) override CATALOG_FAKE_FAILS;
  tResultCode getProperties(int, IPack**) override CATALOG_FAKE_FAILS;
  tResultCode setProperties(int, IPack*) override CATALOG_FAKE_FAILS;

  tResultCode installTrigger(int, IPack*, unsigned*) override CATALOG_FAKE_FAILS;
  tResultCode removeTrigger(int, IPack*) override CATALOG_FAKE_FAILS;
  tResultCode removeTriggerByID(int, unsigned) override CATALOG_FAKE_FAILS;
  // Fails in contrast to getAllTriggers below. Code under test that asked here instead would get
  // no list, however `lists` is filled.
  tResultCode getTriggers(int, IPack**) override CATALOG_FAKE_FAILS;
  // The list of the source, an empty record pack when there is none.
  tResultCode getAllTriggers(int sourceType, IPack** out) override;
  tResultCode saveTrigger(int, int, IPack*) override CATALOG_FAKE_FAILS;

  // Hands `slave` on unchanged, as an int and not narrowed to 0 or 1. It does not look at
  // `offersMirroring`, which is a separate switch.
  tResultCode isMirroringSlave(int* isSlave) override {
    *isSlave = slave;
    return kcomSuccess;
  }
  tResultCode clearMirroringSlaveState() override CATALOG_FAKE_FAILS;
  tResultCode beginInitialMirroring() override CATALOG_FAKE_FAILS;
  tResultCode endInitialMirroring() override CATALOG_FAKE_FAILS;
  // Both overload families, the one by table type and the one by table name with an int, fail
  // alike. The mirroring side therefore answers the question about the slave state and nothing
  // that would move records.
  tResultCode addTableEntryToMirror(tMirrorTableType, const CXString&, IPack*) override CATALOG_FAKE_FAILS;
  tResultCode addTableEntryToMirror(const CXString&, int, IPack*) override CATALOG_FAKE_FAILS;
  tResultCode updateTableEntryInMirror(tMirrorTableType, const CXString&, IPack*) override CATALOG_FAKE_FAILS;
  tResultCode updateTableEntryInMirror(const CXString&, int, IPack*) override CATALOG_FAKE_FAILS;
  tResultCode deleteTableEntryFromMirror(tMirrorTableType, const CXString&) override CATALOG_FAKE_FAILS;
  tResultCode deleteTableEntryFromMirror(const CXString&, int) override CATALOG_FAKE_FAILS;
  tResultCode countRecords(tMirrorTableType, unsigned*) override CATALOG_FAKE_FAILS;
  tResultCode countRecords(const CXString&, unsigned*) override CATALOG_FAKE_FAILS;
  tResultCode getIndRecord(tMirrorTableType, unsigned, IPack**) override CATALOG_FAKE_FAILS;
  tResultCode getIndRecord(const CXString&, unsigned, int*, IPack**) override CATALOG_FAKE_FAILS;

  tResultCode getCategoryTree(unsigned char***) override CATALOG_FAKE_FAILS;
  tResultCode addCategory(int, const CXString&, int*) override CATALOG_FAKE_FAILS;
  tResultCode deleteCategory(int) override CATALOG_FAKE_FAILS;
  tResultCode setParentCategory(int, int) override CATALOG_FAKE_FAILS;
  tResultCode setMasterCategory(int) override CATALOG_FAKE_FAILS;
  tResultCode setCategoryName(int, const CXString&) override CATALOG_FAKE_FAILS;
  // The parents of `id` from `categories`, nearest first.
  tResultCode addAllCategoriesAbove(int id, CStdVector<int>* above) override;
  // The tree is answered upwards and for a single category. Walks to the children fail, here and
  // in getAllKids, so a test of code that descends the tree needs more than `categories`.
  tResultCode addAllKids(int, unsigned char, CStdSet<int>*) override CATALOG_FAKE_FAILS;
  tResultCode getOriginalCategory(int, int*) override CATALOG_FAKE_FAILS;
  tResultCode repairCategoryTree(IProgress*) override CATALOG_FAKE_FAILS;
  tResultCode resetCategoryTree() override CATALOG_FAKE_FAILS;
  tResultCode removeCategoryFromCollection(int, ICollection*) override CATALOG_FAKE_FAILS;
  tResultCode addCategoryAndAllSubCategoriesToCollection(int, ICollection*) override CATALOG_FAKE_FAILS;
  // Inside the definition the parameter `name` hides the catalog's member of the same name; the
  // catalog's own name would need `this->name` there.
  tResultCode getCategoryInfo(int id, int* parent, unsigned* flags, int* original, CXString* name) override;
  tResultCode findCategoryByName(int, const CXString&, int*, int*) override CATALOG_FAKE_FAILS;
  tResultCode getAllKids(int, CStdSet<int>*) override CATALOG_FAKE_FAILS;

  // The defaults describe a usable catalog without any setup: named, with an ID, both optional
  // interfaces switched on and not a mirroring slave. A test sets just what its case is about.
  std::string name = "Pictures";
  int catalogID = 17;
  // This switch and the next are independent of the data behind them: turning one off leaves
  // `lists` or `slave` as they are.
  bool offersTriggers = true;
  bool offersMirroring = true;
  int slave = 0;
  // Trigger lists by source (2, 4, 6).
  std::map<int, CInterfacePtr<IPack>> lists;
  // Categories by ID: parent and name.
  struct tCategory {
    // The ID of another category, not an index. With 3 stored as {1, "Places"} and 5 as {3,
    // "Rome"}, the way up from 5 meets 3 before 1.
    int parent;
    std::string name;
  };
  // The key is the category's ID, which the entry itself does not repeat. Iteration follows the
  // IDs and says nothing about the shape of the tree.
  std::map<int, tCategory> categories;
  // Tables and string lists by name.
  std::map<std::string, ITable*> tables;
  // Plain pointers, as in `tables`: the catalog neither counts nor releases them. The objects must
  // outlive the catalog's use of them. The trigger packs in `lists` differ, as smart pointers hold
  // those.
  std::map<std::string, IStringListTable*> stringLists;

 private:
  // Returns void*, so the cast to the base that belongs to `iid` has to happen before the
  // conversion. With several bases their parts lie at different addresses, and a plain `this`
  // would give the caller the wrong function table for all but one of them.
  void* interfaceFor(const _GUID& iid);
};

// A table: its name, its fields (by ID: GUID, type, names by language),
// the records added to it, and its closing and layout channels.
class FakeTable : public ITable,
                  public ITablePrivate,
                  public IFieldProperties,
                  public IFieldProperties2,
                  public IUpdateSource {
 public:
  // One set of overrides serves all five interfaces, so a caller may release the table through a
  // different interface from the one it asked for.
  CATALOG_FAKE_UNKNOWN

  explicit FakeTable(const char* tableName = "AssetRecords") : name(tableName) {}

  // ITable
  tResultCode countRecords(int, unsigned*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  // The table answers kcomNotImplemented where the catalog and the string list answer kcomFailure.
  // The code in a failed test thus hints at which kind of object was asked.
  tResultCode getRecord(int, IIDList*, IRecord**) override CATALOG_FAKE_NOT_IMPLEMENTED;
  // Of the operations that would change the stored records, this one has a body of its own; its
  // traces are `added` and `addedWithUser`.
  tResultCode addRecord(IRecord* record, int* newID, IRecord** stored) override;
  tResultCode updateRecord(int, IRecord*, IRecord**) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode updateRecordsByQuery(IQuery*, IRecord*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode updateFormulaFields(int, CStdSet<unsigned>*, int) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode deleteRecord(int) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode deleteRecordsByQuery(IQuery*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode setIndexing(unsigned, unsigned) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode getIndexing(unsigned, unsigned*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode createField(unsigned, const CXString&, const tFieldType&) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode deleteField(unsigned) override CATALOG_FAKE_NOT_IMPLEMENTED;
  // The fields cannot be enumerated, neither here nor through getIndField or
  // getIndFieldProperties. Code under test has to look a field up by its ID or its GUID.
  tResultCode countFields(int*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode getIndField(int, unsigned*, CXString*, tFieldType*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode makeNewFieldID(unsigned*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode search(IQuery*, IIDList*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode searchIn(IQuery*, IIDList*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode searchExtend(IQuery*, IIDList*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode searchAll(IIDList*) override CATALOG_FAKE_NOT_IMPLEMENTED;

  // ITablePrivate
  tResultCode close() override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode remove() override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode countRecords_alreadyLocked(int, unsigned*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode cloneFrom_alreadyLocked(ITablePrivate*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode copyFrom_alreadyLocked(ITablePrivate*, IProgress*, int*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  // The table has no lock, so the variant for callers that already hold one is the same as the
  // plain call.
  tResultCode getName_alreadyLocked(CXString* out) override { return getName(out); }
  tResultCode getName(CXString* out) override {
    *out = name.c_str();
    return kcomSuccess;
  }
  tResultCode getType_alreadyLocked(unsigned char*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode repair_alreadyLocked(IProgress*, int*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode compress_alreadyLocked(IProgress*, int*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode compressionWouldReclaim_alreadyLocked(u64*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  // The two overloads of this name differ in the position of the record and in whether the ID is
  // an input or an output. Both are refused, so neither adds an entry to `added`.
  tResultCode addRecord_func_alreadyLocked(IRecord*, int*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode updateRecord_func_alreadyLocked(int, IRecord*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode deleteRecord_func_alreadyLocked(int) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode getIndexing_alreadyLocked(unsigned, unsigned*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode addRecord_func_alreadyLocked(int, IRecord*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode getRecord_alreadyLocked(int, IIDList*, IRecord**, int) override CATALOG_FAKE_NOT_IMPLEMENTED;

  // IFieldProperties
  tResultCode setExternalName(unsigned, const CXString&, unsigned) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode getExternalName(unsigned, unsigned, CXString*, int*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode setGlobalID(unsigned, _GUID) override CATALOG_FAKE_NOT_IMPLEMENTED;
  // This and getByGlobalID are the two directions of one mapping. `fields` is keyed by the ID,
  // whereas the GUID is kept inside the values.
  tResultCode getGlobalID(unsigned fieldID, _GUID* guid, int* found) override;
  tResultCode getByGlobalID(_GUID guid, unsigned* fieldID, CXString* fieldName, tFieldType* type, unsigned* flags,
                            int* found) override;
  tResultCode getFieldAdditionalProperties(unsigned, IPack**) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode setFieldAdditionalProperties(unsigned, IPack*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode getGlobalAdditionalProperties(IPack**) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode setGlobalAdditionalProperties(IPack*) override CATALOG_FAKE_NOT_IMPLEMENTED;
  tResultCode getAllFieldDefinitions(unsigned, IPack**) override CATALOG_FAKE_NOT_IMPLEMENTED;

  // IFieldProperties2
  tResultCode getFieldProperties(_GUID guid, unsigned* fieldID, tFieldType* type, unsigned* indexing,
                                 CXString* fieldName, unsigned* language, CXString* externalName,
                                 IPack** externalNames, IPack** additional) override;
  tResultCode getIndFieldProperties(int, unsigned*, int*, _GUID*, tFieldType*, unsigned*, CXString*, unsigned*,
                                    CXString*, IPack**, IPack**) override CATALOG_FAKE_NOT_IMPLEMENTED;

  // IUpdateSource
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  // Takes the same pair of interface ID and listener as the registration. The table has two
  // channels for listeners, `closing` and `layout`.
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // The field's ID is not part of the entry but its key in `fields`. The map keeps IDs unique but
  // not GUIDs, so a test must give each field a GUID of its own for a lookup by GUID to have one
  // answer.
  struct tField {
    _GUID guid;
    tFieldType type;
    std::string name;  // its name in language 0
  };
  // Adds a field of `code` (qualifier: the string list of code 7).
  void addField(unsigned id, const _GUID& guid, u32 code, const char* fieldName, const char* qualifier = "");

  // Separate from the key under which the table stands in the catalog's `tables`. A test that
  // renames one has to change the other too if the code under test compares them.
  std::string name;
  // Ordered by field ID. It is public, so a test can also change or erase a field directly after
  // addField.
  std::map<unsigned, tField> fields;
  // The data packs of the added records, and whether the adding thread
  // had a current user then.
  std::vector<CInterfacePtr<IPack>> added;
  // Runs parallel to `added`: index 1 in both describes the second record. A test that clears one
  // should clear the other to keep them aligned.
  std::vector<int> addedWithUser;
  bool failsQueries = false;
  // Held by value like `layout`, so the channels end together with the table. Both are public,
  // which lets a test reach them without going through IUpdateSource.
  CUpdateSourceClosing<FakeTable> closing;
  CUpdateSourceTableLayout<FakeTable> layout;

 private:
  // IUnknown can be reached through more than one base here, so a direct cast to it would be
  // ambiguous and one base has to be named on the way. The cast must come before the conversion to
  // void*, for the same reason as in the catalog.
  void* interfaceFor(const _GUID& iid);
};

// A string-list table: entries in order, IDs from 1.
class FakeStringList : public IStringListTable {
 public:
  CATALOG_FAKE_UNKNOWN

  tResultCode close() override CATALOG_FAKE_FAILS;
  tResultCode isValid(int*) override CATALOG_FAKE_FAILS;
  tResultCode getName(CXString*) override CATALOG_FAKE_FAILS;
  tResultCode countEntries(int*) override CATALOG_FAKE_FAILS;
  tResultCode getIndEntry(int, unsigned, int*, CXString*, int*) override CATALOG_FAKE_FAILS;
  tResultCode getEntryByID(int, unsigned, CXString*, int*) override CATALOG_FAKE_FAILS;
  tResultCode getEntriesPack(IPack**) override CATALOG_FAKE_FAILS;
  // The ID goes with the position: in {"Red", "Green"} the entry "Green" has ID 2. Whether there
  // was a match is told by `found`, apart from the result code.
  tResultCode findEntryByName(const CXString& text, int* id, int* found) override;
  // An append at the end leaves existing IDs as they are; with two entries present the next one
  // has ID 3.
  tResultCode appendEntry(unsigned language, const CXString* text, int* newID) override;
  tResultCode appendEntryGivenID(unsigned, const CXString*, int) override CATALOG_FAKE_FAILS;
  // Insertions and deletions are refused, which keeps the IDs stable. They follow from the
  // position, so an insertion at the front would turn ID 1 into ID 2 for a caller that had
  // remembered it.
  tResultCode insertEntry(unsigned, const CXString*, int, int*) override CATALOG_FAKE_FAILS;
  tResultCode insertEntryGivenID(unsigned, const CXString*, int, int) override CATALOG_FAKE_FAILS;
  tResultCode insertEntryAtEntry(unsigned, const CXString*, int, tDirection, int*) override CATALOG_FAKE_FAILS;
  tResultCode insertEntryAtEntryGivenID(unsigned, const CXString*, int, tDirection, int) override CATALOG_FAKE_FAILS;
  tResultCode updateEntry(int, unsigned, const CXString*) override CATALOG_FAKE_FAILS;
  tResultCode deleteEntry(int) override CATALOG_FAKE_FAILS;
  tResultCode deleteEntryByID(int) override CATALOG_FAKE_FAILS;
  // Code that brackets its appends with the bulk calls gets a failure from both of them, although
  // appendEntry has a body of its own.
  tResultCode startBulkUpdate() override CATALOG_FAKE_FAILS;
  tResultCode endBulkUpdate() override CATALOG_FAKE_FAILS;

  // A test can fill this directly instead of appending; the index plus one is then the entry's ID.
  std::vector<std::string> entries;

 private:
  // Both IDs lead to the same pointer, cast to the interface first because the caller reads the
  // void* as exactly that type. Any other ID gives null, which QueryInterface turns into
  // kcomNoInterface.
  void* interfaceFor(const _GUID& iid) {
    return iid == IID_IUnknown || iid == IID_IStringListTable ? static_cast<IStringListTable*>(this) : nullptr;
  }
};

// A record object (components factory) holding `data`.
CInterfacePtr<IRecord> recordWith(IPack* data);

#endif  // VELMORACLASSES_TESTS_CATALOG_FAKES_H
