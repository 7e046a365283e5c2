// The item's typed field access, saving and deleting, and the record item's
// categories (CItem.h): not built yet, so they answer nothing; save() is
// save(text) with an empty text.

#include "CItem.h"

#include "CXString.h"
#include "uerErrors.h"

// Answers requests for an item's field values, saving, deleting and categories with
// kcomNotImplemented through uerNoError. Apart from save(), which goes through save(text), the
// methods stand alone and share no state. Parameters are neither read nor written, so an output
// keeps the caller's value and an input has no effect on the item.
int CItem::save() { return save(CXString()); }

int CItem::save(const CXString&) { return uerNoError(int(kcomNotImplemented)); }

int CItem::deleteItem() { return uerNoError(int(kcomNotImplemented)); }

int CItem::fillClone(CItem*) { return uerNoError(int(kcomNotImplemented)); }

// saveMetadata_locked calls this to look for an asset reference. It sets its flag to 0 beforehand,
// which matters because the flag is not written here.
int CItem::hasValue(const _GUID&, int*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::clearValue(const _GUID&) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getStringValue(const _GUID&, CXString*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::setStringValue(const _GUID&, const CXString&) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getBooleanValue(const _GUID&, int*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::setBooleanValue(const _GUID&, int) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getInt32Value(const _GUID&, int*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::setInt32Value(const _GUID&, int) { return uerNoError(int(kcomNotImplemented)); }

// The double is left alone, so a caller must not take it for a field's value without looking at
// the result.
int CItem::getRealValue(const _GUID&, double*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::setRealValue(const _GUID&, double) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getDateValue(const _GUID&, unsigned int*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::setDateValue(const _GUID&, unsigned int) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getInt64Value(const _GUID&, long long*) { return uerNoError(int(kcomNotImplemented)); }

int CItem::setInt64Value(const _GUID&, long long) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getBinaryValue(const _GUID&, CStdArray<unsigned char>*) { return uerNoError(int(kcomNotImplemented)); }

// The buffer is not read or kept; it stays the caller's to free.
int CItem::setBinaryValue(const _GUID&, void*, unsigned int) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getStringEnumValue(const _GUID&, CStringEnumFieldValue**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::setStringEnumValue(const _GUID&, CStringEnumFieldValue*) { return uerNoError(int(kcomNotImplemented)); }

// No collection is handed out, so there is no reference to release afterwards.
int CItem::getTableValue(const _GUID&, CItemCollection**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::getAssetReferenceValue(const _GUID&, CAssetReference**) { return uerNoError(int(kcomNotImplemented)); }

int CItem::logUsage(tAssetUsage, const CXString*) { return uerNoError(int(kcomNotImplemented)); }

int CRecordItem::getCategoriesValue(CCategoriesFieldValue**) { return uerNoError(int(kcomNotImplemented)); }

// The passed object is not stored, and its ownership does not change.
int CRecordItem::setCategoriesValue(CCategoriesFieldValue*) { return uerNoError(int(kcomNotImplemented)); }
