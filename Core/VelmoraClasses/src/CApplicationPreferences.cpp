// The application's preferences (CApplicationPreferences.h): not built yet,
// so they answer nothing.

#include "CApplicationPreferences.h"

#include "uerErrors.h"

CApplicationPreferences::CApplicationPreferences() : CObjectHeap("ApplicationPreferences") {}

int CApplicationPreferences::getAssetHandlingSetState(int*) { return uerNoError(int(kcomNotImplemented)); }

int CApplicationPreferences::getDefaultAssetHandlingSetNameAdvanced(int, const CXString&, CXString*) {
  return uerNoError(int(kcomNotImplemented));
}

int CApplicationPreferences::getDefaultAssetHandlingSetNameSimple(int, CXString*) {
  return uerNoError(int(kcomNotImplemented));
}
