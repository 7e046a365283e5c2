// CItemCollection: the items of one table of a catalog, and
// CMultiItemCollection: collections of one table over several catalogs of a
// server. They come with the catalogs and collections; until then each
// operation declared here fails as not implemented (error 0x80000001).

#ifndef C_ITEM_COLLECTION_H
#define C_ITEM_COLLECTION_H

#include "CObjectHeap.h"
#include "CStdSet.h"

class CCatalog;
class CVelmoraSession;
class CXString;

class CItemCollection : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0.
  int getTableName(CXString* name);
  int getCatalog(CCatalog** catalog);

 protected:
  CItemCollection();
};

class CMultiItemCollection : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0.
  int getCatalogIDs(CStdSet<int>* ids);
  int getItemCollection(int catalogID, CItemCollection** collection);
  int getVelmoraSession(CVelmoraSession** session);

 protected:
  CMultiItemCollection();
};

#endif  // C_ITEM_COLLECTION_H
