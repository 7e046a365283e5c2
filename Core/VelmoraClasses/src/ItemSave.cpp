// Saving and deleting the item, its asset reference and usage log, and the
// record item's categories (CItem.h): not built yet, so they answer
// nothing; save() is save(text) with an empty text.

#include "CItem.h"

#include "CXString.h"
#include "uerErrors.h"

int CItem::save() { return save(CXString()); }

int CItem::save(const CXString&) { return uerNoError(int(kcomNotImplemented)); }

int CItem::deleteItem() { return uerNoError(int(kcomNotImplemented)); }

int CItem::fillClone(CItem*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getAssetReferenceValue(const _GUID&, CAssetReference**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::logUsage(tAssetUsage, const CXString*) { return uerNoError(int(kcomNotImplemented)); }

int CRecordItem::getCategoriesValue(CCategoriesFieldValue**) { return uerNoError(int(kcomNotImplemented)); }

int CRecordItem::setCategoriesValue(CCategoriesFieldValue*) { return uerNoError(int(kcomNotImplemented)); }
