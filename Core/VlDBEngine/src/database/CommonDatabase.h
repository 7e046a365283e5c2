// CCommonDatabase: the catalog database object as the engine's record
// tables see it whatever their storage. A table holds it without a
// reference, for the life of the open catalog, and calls only the
// operations declared here.

#ifndef COMMON_DATABASE_H
#define COMMON_DATABASE_H

#include "CStdSet.h"
#include "CXString.h"
#include "OrvanTypes.h"

class CCommonDatabase {
 public:
  // The catalog's ID in the process, handed with every table notification.
  virtual int32 getDatabaseID() = 0;
  // 1 for the catalog of the server's users.
  virtual int isUsersDatabase() = 0;
  // Updates the catalog's category statistics and tells the category
  // listeners that the assignments of `categories` changed; fails when the
  // statistics cannot be updated.
  virtual int notifyCategoryRecordAssignmentChanged(const CStdSet<int>& categories) = 0;
  // Whether the user of the calling thread may use `permission` on the
  // category `categoryID` (0: the root); a refusal is error 3006 naming
  // the permission.
  virtual int checkCategoryPermission(const CXString& permission, int categoryID) = 0;
  // 0 only when the catalog keeps no trigger of any source, so that an
  // added record, which has no trigger list of its own yet, fires none.
  virtual int hasCatalogTriggers() = 0;

 protected:
  virtual ~CCommonDatabase() = default;
};

#endif  // COMMON_DATABASE_H
