// CVleDatabase: the catalog database object, as the engine's schema tables
// (the miscellaneous table, the master table, the relation and string-list
// tables) see it. They hold it without
// a reference, for the life of the open catalog, and call only the
// operations declared here.

#ifndef VLE_DATABASE_H
#define VLE_DATABASE_H

#include "OrvanGUID.h"

class CVleDatabase {
 public:
  // 1 with the mirror's GUID in *mirrorID when mirroring is configured for
  // the catalog and the catalog is not a mirroring slave; else 0.
  virtual int useMirroring(_GUID* mirrorID) = 0;
  // The catalog's ID in the process, which every table notification
  // carries.
  virtual int getDatabaseID() = 0;

 protected:
  virtual ~CVleDatabase() = default;
};

#endif  // VLE_DATABASE_H
