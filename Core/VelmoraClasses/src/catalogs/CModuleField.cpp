// The field-linking entry of a plug-in module's field (CModuleField.h): not
// built yet, so it answers nothing.

#include "CModuleField.h"

#include "uerErrors.h"

CModuleField::CModuleField() : CObjectHeap("ModuleField") {}

int CModuleField::newObject(IPack*, CModuleField**) { return uerNoError(int(kcomNotImplemented)); }

int CModuleField::isActive(int*) { return uerNoError(int(kcomNotImplemented)); }
