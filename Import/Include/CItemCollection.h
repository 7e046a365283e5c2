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
#include "CStdVector.h"

class CCatalog;
class CCategoryItem;
class CItem;
class CLayout;
class CRecordItem;
class CServer;
class CVelmoraSession;
class CXString;
class ICollectionClient;
class IDBCategories;
class ISuperCollectionClient;
class ITableClient;

class CItemCollection : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0.
  // A collection of `catalog` over `client` and its table; `hostItemID`
  // -2 when it belongs to no host item.
  static int newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                       int hostItemID, CItemCollection** collection);
  // Lets go of the collection client; the collection answers nothing more.
  int close();
  // Takes in every item of the table.
  int findAll();
  int getTableName(CXString* name);
  int getCatalog(CCatalog** catalog);
  int getLayout(CLayout** layout);
  // What every collection answers: how many items it holds (and a second
  // count that the class library's helpers do not use), whether it holds
  // one, a new item, the IDs of `count` items from position `start`, and
  // one item.
  virtual int countItems(int* count, unsigned* second);
  virtual int hasItem(int id, int* has);
  virtual int createItem(const CXString& name, CItem** item);
  virtual int getItemIDs(int start, int count, CStdVector<int>* ids);
  virtual int getItemByID(int id, CItem** item);

 protected:
  CItemCollection();
};

// The categories of a catalog's tree, and all of them.
class CCategoryItemCollection : public CItemCollection {
 public:
  // The categories of `client`, whose category tree `tree` is, below the
  // tree path `path` ("" for the whole tree).
  static int newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                       int hostItemID, IDBCategories* tree, const CXString& path, CCategoryItemCollection** collection);
  int getCategoryItemByID(int id, CCategoryItem** category);
  // Fails when no category has the tree path.
  int getCategoryTreeItemIDByPath(const CXString& path, int* id);
  int getCategoryTreeCatalogRootCategory(CCategoryItem** root);

 protected:
  CCategoryItemCollection();
};

class CAllCategoriesItemCollection : public CCategoryItemCollection {
 public:
  static int newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                       IDBCategories* tree, const CXString& path, CAllCategoriesItemCollection** collection);

 protected:
  CAllCategoriesItemCollection();
};

class CRecordItemCollection : public CItemCollection {
 public:
  static int newObject(CVelmoraSession* session, CCatalog* catalog, ICollectionClient* client, ITableClient* table,
                       int hostItemID, CRecordItemCollection** collection);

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
