// The class library's table layout (CLayout.h): not built yet, so it
// answers nothing.

#include "CLayout.h"

#include "uerErrors.h"

CLayout::CLayout() : CObjectHeap("Layout") {}

int CLayout::getParent(CCatalog**) { return uerNoError(int(kcomNotImplemented)); }

int CLayout::hasFieldDefinition(const _GUID&, int*) { return uerNoError(int(kcomNotImplemented)); }

int CLayout::getFieldUIDs(int, CStdSet<_GUID>*) { return uerNoError(int(kcomNotImplemented)); }

int CLayout::getFieldDefinition(const _GUID&, CFieldDefinition**) { return uerNoError(int(kcomNotImplemented)); }
