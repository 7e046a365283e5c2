// Category assignments (CCategoriesFieldValue.h): not built yet, so they
// answer nothing.

#include "CCategoriesFieldValue.h"

#include "uerErrors.h"

CCategoriesFieldValue::CCategoriesFieldValue() : CFieldValue("Categories") {}

int CCategoriesFieldValue::newObject(CAllCategoriesItemCollection*, const CStdArray<int>&, CCategoriesFieldValue**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoriesFieldValue::isEqualCoreValue(CCategoriesFieldValue*, int*) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoriesFieldValue::hasValue(int*) { return uerNoError(int(kcomNotImplemented)); }

int CCategoriesFieldValue::clearValue() { return uerNoError(int(kcomNotImplemented)); }

int CCategoriesFieldValue::getDisplayString(CLocaleDescriptor*, CXString*) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoriesFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString&) {
  return uerNoError(int(kcomNotImplemented));
}

int CCategoriesFieldValue::getIDs(CStdSet<int>*) { return uerNoError(int(kcomNotImplemented)); }

int CCategoriesFieldValue::addID(int) { return uerNoError(int(kcomNotImplemented)); }
