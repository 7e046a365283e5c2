// Work for the main thread (cthMainThreadWork.h).

#include "cthMainThreadWork.h"

#include <pthread.h>

#include "CCthThread.h"
#include "uerErrors.h"

int cthIsMainThread() { return pthread_equal(cthGetCurrentThreadID(), cthGetMainThreadID()) ? 1 : 0; }

int cthRunInMainThread(tMainThreadWork work, void* context) {
  if (cthIsMainThread()) return work(context);
  // No main loop takes work from other threads: waiting would never end.
  return uerNoError(502);
}
