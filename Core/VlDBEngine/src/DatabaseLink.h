// CDatabaseLink: the catalog database object (VleDatabaseObject.h) as the
// objects it owns reach it: its tables as their master table, its physical
// file as the receiver of damage reports. The link counts no reference, so
// that what the database owns never keeps it alive; the database outlives
// them, since it closes its tables and its file before it goes. Every
// other interface is asked of the database itself (counted).

#ifndef DATABASE_LINK_H
#define DATABASE_LINK_H

#include "IDatabase.h"
#include "IMasterTable.h"
#include "VleDatabaseParts.h"

class CVleDatabaseObject;

class CDatabaseLink final : public IMasterTable,
                            public IMasterTable2,
                            public IMasterTable3,
                            public IMasterTable4,
                            public IMasterTable5,
                            public IDBMisc {
 public:
  explicit CDatabaseLink(CVleDatabaseObject* database) : m_database(database) {}
  CDatabaseLink(const CDatabaseLink&) = delete;
  CDatabaseLink& operator=(const CDatabaseLink&) = delete;

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  VLEDB_IMASTERTABLE_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION,
                                VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IMASTERTABLE2_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION,
                                 VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IMASTERTABLE3_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION,
                                 VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IMASTERTABLE4_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION,
                                 VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IMASTERTABLE5_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION,
                                 VLEDB_DECLARE_PART_OPERATION)
  VLEDB_IDBMISC_OPERATIONS(VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION, VLEDB_DECLARE_PART_OPERATION)

 private:
  CVleDatabaseObject* const m_database;
};

#endif  // DATABASE_LINK_H
