// CSingleResult: what one query condition finds in a record table. So far
// it holds the key under which the view-permission index files a user or
// role, shared by the index upkeep and the permission search.

#ifndef SINGLE_RESULT_H
#define SINGLE_RESULT_H

#include "CXString.h"

class CSingleResult {
 public:
  // The view-permission index key of a user or role ID "kind:first:second":
  // "kind:second:first", so that the entries of one kind sort by the second
  // part. An ID with fewer than two colons is its own key. Always 1.
  static int buildUserOrRoleIndexKey(const CXString& id, CXString* key);
};

#endif  // SINGLE_RESULT_H
