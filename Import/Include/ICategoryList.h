// ICategoryList and ICategoryList2: the category tree of the catalog an
// asset is cataloged into, as the cataloger's asset information offers it to stores and
// filters, which find or add the categories of an asset by name, by
// colon-separated path, by Macintosh folder or by folder URL and then assign
// them through the categories field (or through IAssetTagCategories). Parent 0 stands for the root category of
// that field; type 40 marks a URL directory category.
//
// Slots after those of IUnknown, in this order. Results: 0 when found or
// done, 0x80000008 otherwise. Names and paths are NUL-terminated UTF-16; a
// name handed out is a new copy, freed with uStringDispose (uStringUtils.h).

#ifndef I_CATEGORY_LIST_H
#define I_CATEGORY_LIST_H

#include "IUnknown.h"

// {3524D4F5-860D-4127-810A-E24A3D41C6BD}
inline constexpr _GUID IID_ICategoryList = {
    0x3524D4F5, 0x860D, 0x4127, {0x81, 0x0A, 0xE2, 0x4A, 0x3D, 0x41, 0xC6, 0xBD}};

// The category type of a folder found by its URL path.
constexpr unsigned kCategoryTypeURLDirectory = 40;

class ICategoryList : public IUnknown {
 public:
  virtual tResultCode getCategoryName(int id, unsigned short** name) = 0;
  virtual tResultCode getCategoryType(int id, unsigned* type) = 0;
  virtual tResultCode countSubCategories(int id, unsigned* count) = 0;
  virtual tResultCode getIndSubCategory(int id, unsigned index, int* sub) = 0;
  // A category by its colon-separated path below the root; a single name is
  // a category directly under it.
  virtual tResultCode findCategory(unsigned short* path, int* id) = 0;
  virtual tResultCode findDirIDCategory(unsigned volume, unsigned directory, int* id) = 0;
  virtual tResultCode findDirPathCategory(unsigned short* path, int* id) = 0;
  virtual tResultCode addCategory(unsigned short* path, int parent, int* id) = 0;
  virtual tResultCode addDirIDCategory(unsigned volume, unsigned directory, unsigned short* name, int parent,
                                       int* id) = 0;
  virtual tResultCode addDirPathCategory(unsigned short* path, unsigned short* name, int parent, int* id) = 0;
  // The URL directory category of a folder path ("/"-separated).
  virtual tResultCode findURLPathCategory(unsigned short* url, int* id) = 0;
  virtual tResultCode addURLPathCategory(unsigned short* url, unsigned short* name, int parent, int* id) = 0;

 protected:
  ~ICategoryList() = default;
};

// {96124086-9710-414A-A0BC-DC7FC50125E6}
inline constexpr _GUID IID_ICategoryList2 = {
    0x96124086, 0x9710, 0x414A, {0xA0, 0xBC, 0xDC, 0x7F, 0xC5, 0x01, 0x25, 0xE6}};

// The tree as ICategoryList offers it, with directory categories found and
// made by folder URL and Macintosh IDs together, related categories and
// the parent of a category.
class ICategoryList2 : public IUnknown {
 public:
  virtual tResultCode getCategoryName(int id, unsigned short** name) = 0;
  virtual tResultCode getCategoryType(int id, unsigned* type) = 0;
  virtual tResultCode countSubCategories(int id, unsigned* count) = 0;
  virtual tResultCode getIndSubCategory(int id, unsigned index, int* sub) = 0;
  virtual tResultCode findCategory(unsigned short* path, int* id) = 0;
  // By the folder URL when one is given and known, else by the volume and
  // directory IDs, whose category then gets the URL when it has none.
  virtual tResultCode findDirectoryCategory(unsigned short* url, unsigned volume, unsigned directory, int* id) = 0;
  virtual tResultCode findDirPathCategory(unsigned short* path, int* id) = 0;
  virtual tResultCode addCategory(unsigned short* path, int parent, int* id) = 0;
  virtual tResultCode addDirectoryCategory(int parent, unsigned short* url, unsigned volume, unsigned directory,
                                           unsigned short* name, int* id) = 0;
  virtual tResultCode addDirPathCategory(unsigned short* path, unsigned short* name, int parent, int* id) = 0;
  virtual tResultCode findURLPathCategory(unsigned short* url, int* id) = 0;
  virtual tResultCode addURLPathCategory(unsigned short* url, unsigned short* name, int parent, int* id) = 0;
  // A category that stands for the category `target`.
  virtual tResultCode addRelatedCategory(unsigned short* name, int parent, int target, int* id) = 0;
  virtual tResultCode getParentCategory(int id, int* parent) = 0;

 protected:
  ~ICategoryList2() = default;
};

// {7A690DEA-01E8-4028-B9EB-EA3521203C6F}
inline constexpr _GUID IID_IAssetTagCategories = {
    0x7A690DEA, 0x01E8, 0x4028, {0xB9, 0xEB, 0xEA, 0x35, 0x21, 0x20, 0x3C, 0x6F}};

// The categories assigned to the asset's record. getCount always answers 0,
// the count coming through its out-parameter.
class IAssetTagCategories : public IUnknown {
 public:
  virtual tResultCode getCount(int* count) = 0;
  virtual tResultCode getIndCategory(int index, int* id) = 0;
  // Removes every category of the record, also those that others assigned.
  virtual tResultCode removeAll() = 0;
  virtual tResultCode add(int id) = 0;
  virtual tResultCode removeByID(int id) = 0;
  virtual tResultCode remove(int index) = 0;

 protected:
  ~IAssetTagCategories() = default;
};

#endif  // I_CATEGORY_LIST_H
