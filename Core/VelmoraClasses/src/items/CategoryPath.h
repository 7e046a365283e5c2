// The tree path of a category as CCategoryItem::getCategoryTreePath writes
// it: the names from the top down joined by ':', a ':' inside a name
// written as "::".

#ifndef VELMORA_CLASSES_CATEGORY_PATH_H
#define VELMORA_CLASSES_CATEGORY_PATH_H

#include "CXString.h"

// The first name of `path`, with its "::" read back as ':'.
CXString topmostCategoryName(const CXString& path);

#endif  // VELMORA_CLASSES_CATEGORY_PATH_H
