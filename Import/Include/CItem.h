// CItem: a record of a catalog's table as the class library shows it, and
// CCategoryItem, a category of its tree. They come with the items and field
// values; until then each operation declared here fails as not implemented
// (error 0x80000001).

#ifndef C_ITEM_H
#define C_ITEM_H

#include "CObjectHeap.h"

class CItemCollection;
class CVelmoraSession;

class CItem : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0. getID's item ID is -1 for an item
  // not stored yet; either out-parameter may be null.
  int getID(int* catalogID, int* itemID);
  // The collection the item belongs to.
  int getParent(CItemCollection** collection);
  int getVelmoraSession(CVelmoraSession** session);
  virtual int save();

 protected:
  CItem();
};

class CCategoryItem : public CItem {
 public:
  int isDisabled(int* disabled);

 protected:
  CCategoryItem();
};

#endif  // C_ITEM_H
