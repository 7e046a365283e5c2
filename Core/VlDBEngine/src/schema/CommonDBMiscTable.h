// CCommonDBMiscTable: typed access to the two records of a catalog's
// miscellaneous table, kept in a named-record store (CommonNamedRecords.h):
//
// - "Prefs": 'RcNm' "Prefs", 'DBNA' the catalog's name (String, empty when
//   made), 'FlIm' flush immediately (Bool, false when made) and 'CtPp' the
//   catalog properties (a record pack, absent until first set);
// - "Categories": the category pack (CategoryTree.h) and 'RcNm'.
//
// A store that is absent or not loaded (a deferred load) gives defaults:
// the setters succeed without effect, `getFlushImmediately` gives 0,
// `getCatalogProperties` fails quietly and `readCategoryTree` gives an
// empty record pack; `getDatabaseName` loads the store for the time of the
// call. Each operation holds the store's lock from its look at the loaded
// state to its last call, so that a temporary load by another thread is
// never seen half done. A loaded store without "Prefs" gets a new one first.
//
// CDBMiscTable (DBMiscTable.h) binds the store to its record file and
// passes the changes to catalog mirroring (`updateMiscRecord`).
// Operations return 1 on success and 0 with the error raised.

#ifndef COMMON_DB_MISC_TABLE_H
#define COMMON_DB_MISC_TABLE_H

#include "CXString.h"
#include "schema/CommonNamedRecords.h"

class CCommonDBMiscTable {
 public:
  static constexpr const char* kPrefsRecord = "Prefs";
  static constexpr const char* kCategoriesRecord = "Categories";
  static constexpr u32 kDatabaseNameKey = "DBNA"_4cc;
  static constexpr u32 kFlushImmediatelyKey = "FlIm"_4cc;
  static constexpr u32 kCatalogPropertiesKey = "CtPp"_4cc;

  CCommonDBMiscTable() = default;
  CCommonDBMiscTable(const CCommonDBMiscTable&) = delete;
  CCommonDBMiscTable& operator=(const CCommonDBMiscTable&) = delete;

  // Writes the record `name` back and passes it on to mirroring.
  virtual int updateMiscRecord(const CXString& name, IPack* pack) = 0;
  virtual ~CCommonDBMiscTable();
  // A new store with its "Prefs" record.
  virtual int create() = 0;
  // Opens the store; loads it unless `deferLoad` points to a non-zero value.
  virtual int load(int* deferLoad) = 0;
  // Empty when the name was never set. Succeeds also when a deferred store
  // cannot be loaded.
  virtual int getDatabaseName(CXString* name);
  virtual int setDatabaseName(const CXString& name);
  virtual int getFlushImmediately(int* flush);
  virtual int setFlushImmediately(int flush);
  // A new empty record pack when none were ever set.
  virtual int getCatalogProperties(IPack** properties);
  virtual int setCatalogProperties(IPack* properties);
  virtual int readCategoryTree(IPack** tree);
  // Puts 'RcNm' "Categories" into `tree` and stores it as that record.
  virtual int writeCategoryTree(IPack* tree);

  int countRecords(unsigned* count);
  // A copy of the record at `position` of the name order.
  int getIndRecord(unsigned position, IPack** record);

 protected:
  // The store, owned by the derived class; null until it is made.
  CCommonNamedRecords* m_records = nullptr;

  // Runs `use` under the store's lock with whether the store is loaded.
  template <class Use>
  int withRecords(Use&& use) {
    if (!m_records) return use(0);
    if (!m_records->lockRecords()) return 0;
    const int result = use(m_records->isLoaded());
    return m_records->releaseLock() && result;
  }
  // Adds "Prefs" to a loaded store that lacks it.
  int ensurePrefs();

 private:
  // A copy of "Prefs" from a loaded store, made first when missing.
  int readPrefs(IPack** prefs);
  // Applies `change` to "Prefs" and writes it back, on a loaded store.
  template <class Change>
  int changePrefs(Change&& change);
};

#endif  // COMMON_DB_MISC_TABLE_H
