// CDBMiscTable: the miscellaneous table of a catalog file
// (CommonDBMiscTable.h) in its named-record store (NamedRecords.h) of
// logical file 4. Changes of "Prefs" go to catalog mirroring when the
// catalog is mirrored (CVleDatabase::useMirroring): the process's mirror
// manager (DBMirrorManager.h) gets them as miscellaneous-table entries with
// the record's name and ID 0.
//
// Operations return 1 on success and 0 with the error raised.

#ifndef DB_MISC_TABLE_H
#define DB_MISC_TABLE_H

#include <memory>

#include "schema/CommonDBMiscTable.h"
#include "IPhysicalFile.h"
#include "schema/NamedRecords.h"
#include "database/VleDatabase.h"

class CDBMiscTable : public CCommonDBMiscTable {
 public:
  // The logical file that `load` opens. `create` takes the next free one,
  // which is this one when the master table's files were made first.
  static constexpr int kLogicalFile = 4;

  // Keeps the database (not counted) and a counted reference to the
  // physical file.
  CDBMiscTable(CVleDatabase* database, IPhysicalFile* physicalFile);
  ~CDBMiscTable() override;

  // The store's update; then, on a mirrored catalog, the mirror manager's
  // updateTableEntry, whose result is the result.
  int updateMiscRecord(const CXString& name, IPack* pack) override;
  int create() override;
  int load(int* deferLoad) override;
  // Repairs the store, then makes "Prefs" again when it is gone.
  int repair();
  // On a mirrored catalog with a loaded store, hands "Prefs" and, when it
  // exists, "Categories" to the mirror manager's addTableEntry.
  int performInitialMirroring();

 private:
  // A new store in place of the current one.
  int newStore();

  CVleDatabase* m_database;
  CInterfacePtr<IPhysicalFile> m_physicalFile;
  std::unique_ptr<CNamedRecords> m_store;
};

#endif  // DB_MISC_TABLE_H
