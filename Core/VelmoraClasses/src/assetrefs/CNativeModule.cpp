// The handle on a plug-in module (CNativeModule.h): not built yet, so none
// is made.

#include "CNativeModule.h"

#include "uerErrors.h"

CNativeModule::CNativeModule() : CObjectHeap("NativeModule") {}

int CNativeModule::newObject(const _GUID&, CNativeModule** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}
