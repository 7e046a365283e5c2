// The link to the catalog database object that outlives it (DatabaseLink.h).

#include "database/DatabaseLink.h"

#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "uerErrors.h"

void CDatabaseLink::detach(const CXString& name) {
  // Set before the pointer is cleared: a caller that sees null reads it.
  m_detachedName = name;
  m_database = nullptr;
}

CVleDatabaseObject* CDatabaseLink::database() {
  CVleDatabaseObject* const database = m_database;
  if (!database) {
    CXString name = m_detachedName;
    uerNoErrorParam(kdbeErrCatalogClosed, &name);
  }
  return database;
}

u32 CDatabaseLink::AddRef() { return ++m_references; }

u32 CDatabaseLink::Release() {
  const u32 left = --m_references;
  if (left == 0) delete this;
  return left;
}

tResultCode CDatabaseLink::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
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
    CVleDatabaseObject* const attached = database();
    return attached ? attached->ExternalQueryInterface(iid, out) : kcomNoInterface;
  }
  AddRef();
  return kcomSuccess;
}

#define DATABASE_LINK_FORWARD(name, parameters, arguments)  \
  tResultCode CDatabaseLink::name parameters {               \
    CVleDatabaseObject* const attached = database();         \
    return comResultOf(attached && attached->name arguments); \
  }
// The link's parts have no operation written out by hand.
#define DATABASE_LINK_BY_HAND(name, parameters)
VLEDB_IMASTERTABLE_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_BY_HAND)
VLEDB_IMASTERTABLE2_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_BY_HAND)
VLEDB_IMASTERTABLE3_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_BY_HAND)
VLEDB_IMASTERTABLE4_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_BY_HAND)
VLEDB_IMASTERTABLE5_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_BY_HAND)
VLEDB_IDBMISC_OPERATIONS(DATABASE_LINK_FORWARD, DATABASE_LINK_BY_HAND)
#undef DATABASE_LINK_BY_HAND
#undef DATABASE_LINK_FORWARD
