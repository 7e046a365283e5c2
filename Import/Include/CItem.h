// CItem: a record of a catalog's table as the class library shows it,
// CRecordItem, an asset record, and CCategoryItem, a category of its tree. They come with the items and field
// values; until then each operation declared here fails as not implemented
// (error 0x80000001).

#ifndef C_ITEM_H
#define C_ITEM_H

#include "CObjectHeap.h"
#include "OrvanGUID.h"

class CAssetReference;
class CItemCollection;
class CVelmoraSession;
class CXString;

typedef int32 tAssetUsage;

class CItem : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0. getID's item ID is -1 for an item
  // not stored yet; either out-parameter may be null.
  int getID(int* catalogID, int* itemID);
  // The collection the item belongs to.
  int getParent(CItemCollection** collection);
  int getVelmoraSession(CVelmoraSession** session);
  virtual int save();
  // Whether the item holds a value in the field.
  int hasValue(const _GUID& field, int* has);
  virtual int getStringValue(const _GUID& field, CXString* value);
  // A date and time in seconds, as CXString(unsigned) shows it.
  int getDateValue(const _GUID& field, unsigned int* seconds);
  int getAssetReferenceValue(const _GUID& field, CAssetReference** reference);
  // Records an asset usage event of the kind in the item's usage history;
  // `comment` may be null.
  int logUsage(tAssetUsage usage, const CXString* comment);

 protected:
  CItem();
};

class CRecordItem : public CItem {
 protected:
  CRecordItem();
};

class CCategoryItem : public CItem {
 public:
  int isDisabled(int* disabled);
  // The names from the top of the tree down, joined by ':', a ':' inside a
  // name written as "::".
  int getCategoryTreePath(CXString* path);

 protected:
  CCategoryItem();
};

#endif  // C_ITEM_H
