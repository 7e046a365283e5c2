// How the class library wraps a catalog file that it has just opened for
// itself (CLocalCatalogs.h, CCatalogPersistence.h): a catalog object of the
// local session, or the file closed again, so that no catalog stays open
// without an object to close it.

#ifndef NEW_LOCAL_CATALOG_H
#define NEW_LOCAL_CATALOG_H

#include "CCatalog.h"
#include "IDatabaseClient.h"
#include "uerErrors.h"

inline int newLocalCatalog(IDatabaseClient* client, CCatalog** catalog) {
  if (CCatalog::newObject(client, catalog)) return 1;
  // The catalog object's failure is the one to report.
  CuerSilentScope silent;
  client->close();
  return 0;
}

#endif  // NEW_LOCAL_CATALOG_H
