// CDatabaseLink: the catalog database object (VleDatabaseObject.h) as the
// objects it owns reach it: its tables as their master table, its physical
// file as the receiver of damage reports. The link holds no reference to
// the database, so that what the database owns never keeps it alive; the
// link itself is counted, since a table handed to a caller may outlive the
// database. The database cuts the link as it goes: from then on every call
// fails as on a closed catalog. Every other interface is asked of the
// database itself (counted).

#ifndef DATABASE_LINK_H
#define DATABASE_LINK_H

#include <atomic>

#include "CXString.h"
#include "IDatabase.h"
#include "IMasterTable.h"
#include "database/VleDatabaseParts.h"

class CVleDatabaseObject;

class CDatabaseLink final : public IMasterTable,
                            public IMasterTable2,
                            public IMasterTable3,
                            public IMasterTable4,
                            public IMasterTable5,
                            public IDBMisc {
 public:
  // Unreferenced until its first holder takes a reference.
  explicit CDatabaseLink(CVleDatabaseObject* database) : m_database(database) {}
  CDatabaseLink(const CDatabaseLink&) = delete;
  CDatabaseLink& operator=(const CDatabaseLink&) = delete;

  // Called by the database as it goes; `name` names the catalog in the
  // errors of later calls.
  void detach(const CXString& name);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override;
  u32 Release() override;

  VLEDB_IMASTERTABLE_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IMASTERTABLE2_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IMASTERTABLE3_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IMASTERTABLE4_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IMASTERTABLE5_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IDBMISC_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION)

 private:
  ~CDatabaseLink() = default;
  // The database while attached, else null with kdbeErrCatalogClosed raised.
  CVleDatabaseObject* database();

  std::atomic<CVleDatabaseObject*> m_database;
  std::atomic<u32> m_references{0};
  CXString m_detachedName;
};

#endif  // DATABASE_LINK_H
