// CItem: a record of a catalog's table as the class library shows it,
// CRecordItem, an asset record, and CCategoryItem, a category of its tree. They come with the items and field
// values; until then each operation declared here fails as not implemented
// (error 0x80000001).

#ifndef C_ITEM_H
#define C_ITEM_H

#include "CObjectHeap.h"
#include "CStdArray.h"
#include "OrvanGUID.h"

class CAssetReference;
class CCategoriesFieldValue;
class CItemCollection;
class CStringEnumFieldValue;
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
  int clearValue(const _GUID& field);
  // Typed access to the field values; what is written stays pending until
  // save.
  virtual int getStringValue(const _GUID& field, CXString* value);
  int setStringValue(const _GUID& field, const CXString& value);
  int getBooleanValue(const _GUID& field, int* value);
  int setBooleanValue(const _GUID& field, int value);
  int getInt32Value(const _GUID& field, int* value);
  virtual int setInt32Value(const _GUID& field, int value);
  int getRealValue(const _GUID& field, double* value);
  int setRealValue(const _GUID& field, double value);
  // A date and time in seconds, as CXString(unsigned) shows it.
  int getDateValue(const _GUID& field, unsigned int* seconds);
  int setDateValue(const _GUID& field, unsigned int seconds);
  int getInt64Value(const _GUID& field, long long* value);
  int setInt64Value(const _GUID& field, long long value);
  int getBinaryValue(const _GUID& field, CStdArray<unsigned char>* bytes);
  int setBinaryValue(const _GUID& field, void* bytes, unsigned int size);
  int getStringEnumValue(const _GUID& field, CStringEnumFieldValue** value);
  int setStringEnumValue(const _GUID& field, CStringEnumFieldValue* value);
  // The rows of a table field.
  int getTableValue(const _GUID& field, CItemCollection** rows);
  int getAssetReferenceValue(const _GUID& field, CAssetReference** reference);
  // Records an asset usage event of the kind in the item's usage history;
  // `comment` may be null.
  int logUsage(tAssetUsage usage, const CXString* comment);

 protected:
  CItem();
};

class CRecordItem : public CItem {
 public:
  // The record's category assignments.
  int getCategoriesValue(CCategoriesFieldValue** value);
  int setCategoriesValue(CCategoriesFieldValue* value);

 protected:
  CRecordItem();
};

class CCategoryItem : public CItem {
 public:
  int isDisabled(int* disabled);
  // The names from the top of the tree down, joined by ':', a ':' inside a
  // name written as "::".
  int getCategoryTreePath(CXString* path);
  int getParentCategoryItem(CCategoryItem** parent);
  // 0 for the catalog's root category.
  int getLevel(unsigned int* level);
  // Creates the categories of `path` that are missing below this one; the
  // deepest with a reference.
  int createCategoryItems(const CXString& path, CCategoryItem** deepest);

 protected:
  CCategoryItem();
};

#endif  // C_ITEM_H
