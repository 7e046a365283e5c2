// The calling thread's current progress object (uscProgress.h).

#include "uscProgress.h"

#include "CCthLocalReference.h"
#include "IProgress.h"

namespace {

// A function-local static, so that it is made once however many threads
// store their first object at the same time.
CCthLocalReference<IProgress>& currentProgress() {
  static CCthLocalReference<IProgress> g_pICurrentProgress;
  return g_pICurrentProgress;
}

}  // namespace

extern "C" {

int uscGetCurrentProgress(IProgress** progress) { return currentProgress().get(progress); }

int uscSetCurrentProgress(IProgress* progress) {
  currentProgress().set(progress);
  return 1;
}

}  // extern "C"
