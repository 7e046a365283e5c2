// A module's preferences (CModulePreferences.h): not built yet, so they
// answer nothing.

#include "CModulePreferences.h"

#include "uerErrors.h"

CModulePreferences::CModulePreferences() : CObjectHeap("ModulePreferences") {}

int CModulePreferences::getOptionsList(CModuleOptionsList**) { return uerNoError(int(kcomNotImplemented)); }
