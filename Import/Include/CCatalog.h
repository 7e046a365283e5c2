// CCatalog: a catalog of the class library, local or served. It comes with
// the catalogs and collections; until then each operation declared here
// fails as not implemented (error 0x80000001), except the two that describe
// the process's open catalogs: no catalog object can be made yet, so none
// is open.

#ifndef C_CATALOG_H
#define C_CATALOG_H

#include "CObjectHeap.h"
#include "CStdPtrSet.h"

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

  // The open catalogs of the process, local ones when `includeLocal` is set
  // and remote ones when `includeRemote` is: `catalogs` is emptied first
  // and then holds one reference to each. Succeeds, with the set empty,
  // while no catalog can be opened.
  static int getAllOpenCatalogs(int includeLocal, int includeRemote, CStdPtrSet<CCatalog*>* catalogs);

  // The catalog's ID in the process, as read when it was opened (-1
  // before); never fails.
  int getID(int* id);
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

 private:
  int m_id = -1;
};

#endif  // C_CATALOG_H
