// Recording the module errors of the TAR store's units (TarStoreErrors.h).

#include "TarStoreErrors.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

tResultCode tarStoreError(int number, const char* file, int line) {
  uerNoError_func(number, 0, 0, nullptr, file, line);
  return kcomFailure;
}
