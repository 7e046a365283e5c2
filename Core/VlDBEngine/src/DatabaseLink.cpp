// The uncounted link to the catalog database object (DatabaseLink.h).

#include "DatabaseLink.h"

#include "VlDBEngineErrors.h"
#include "VleDatabaseObject.h"
#include "uerErrors.h"

// Answers as the master table and IDBMisc for what the database owns, passing the operations on to
// the database object. For its own interfaces the query hands out a plain pointer without AddRef,
// because the link's AddRef and Release count nothing. The database object must therefore outlive
// whoever holds such a pointer.
tResultCode CDatabaseLink::QueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IMasterTable) {
    *out = static_cast<IMasterTable*>(this);
  } else if (iid == IID_IMasterTable2) {
    *out = static_cast<IMasterTable2*>(this);
  } else if (iid == IID_IMasterTable3) {
    *out = static_cast<IMasterTable3*>(this);
  } else if (iid == IID_IMasterTable4) {
    *out = static_cast<IMasterTable4*>(this);
  } else if (iid == IID_IMasterTable5) {
    *out = static_cast<IMasterTable5*>(this);
  } else if (iid == IID_IDBMisc) {
    *out = static_cast<IDBMisc*>(this);
  } else {
    // From here on the caller deals with the database object and not the link, and must release
    // what it gets.
    return m_database->ExternalQueryInterface(iid, out);
  }
  return kcomSuccess;
}

#define DATABASE_LINK_FORWARD(name, parameters, arguments) \
  tResultCode CDatabaseLink::name parameters { return comResultOf(m_database->name arguments); }
#define DATABASE_LINK_NOT_IMPLEMENTED(name, parameters) \
  tResultCode CDatabaseLink::name parameters { return comResultOf(uerNoError(kdbeErrNotImplemented)); }
// Each list takes three macros: operations in its first group are forwarded, those in the other
// two fail with kdbeErrNotImplemented.
VLEDB_IMASTERTABLE_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_NOT_IMPLEMENTED, DATABASE_LINK_NOT_IMPLEMENTED)
VLEDB_IMASTERTABLE2_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_NOT_IMPLEMENTED, DATABASE_LINK_NOT_IMPLEMENTED)
VLEDB_IMASTERTABLE3_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_NOT_IMPLEMENTED, DATABASE_LINK_NOT_IMPLEMENTED)
VLEDB_IMASTERTABLE4_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_NOT_IMPLEMENTED, DATABASE_LINK_NOT_IMPLEMENTED)
VLEDB_IMASTERTABLE5_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_NOT_IMPLEMENTED, DATABASE_LINK_NOT_IMPLEMENTED)
VLEDB_IDBMISC_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_NOT_IMPLEMENTED, DATABASE_LINK_NOT_IMPLEMENTED)
#undef DATABASE_LINK_NOT_IMPLEMENTED
#undef DATABASE_LINK_FORWARD
