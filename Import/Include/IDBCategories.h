// IDBCategories: the category tree of a catalog as a collection of its
// "Categories" table shows it: the tree pack of the collection's
// categories, the category edits made through the collection (which the
// collection checks before the catalog carries them out, and which an added
// category joins), searches restricted to a master category, and the
// collection's checks of an edit. Changes are announced to the collection's
// ICategoriesListener listeners.
//
// Every operation returns 0 or kcomFailure; the thread's error object tells
// why. A null `master` searches without a master category. The slot order
// below is the interface's contract.

#ifndef I_DB_CATEGORIES_H
#define I_DB_CATEGORIES_H

#include "CStdSet.h"
#include "IUnknown.h"

class CXString;
class IPack;
class IQuery;

// {4AEA6798-5BC5-4837-9D24-7DDD186C72A2}
inline constexpr _GUID IID_IDBCategories = {
    0x4AEA6798, 0x5BC5, 0x4837, {0x9D, 0x24, 0x7D, 0xDD, 0x18, 0x6C, 0x72, 0xA2}};

class IDBCategories : public IUnknown {
 public:
  virtual tResultCode getCategoryTreePack(IPack** tree) = 0;
  virtual tResultCode addCategory(int parent, const CXString& name, int* newID) = 0;
  virtual tResultCode addRelatedCategory(int parent, int original, const CXString& name, int* newID) = 0;
  virtual tResultCode addDirectoryCategory(int parent, int volumeID, int directoryID, const CXString& name,
                                           int* newID) = 0;
  virtual tResultCode addPathDirectoryCategory(int parent, const CXString& path, const CXString& name, int* newID) = 0;
  virtual tResultCode addURLDirectoryCategory(int parent, const CXString& url, const CXString& name, int* newID) = 0;
  virtual tResultCode deleteCategory(int id) = 0;
  virtual tResultCode setParentCategory(int id, int parent) = 0;
  virtual tResultCode setCategoryToNormal(int id) = 0;
  virtual tResultCode setRelatedCategory(int id, int original) = 0;
  virtual tResultCode setDirectoryCategory(int id, int volumeID, int directoryID) = 0;
  virtual tResultCode setPathDirectoryCategory(int id, const CXString& path) = 0;
  virtual tResultCode setURLDirectoryCategory(int id, const CXString& url) = 0;
  virtual tResultCode setCategoryName(int id, const CXString& name) = 0;
  virtual tResultCode setMasterCategory(int id) = 0;
  virtual tResultCode findAll(const CXString* master) = 0;
  virtual tResultCode queryNew(IQuery* query, const CXString* master) = 0;
  virtual tResultCode queryIn(IQuery* query, const CXString* master) = 0;
  virtual tResultCode queryExtend(IQuery* query, const CXString* master) = 0;
  virtual tResultCode findCategoryIDs(IQuery* query, unsigned int mode, CStdSet<int>* ids) = 0;
  // May a category be placed under `parent` (0: top level) through the
  // collection.
  virtual tResultCode checkParentAllowed(int parent) = 0;
  virtual tResultCode checkDeleteAllowed(int id) = 0;
  virtual tResultCode checkModifyAllowed(int id) = 0;

 protected:
  ~IDBCategories() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go: the tree, the edits and
// the searches, then the checks of an edit.
// clang-format off
#define IDBCATEGORIES_OPERATIONS(X) IDBCATEGORIES_EDIT_OPERATIONS(X) IDBCATEGORIES_CHECK_OPERATIONS(X)
#define IDBCATEGORIES_EDIT_OPERATIONS(X)                                                                            \
  X(getCategoryTreePack, (IPack** tree), (tree))                                                                    \
  X(addCategory, (int parent, const CXString& name, int* newID), (parent, name, newID))                             \
  X(addRelatedCategory, (int parent, int original, const CXString& name, int* newID), (parent, original, name, newID)) \
  X(addDirectoryCategory, (int parent, int volumeID, int directoryID, const CXString& name, int* newID),            \
    (parent, volumeID, directoryID, name, newID))                                                                   \
  X(addPathDirectoryCategory, (int parent, const CXString& path, const CXString& name, int* newID),                 \
    (parent, path, name, newID))                                                                                    \
  X(addURLDirectoryCategory, (int parent, const CXString& url, const CXString& name, int* newID),                   \
    (parent, url, name, newID))                                                                                     \
  X(deleteCategory, (int id), (id))                                                                                 \
  X(setParentCategory, (int id, int parent), (id, parent))                                                          \
  X(setCategoryToNormal, (int id), (id))                                                                            \
  X(setRelatedCategory, (int id, int original), (id, original))                                                     \
  X(setDirectoryCategory, (int id, int volumeID, int directoryID), (id, volumeID, directoryID))                     \
  X(setPathDirectoryCategory, (int id, const CXString& path), (id, path))                                           \
  X(setURLDirectoryCategory, (int id, const CXString& url), (id, url))                                              \
  X(setCategoryName, (int id, const CXString& name), (id, name))                                                    \
  X(setMasterCategory, (int id), (id))                                                                              \
  X(findAll, (const CXString* master), (master))                                                                    \
  X(queryNew, (IQuery* query, const CXString* master), (query, master))                                             \
  X(queryIn, (IQuery* query, const CXString* master), (query, master))                                              \
  X(queryExtend, (IQuery* query, const CXString* master), (query, master))                                          \
  X(findCategoryIDs, (IQuery* query, unsigned int mode, CStdSet<int>* ids), (query, mode, ids))
#define IDBCATEGORIES_CHECK_OPERATIONS(X)                                                                           \
  X(checkParentAllowed, (int parent), (parent))                                                                     \
  X(checkDeleteAllowed, (int id), (id))                                                                             \
  X(checkModifyAllowed, (int id), (id))
// clang-format on

#endif  // I_DB_CATEGORIES_H
