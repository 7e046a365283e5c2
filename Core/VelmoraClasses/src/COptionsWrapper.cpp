// The options view (COptionsWrapper.h): not built yet, so none is made.

#include "COptionsWrapper.h"

#include "uerErrors.h"

int COptionsWrapper::createOptionsWrapper(CPreferences*, const CXString&, unsigned int, const CXString&, IOptions**) {
  return uerNoError(int(kcomNotImplemented));
}
