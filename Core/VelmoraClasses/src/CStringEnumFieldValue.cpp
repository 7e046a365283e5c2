// String-list field values (CStringEnumFieldValue.h): not built yet, so
// they answer nothing.

#include "CStringEnumFieldValue.h"

#include "uerErrors.h"

CStringEnumFieldValue::CStringEnumFieldValue() : CFieldValue("StringEnum") {}

int CStringEnumFieldValue::hasValue(int*) { return uerNoError(int(kcomNotImplemented)); }

int CStringEnumFieldValue::clearValue() { return uerNoError(int(kcomNotImplemented)); }

int CStringEnumFieldValue::getDisplayString(CLocaleDescriptor*, CXString*) {
  return uerNoError(int(kcomNotImplemented));
}

int CStringEnumFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString&) {
  return uerNoError(int(kcomNotImplemented));
}

int CStringEnumFieldValue::getID(int*) { return uerNoError(int(kcomNotImplemented)); }

int CStringEnumFieldValue::getIDs(CStdSet<int>*) { return uerNoError(int(kcomNotImplemented)); }

int CStringEnumFieldValue::setIDs(const CStdSet<int>&) { return uerNoError(int(kcomNotImplemented)); }
