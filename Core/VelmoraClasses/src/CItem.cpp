// The class library's items (CItem.h): not built yet, so they answer
// nothing.

#include "CItem.h"

#include "uerErrors.h"

CItem::CItem() : CObjectHeap("Item") {}

int CItem::getID(int*, int*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getParent(CItemCollection**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getVelmoraSession(CVelmoraSession**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::save() { return uerNoError(int(kcomNotImplemented)); }

CCategoryItem::CCategoryItem() : CObjectHeap("Item") {}

int CCategoryItem::isDisabled(int*) { return uerNoError(int(kcomNotImplemented)); }
