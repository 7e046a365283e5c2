// CItemCollection: the items of one table of a catalog (CRecordItemCollection
// those of the records table), and CMultiItemCollection: collections of one
// table over several catalogs of a server (CMultiRecordItemCollection and
// CMultiCategoryItemCollection those of the records and categories tables).
// They come with the catalogs and collections; until then each operation
// declared here fails as not implemented (error 0x80000001).

#ifndef C_ITEM_COLLECTION_H
#define C_ITEM_COLLECTION_H

#include "CObjectHeap.h"
#include "CStdSet.h"

class CCatalog;
class CLayout;
class CRecordItem;
class CServer;
class CVelmoraSession;
class CXString;
class ISuperCollectionClient;

class CItemCollection : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0.
  int getTableName(CXString* name);
  int getCatalog(CCatalog** catalog);
  int getLayout(CLayout** layout);

 protected:
  CItemCollection();
};

class CRecordItemCollection : public CItemCollection {
 protected:
  CRecordItemCollection();
};

class CMultiItemCollection : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0.
  // An empty collection of `table` over the server's collection client.
  static int newObject(CVelmoraSession* session, CServer* server, const CXString& table, ISuperCollectionClient* client,
                       CMultiItemCollection** collection);
  int addItemCollection(CItemCollection* collection);
  int getCatalogIDs(CStdSet<int>* ids);
  int getItemCollection(int catalogID, CItemCollection** collection);
  int getVelmoraSession(CVelmoraSession** session);

 protected:
  CMultiItemCollection();
};

class CMultiRecordItemCollection : public CMultiItemCollection {
 public:
  static int newObject(CVelmoraSession* session, CServer* server, ISuperCollectionClient* client,
                       CMultiRecordItemCollection** collection);
  // Loads the item list saved for the collection set `name`.
  int load(const CXString& name);
  // The records of one of the collection's catalogs, and one record.
  int getRecordItemCollection(int catalogID, CRecordItemCollection** collection);
  int getRecordItemByID(int catalogID, int recordID, CRecordItem** item);

 protected:
  CMultiRecordItemCollection();
};

class CMultiCategoryItemCollection : public CMultiItemCollection {
 public:
  static int newObject(CVelmoraSession* session, CServer* server, ISuperCollectionClient* client,
                       CMultiCategoryItemCollection** collection);

 protected:
  CMultiCategoryItemCollection();
};

#endif  // C_ITEM_COLLECTION_H
