// The interface map, parts and class factory of the catalog database object
// (VleDatabaseObject.h, VleDatabaseParts.h). The first part, IVleDB,
// answers IUnknown.

#include "database/VleDatabaseObject.h"

#include "schema/TableList.h"

// Turns the operation lists of VleDatabaseParts.h into the COM side of the catalog object.
// VLEDB_PARTS yields one map row and one IUnknown implementation per part; each VLEDB_PART block
// then expands one list into forwarders. For IDatabase, the entry isReadOnly becomes
// CVleDatabaseObject::XIDatabase::isReadOnly, which recovers pThis and returns
// comResultOf(pThis->isReadOnly(readOnly, 0)). Entries marked S expand to nothing here and are
// defined at the end. A part added to VLEDB_PARTS gets its map row and IUnknown by itself, but its
// operations stay undefined until it also has a VLEDB_PART block.
ORVAN_BEGIN_INTERFACE_MAP(CVleDatabaseObject, COrvanTarget)
#define VLEDB_MAP_PART(Part, LIST) ORVAN_INTERFACE_PART(CVleDatabaseObject, IID_##Part, Part)
VLEDB_PARTS(VLEDB_MAP_PART)
#undef VLEDB_MAP_PART
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CVleDatabaseObject, CLSID_CDatabase_vle, "Orvan.vle.Database.1",
                          "Velmora engine database object")

#define VLEDB_IMPLEMENT_IUNKNOWN(Part, LIST) ORVAN_IMPLEMENT_IUNKNOWN(CVleDatabaseObject, Part)
VLEDB_PARTS(VLEDB_IMPLEMENT_IUNKNOWN)
#undef VLEDB_IMPLEMENT_IUNKNOWN

// The operations of the part that VLEDB_PART names.
#define VLEDB_FORWARD_IN(Part, name, parameters, arguments)  \
  tResultCode CVleDatabaseObject::X##Part::name parameters { \
    ORVAN_METHOD_PROLOGUE(CVleDatabaseObject, Part);         \
    return comResultOf(pThis->name arguments);               \
  }
// One more level, so that VLEDB_PART is replaced before it is pasted.
#define VLEDB_FORWARD_OF(Part, name, parameters, arguments) VLEDB_FORWARD_IN(Part, name, parameters, arguments)
#define VLEDB_FORWARD(name, parameters, arguments) VLEDB_FORWARD_OF(VLEDB_PART, name, parameters, arguments)
#define VLEDB_BY_HAND(name, parameters)

#define VLEDB_PART IVleDB
VLEDB_IVLEDB_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IDatabase
VLEDB_IDATABASE_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IDBCategoriesPrivate
VLEDB_IDBCATEGORIESPRIVATE_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IMasterTable
VLEDB_IMASTERTABLE_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IMasterTable2
VLEDB_IMASTERTABLE2_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IMasterTable3
VLEDB_IMASTERTABLE3_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IMasterTable4
VLEDB_IMASTERTABLE4_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IDatabasePrivate
VLEDB_IDATABASEPRIVATE_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IUpdateSource
VLEDB_IUPDATESOURCE_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IPersistence
VLEDB_IPERSISTENCE_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IDBMisc
VLEDB_IDBMISC_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IVleDBSettings
VLEDB_IVLEDBSETTINGS_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IDatabaseTriggers
VLEDB_IDATABASETRIGGERS_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IObjectPermissions
VLEDB_IOBJECTPERMISSIONS_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IDBRebuild
VLEDB_IDBREBUILD_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IDatabaseStatistics
VLEDB_IDATABASESTATISTICS_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IDBMirroring2
VLEDB_IDBMIRRORING2_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART
#define VLEDB_PART IMasterTable5
VLEDB_IMASTERTABLE5_OPERATIONS(VLEDB_FORWARD, VLEDB_BY_HAND)
#undef VLEDB_PART

#undef VLEDB_BY_HAND
#undef VLEDB_FORWARD
#undef VLEDB_FORWARD_OF
#undef VLEDB_FORWARD_IN

// The count of open tables; always succeeds.
tResultCode CVleDatabaseObject::XIDatabasePrivate::countTables(int* count) {
  // The prologue supplies pThis, the object that contains this part; without it m_tables could not
  // be reached. A null m_tables counts as 0 tables. `count` is written without a check, so callers
  // must pass a valid pointer.
  ORVAN_METHOD_PROLOGUE(CVleDatabaseObject, IDatabasePrivate);
  *count = pThis->m_tables ? pThis->m_tables->getCount() : 0;
  // Returned directly, as no object operation ran whose flag comResultOf could convert. Callers
  // cannot tell a missing table list from an empty one: both give success and 0.
  return kcomSuccess;
}

// The engine offers no module messages as bytes: it fails, raising
// nothing.
tResultCode CVleDatabaseObject::XIDatabase::sendServerModuleMessage(const CXString&, const unsigned char*, unsigned,
                                                                    unsigned char**) {
  // `reply` is left unwritten, so a caller must not read or free it after this result. No prologue
  // is needed, since the object is not touched. The overload that takes strings is separate and is
  // forwarded to the object.
  return kcomFailure;
}
