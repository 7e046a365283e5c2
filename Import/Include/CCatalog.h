// CCatalog: a catalog of the class library, local or served. It comes with
// the catalogs and collections; until then each operation declared here
// fails as not implemented (error 0x80000001).

#ifndef C_CATALOG_H
#define C_CATALOG_H

#include "CObjectHeap.h"

class CAllCategoriesItemCollection;
class CLayout;
class CRecordItemCollection;
class CServer;
class CVelmoraSession;
class CXString;
class IDatabaseClient;
class IStringListTable;

class CCatalog : public virtual CObjectHeap {
 public:
  // A catalog of `server` over the catalog's remote client.
  static int newObject(CVelmoraSession* session, CServer* server, IDatabaseClient* client, CCatalog** catalog);

  // Each returns 1 on success, else 0.
  int getName(CXString* name);
  int isRemoteCatalog(int* remote);
  int getVelmoraSession(CVelmoraSession** session);
  // The server connection of a catalog opened through one; fails for a
  // catalog opened locally.
  int getServer(CServer** server);
  // Any out-parameter may be null.
  int getCatalogInfo(int* readOnly, int* accessible, int* damaged, int* first, int* second, int* third);
  // Opens the string-list table of that name, with a reference.
  int getStringListTable(const CXString& name, IStringListTable** table);
  // A new collection of the records table holding all records (1) or none
  // (0).
  int newRecordItemCollection(int all, CRecordItemCollection** collection);
  // The layout of the table `table`.
  int getLayout(const CXString& table, CLayout** layout);
  // Every category of the catalog's tree.
  int getAllCategoriesItemCollection(CAllCategoriesItemCollection** collection);

 protected:
  CCatalog();
};

#endif  // C_CATALOG_H
