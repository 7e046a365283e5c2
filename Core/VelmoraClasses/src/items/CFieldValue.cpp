// The common base of field values (CFieldValue.h).

#include "CFieldValue.h"

CFieldValue::CFieldValue(const char* typeName) : CObjectHeap(typeName) {}

CFieldValue::~CFieldValue() = default;

int CFieldValue::getDisplayString(CXString* out) { return getDisplayString(nullptr, out); }

int CFieldValue::setFromDisplayString(const CXString& text) { return setFromDisplayString(nullptr, text); }
