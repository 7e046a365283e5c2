// The module errors of the TAR store's units; their texts are the module's
// string resources (resources/TarStore.lproj).

#ifndef TAR_STORE_TAR_STORE_ERRORS_H
#define TAR_STORE_TAR_STORE_ERRORS_H

#include "IUnknown.h"

constexpr int ktarErrOutOfMemory = 1000;

// Records `number` as the module's error and answers 0x80000008.
tResultCode tarStoreError(int number, const char* file, int line);

#endif  // TAR_STORE_TAR_STORE_ERRORS_H
