// The console output of errors (COrvanErrorOutput.h).

#include "COrvanErrorOutput.h"

#include <cstdio>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "uerErrors.h"

namespace {

// Serialises whole lines across the process.
CCthSimpleLock& outputLock() {
  static CCthSimpleLock lock;
  return lock;
}

}  // namespace

tResultCode COrvanErrorOutput::showError(IOrvanErrorInfo* error, const CXString* prefix) {
  CCthLockGuard<CCthSimpleLock> guard(outputLock());
  if (!guard.locked()) return kcomSuccess;
  CuerSilentScope silent;
  CXString text;
  error->getErrorMessageString(&text, prefix);
  std::fprintf(stderr, "%s\n", text.getUTF8String().c_str());
  return kcomSuccess;
}

tResultCode COrvanErrorOutput::showErrorList(IOrvanErrorList*) { return kcomSuccess; }
