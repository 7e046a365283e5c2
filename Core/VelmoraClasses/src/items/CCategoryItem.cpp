// The category items (CItem.h): not built yet, so they answer nothing.

#include "CItem.h"

#include "uerErrors.h"

CCategoryItem::CCategoryItem() : CObjectHeap("Item") {}

int CCategoryItem::isDisabled(int*) { return uerNoError(int(kcomNotImplemented)); }

int CCategoryItem::getCategoryTreePath(CXString*) { return uerNoError(int(kcomNotImplemented)); }

int CCategoryItem::getParentCategoryItem(CCategoryItem**) { return uerNoError(int(kcomNotImplemented)); }

int CCategoryItem::getLevel(unsigned int*) { return uerNoError(int(kcomNotImplemented)); }

int CCategoryItem::createCategoryItems(const CXString&, CCategoryItem**) { return uerNoError(int(kcomNotImplemented)); }
