// Category tree paths as CCategoryItem::getCategoryTreePath writes them:
// the names from the top down joined by ':', a ':' inside a name written as
// "::". Three colons in a row are a colon ending a name, then a separator.

#ifndef VELMORA_CLASSES_CATEGORY_PATH_H
#define VELMORA_CLASSES_CATEGORY_PATH_H

#include "CXString.h"

// Takes the first name of `rest` off it, its "::" read back as ':'. A
// trailing ':' ends the last name; a leading one gives an empty name.
CXString takeCategoryNamePart(CXString* rest);

// The first name of `path`.
CXString topmostCategoryName(const CXString& path);

// `name` as a part of a path: each ':' doubled.
CXString categoryPathPart(const CXString& name);

#endif  // VELMORA_CLASSES_CATEGORY_PATH_H
