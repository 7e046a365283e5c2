// The error reporting of the engine's locks (CommonLocks.h).

#include "storage/CommonLocks.h"

#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

int commonLockResult(int succeeded, unsigned line) {
  if (succeeded) return 1;
  return uerNoError_func(kdbeErrLockFailed, 0, 0, nullptr, "CommonLocks", int(line));
}
