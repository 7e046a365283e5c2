// Recording the module errors of the ZIP store's units (ZipStoreErrors.h).

#include "ZipStoreErrors.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

tResultCode zipStoreError(int number, const char* file, int line) {
  uerNoError_func(number, 0, 0, nullptr, file, line);
  return kcomFailure;
}
