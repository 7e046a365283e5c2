// Finding or making a category of a catalog by its path, for the stores
// that file assets under categories named after their container: under the
// store's lock, so that threads cataloging assets of one container make the
// category once.

#ifndef CATEGORY_LOOKUP_H
#define CATEGORY_LOOKUP_H

#include "IUnknown.h"

class CCthSimpleLock;
class CXString;
class ICategoryList;

// The ID of the category at `path` ("a:b:c"), found or added below the
// root, while `lock` is held. 0x80000008 when the lock cannot be taken or
// the list neither finds nor adds it.
tResultCode findOrAddCategory(ICategoryList* list, const CXString& path, CCthSimpleLock* lock, int* id);

#endif  // CATEGORY_LOOKUP_H
