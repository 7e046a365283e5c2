// The class library's items (CItem.h): not built yet, so they answer
// nothing.

#include "CItem.h"

#include "uerErrors.h"

CItem::CItem() : CObjectHeap("Item") {}

int CItem::getID(int*, int*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getParent(CItemCollection**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getVelmoraSession(CVelmoraSession**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::save() { return uerNoError(int(kcomNotImplemented)); }

int CItem::hasValue(const _GUID&, int*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getStringValue(const _GUID&, CXString*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getDateValue(const _GUID&, unsigned int*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getAssetReferenceValue(const _GUID&, CAssetReference**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::logUsage(tAssetUsage, const CXString*) { return uerNoError(int(kcomNotImplemented)); }

CRecordItem::CRecordItem() : CObjectHeap("Record") {}

CCategoryItem::CCategoryItem() : CObjectHeap("Item") {}

int CCategoryItem::isDisabled(int*) { return uerNoError(int(kcomNotImplemented)); }

int CCategoryItem::getCategoryTreePath(CXString*) { return uerNoError(int(kcomNotImplemented)); }
