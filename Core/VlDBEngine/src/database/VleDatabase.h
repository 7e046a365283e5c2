// CVleDatabase: the catalog database object, as the engine's schema tables
// (the miscellaneous table, the master table, the relation and string-list
// tables) and record tables see it. They hold it without a reference, for
// the life of the open catalog, and call only the operations declared here.

#ifndef VLE_DATABASE_H
#define VLE_DATABASE_H

#include "CXString.h"
#include "database/CommonDatabase.h"
#include "ITable.h"
#include "OrvanGUID.h"

class CVleDatabase : public CCommonDatabase {
 public:
  // 1 with the mirror's GUID in *mirrorID when mirroring is configured for
  // the catalog and the catalog is not a mirroring slave; else 0.
  virtual int useMirroring(_GUID* mirrorID) = 0;
  // Always succeeds: *isSlave tells whether the catalog is a mirroring
  // slave, whose records change only through its mirror.
  virtual int isMirroringSlave(int* isSlave) = 0;
  // The IDs of the date fields of `table` (emptied first).
  virtual int getDateFields(const CXString& table, CStdSet<unsigned>* fields) = 0;
  // The names of every table of the catalog (emptied first).
  virtual int getAllTableNames(CStdSet<CXString>* names) = 0;

  // The catalog file's format version and sub-version (`subVersion` may be
  // null); version 0, with success, when there is no physical file.
  virtual int getDBVersion(unsigned* version, unsigned* subVersion) = 0;
  // The catalog's name.
  virtual int getName_func(CXString* name) = 0;
  // A field of `table` by ID: its name and type; fails for an unknown
  // field.
  virtual int getField(const CXString& table, unsigned fieldID, CXString* name, tFieldType* type) = 0;
  // The field's global ID; *found is 0, with success, when it has none.
  virtual int getGlobalID(const CXString& table, unsigned fieldID, _GUID* guid, int* found) = 0;
  // A table of the catalog by name, with one reference for the caller.
  virtual int getTable(const CXString& name, ITable** table) = 0;

  // The largest catalog file of format `version` in bytes: 20 MB short of
  // 4 GB below version 12 (0, when the version cannot be read, counts as
  // such), else 20 MB short of 1 TB.
  static unsigned long long getMaxDatabaseSize(unsigned version);

 protected:
  ~CVleDatabase() override = default;
};

#endif  // VLE_DATABASE_H
