// What one query condition finds in a record table (SingleResult.h).

#include "SingleResult.h"

int CSingleResult::buildUserOrRoleIndexKey(const CXString& id, CXString* key) {
  const int32 first = id.indexOf(':');
  const int32 second = first < 0 ? -1 : id.indexOf(CXString(":"), u32(first) + 1);
  if (second < 0) {
    *key = id;
    return 1;
  }
  const u32 start = u32(first) + 1, middle = u32(second);
  *key = id.substring(0, start) + id.substring(middle + 1, id.length()) + ":" +
         id.substring(start, middle - start);
  return 1;
}
